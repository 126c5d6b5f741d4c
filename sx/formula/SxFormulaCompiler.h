#pragma once

#include <QStringList>

#include <ixion/address.hpp>
#include <ixion/formula_function_opcode.hpp>
#include <ixion/formula_tokens.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

namespace ixion {
class formula_name_resolver;
class model_context;
} // namespace ixion

// Turns formula text into ixion tokens, refusing what ixion would evaluate wrongly or not at
// all: text that is not well-formed UTF-16 or that ixion's lexer reads past, syntax errors
// (ixion itself lets many through as odd results), names used as functions, functions this
// ixion build does not implement, formulas so long or deeply nested that its recursive
// interpreter could run out of stack, and references outside the sheets (ixion wraps row and
// column numbers past 32 bits and then aborts on them). NOW() is made a spreadsheet serial date.
class SxFormulaCompiler
{
public:
    enum Status : std::int32_t
    {
        Compiled = 0,
        SyntaxError = 1,
        UnknownFunction = 2,
        UnsupportedFunction = 3,
        InvalidText = 4,
        TooLong = 5,
        TooDeeplyNested = 6,
        // Given by the calculation services for a context outside the workbook.
        InvalidContext = 7,
        // A reference outside the sheets, or to part of a row or column.
        OutsideTheSheets = 8,
    };

    // The limits of the common spreadsheets.
    static constexpr std::size_t kMaximumLength = 8192;
    static constexpr std::size_t kMaximumNesting = 64;

    struct Result
    {
        Status status = SyntaxError;
        ixion::formula_tokens_t tokens;
        // Set when the formula is a lone range reference, whose value is the block of cells.
        bool rangeReference = false;
        ixion::range_t range;
    };

    explicit SxFormulaCompiler(ixion::model_context& model);
    ~SxFormulaCompiler();
    SxFormulaCompiler(const SxFormulaCompiler&) = delete;
    SxFormulaCompiler& operator=(const SxFormulaCompiler&) = delete;

    // `text` may start with "=". Only an allocation failure is thrown.
    Result compile(std::u16string_view text, const ixion::abs_address_t& position) const;

    static bool isImplemented(ixion::formula_function_t function);
    // The names of every function the engine evaluates, sorted.
    static QStringList implementedFunctionNames();

private:
    ixion::formula_tokens_t withSerialDates(ixion::formula_tokens_t tokens,
                                            const ixion::abs_address_t& position) const;

    ixion::model_context& m_model;
    std::unique_ptr<ixion::formula_name_resolver> m_resolver;
};
