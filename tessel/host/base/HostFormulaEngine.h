#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

#include "platform/OleAuto.h"

#include <QString>

#include <cstdint>
#include <memory>

// The host's formula engine. A module reaches the calculation services of the active workbook
// through a chain of host objects (core application -> active workbook -> calculation
// services); any link answers null when the host has none. The services compile a formula in the
// context of a sheet and cell, evaluate it to a result token, and the engine converts tokens to
// text, to variants and to formatted values.
//
// Result tokens are opaque: only their first 32-bit word is public, and its top 6 bits carry the
// token's kind. A token that evaluate hands out stays valid until releaseToken; element tokens
// of a matrix or grid belong to their array and stay valid until the next element access on the
// same array or the array's release.
class SXSDK_EXPORT HostFormulaEngine
{
    SX_HOST_SERVICE(HostFormulaEngine)

public:
    struct Token
    {
        std::uint32_t header;
    };

    static constexpr std::uint32_t KindMask = 0xFC000000u;
    // Kinds (header & KindMask). Matrix and grid hold arrays; boolean and blank are converted by
    // the host's token-to-text; number is any kind the others do not name.
    static constexpr std::uint32_t NumberKind = 0x04000000u;
    static constexpr std::uint32_t BlankKind = 0x0C000000u;
    static constexpr std::uint32_t StringKind = 0x10000000u;
    static constexpr std::uint32_t BooleanKind = 0x28000000u;
    static constexpr std::uint32_t MatrixKind = 0x34000000u;
    static constexpr std::uint32_t GridKind = 0x38000000u;
    static constexpr std::uint32_t ErrorKind = 0x50000000u;

    // An error token carries its error code in the low 17 bits; VT_ERROR variants of error
    // values carry the same code.
    static constexpr std::uint32_t ErrorCodeMask = 0x1FFFFu;
    static constexpr std::uint32_t ValueErrorCode = 0x10001u;

    static std::uint32_t kindOf(const Token& token) { return token.header & KindMask; }
    static std::uint32_t errorCodeOf(const Token& token) { return token.header & ErrorCodeMask; }

    // Records of 32-bit integers handed to the compiler and to the evaluation.
    struct CompileContext
    {
        std::int32_t flags;
        std::int32_t reserved1;
        std::int32_t reserved2;
        std::int32_t sheet;
        std::int32_t position1;
        std::int32_t position2;
        std::int32_t reserved3;
    };
    static constexpr std::uint32_t CompileFlags = 0x80000000u;

    struct EvaluationContext
    {
        std::uint32_t mode;
        std::int32_t sheet;
        std::int32_t position1;
        std::int32_t position2;
    };
    // The evaluation mode says whether the target cell holds content.
    static constexpr std::uint32_t EvaluateInUsedCell = 0x80000082u;
    static constexpr std::uint32_t EvaluateInBlankCell = 0x40000082u;

    class SXSDK_EXPORT CompiledFormula
    {
    public:
        virtual ~CompiledFormula();
        // 1 when the formula is evaluated for a blank target cell, 0 otherwise.
        virtual void setTargetBlank(int blank) = 0;
        // On success *result is a token the caller releases with releaseToken; on failure a
        // token may still come back and must be released as well.
        virtual HRESULT evaluate(const EvaluationContext& context, Token** result) = 0;
    };

    class SXSDK_EXPORT CalculationServices
    {
    public:
        virtual ~CalculationServices();
        // The current cell, as two integers in the host's order.
        virtual HRESULT cellPosition(std::int32_t* position1, std::int32_t* position2) = 0;
        virtual HRESULT sheetIndex(std::int32_t* sheet) = 0;
        // Compiles `length` UTF-16 units. *status tells how compilation went (0: compiled).
        virtual HRESULT compile(const char16_t* text, std::int32_t length,
                                const CompileContext& context,
                                std::unique_ptr<CompiledFormula>* formula,
                                std::int32_t* status) = 0;
        // Asks about the cell at (sheet, position); the options select what is asked, and
        // (0, 0, 1) asks whether the cell holds content (0: it does not).
        virtual std::int32_t queryCell(std::int32_t sheet, std::int32_t position1,
                                       std::int32_t position2, std::int32_t option1,
                                       std::int32_t option2, std::int32_t option3) = 0;
        // Ends a calculation that a module ran on these services.
        virtual std::int32_t finishCalculation(std::int32_t flags, std::int32_t refresh,
                                               std::int32_t firstRow, std::int32_t firstColumn,
                                               std::int32_t lastRow, std::int32_t lastColumn) = 0;
    };

    class SXSDK_EXPORT Workbook
    {
    public:
        virtual ~Workbook();
        virtual CalculationServices* calculationServices() = 0;
    };

    class SXSDK_EXPORT Application
    {
    public:
        virtual ~Application();
        virtual Workbook* activeWorkbook() = 0;
    };

    virtual ~HostFormulaEngine();

    virtual Application* coreApplication() = 0;

    virtual HRESULT releaseToken(Token* token) = 0;

    // The host's text of a single value; false when it has none for this token.
    virtual bool tokenToText(const Token& token, QString* text) = 0;
    // Fills an initialised variant; a null token fails.
    virtual HRESULT tokenToVariant(const Token* token, VARIANT* value) = 0;
    // The host's built-in format string `index`; 0 is the general format.
    virtual QString builtInFormat(int index) = 0;
    virtual HRESULT formatValue(const VARIANT& value, const QString& format, QString* text) = 0;

    // Bounds of a matrix or grid: columns is the number of elements per row.
    virtual HRESULT matrixBounds(const Token& matrix, std::int32_t* columns,
                                 std::int32_t* rows) = 0;
    virtual const Token* matrixElement(const Token& matrix, std::int32_t column,
                                       std::int32_t row) = 0;
    virtual HRESULT gridBounds(const Token& grid, std::int32_t* columns, std::int32_t* rows) = 0;
    // Whether the grid's empty elements are real (blank) elements rather than values.
    virtual bool gridKeepsEmpty(const Token& grid) = 0;
    virtual const Token* gridElement(const Token& grid, std::int32_t column, std::int32_t row) = 0;
    virtual const Token* gridElementKeepingEmpty(const Token& grid, std::int32_t column,
                                                 std::int32_t row) = 0;
};
