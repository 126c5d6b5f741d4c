#include "SxFormulaCompiler.h"

#include "SxFormulaAnchor.h"

#include <ixion/cell.hpp>
#include <ixion/exceptions.hpp>
#include <ixion/formula.hpp>
#include <ixion/formula_name_resolver.hpp>
#include <ixion/model_context.hpp>

#include <QDateTime>
#include <QString>

#include <new>
#include <vector>

namespace {

using Status = SxFormulaCompiler::Status;

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

Status checkText(std::u16string_view text)
{
    if (text.size() > SxFormulaCompiler::kMaximumLength)
        return SxFormulaCompiler::TooLong;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == 0 || isLowSurrogate(unit))
            return SxFormulaCompiler::InvalidText;
        if (isHighSurrogate(unit)) {
            if (i + 1 == text.size() || !isLowSurrogate(text[i + 1]))
                return SxFormulaCompiler::InvalidText;
            ++i;
        }
    }
    return SxFormulaCompiler::Compiled;
}

// `text` is well-formed: checkText has refused lone surrogates.
std::string toUtf8(std::u16string_view text)
{
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (isHighSurrogate(text[i]))
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (code >> 18));
            utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

// NULs after the text handed to ixion, for the few bytes its resolver reads beyond it.
constexpr std::size_t kLexerPadding = 16;

bool isAsciiLetterOrDigit(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'a' && unit <= u'z');
}

// Texts that ixion's lexer reads past their end without bound: an unterminated string or sheet
// name, and a "$" that no column or row follows, after which it reads on until something
// unmapped stops it. Such texts are refused, not padded (no padding would reach), and a "$"
// without a column or row is no reference anyway.
bool lexerStaysInside(std::u16string_view text)
{
    bool inString = false;
    bool inSheetName = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (inString)
            inString = unit != u'"';
        else if (inSheetName)
            inSheetName = unit != u'\'';
        else if (unit == u'"')
            inString = true;
        else if (unit == u'\'')
            inSheetName = true;
        else if (unit == u'$' && (i + 1 == text.size() || !isAsciiLetterOrDigit(text[i + 1])))
            return false;
    }
    return !inString && !inSheetName;
}

bool isBinaryOperator(ixion::fopcode_t opcode)
{
    switch (opcode) {
    case ixion::fop_plus:
    case ixion::fop_minus:
    case ixion::fop_divide:
    case ixion::fop_multiply:
    case ixion::fop_exponent:
    case ixion::fop_concat:
    case ixion::fop_equal:
    case ixion::fop_not_equal:
    case ixion::fop_less:
    case ixion::fop_greater:
    case ixion::fop_less_equal:
    case ixion::fop_greater_equal:
        return true;
    default:
        return false;
    }
}

bool isPlainOperand(ixion::fopcode_t opcode)
{
    switch (opcode) {
    case ixion::fop_single_ref:
    case ixion::fop_range_ref:
    case ixion::fop_table_ref:
    case ixion::fop_string:
    case ixion::fop_value:
        return true;
    default:
        return false;
    }
}

// Checks that the tokens form one expression of operands, infix operators, at most one sign
// before an operand (ixion evaluates "--1" to an error), parenthesised groups and function
// calls with non-empty arguments, without recursion so that any input is safe to check.
class TokenChecker
{
public:
    explicit TokenChecker(const ixion::formula_tokens_t& tokens)
        : m_tokens(tokens)
    {}

    Status check()
    {
        if (m_tokens.empty())
            return SxFormulaCompiler::SyntaxError;
        for (m_index = 0; m_index < m_tokens.size(); ++m_index) {
            const Status status = m_expectOperand ? operand() : afterOperand();
            if (status != SxFormulaCompiler::Compiled)
                return status;
        }
        return m_expectOperand || !m_frames.empty() ? SxFormulaCompiler::SyntaxError
                                                    : SxFormulaCompiler::Compiled;
    }

private:
    struct Frame
    {
        bool function;
        bool empty;
    };

    ixion::fopcode_t opcodeAt(std::size_t index) const
    {
        return index < m_tokens.size() ? m_tokens[index]->get_opcode() : ixion::fop_unknown;
    }

    void markFrameUsed()
    {
        if (!m_frames.empty())
            m_frames.back().empty = false;
    }

    Status open(bool function)
    {
        markFrameUsed();
        if (m_frames.size() == SxFormulaCompiler::kMaximumNesting)
            return SxFormulaCompiler::TooDeeplyNested;
        m_frames.push_back({function, true});
        m_signed = false;
        return SxFormulaCompiler::Compiled;
    }

    Status operand()
    {
        const ixion::fopcode_t opcode = opcodeAt(m_index);
        if (opcode == ixion::fop_plus || opcode == ixion::fop_minus) {
            if (m_signed)
                return SxFormulaCompiler::SyntaxError;
            markFrameUsed();
            m_signed = true;
            return SxFormulaCompiler::Compiled;
        }
        if (isPlainOperand(opcode) || opcode == ixion::fop_named_expression) {
            // A name that is not a function of ixion's, called like one.
            if (opcode == ixion::fop_named_expression && opcodeAt(m_index + 1) == ixion::fop_open)
                return SxFormulaCompiler::UnknownFunction;
            markFrameUsed();
            m_signed = false;
            m_expectOperand = false;
            return SxFormulaCompiler::Compiled;
        }
        if (opcode == ixion::fop_function) {
            if (opcodeAt(m_index + 1) != ixion::fop_open)
                return SxFormulaCompiler::SyntaxError;
            const auto function =
                static_cast<ixion::formula_function_t>(m_tokens[m_index]->get_uint32());
            if (!SxFormulaCompiler::isImplemented(function))
                return SxFormulaCompiler::UnsupportedFunction;
            ++m_index;
            return open(true);
        }
        if (opcode == ixion::fop_open)
            return open(false);
        if (opcode == ixion::fop_close && !m_signed && !m_frames.empty() &&
            m_frames.back().function && m_frames.back().empty) {
            m_frames.pop_back();
            m_expectOperand = false;
            return SxFormulaCompiler::Compiled;
        }
        return SxFormulaCompiler::SyntaxError;
    }

    Status afterOperand()
    {
        const ixion::fopcode_t opcode = opcodeAt(m_index);
        if (isBinaryOperator(opcode)) {
            m_expectOperand = true;
            return SxFormulaCompiler::Compiled;
        }
        if (opcode == ixion::fop_close && !m_frames.empty()) {
            m_frames.pop_back();
            return SxFormulaCompiler::Compiled;
        }
        if (opcode == ixion::fop_sep && !m_frames.empty() && m_frames.back().function) {
            m_expectOperand = true;
            return SxFormulaCompiler::Compiled;
        }
        return SxFormulaCompiler::SyntaxError;
    }

    const ixion::formula_tokens_t& m_tokens;
    std::size_t m_index = 0;
    std::vector<Frame> m_frames;
    bool m_expectOperand = true;
    bool m_signed = false;
};

// The token of a formula that is nothing but a range reference, in any number of parentheses.
const ixion::formula_token* loneRangeReference(const ixion::formula_tokens_t& tokens)
{
    std::size_t first = 0;
    std::size_t last = tokens.size();
    while (last - first >= 3 && tokens[first]->get_opcode() == ixion::fop_open &&
           tokens[last - 1]->get_opcode() == ixion::fop_close) {
        ++first;
        --last;
    }
    if (last - first == 1 && tokens[first]->get_opcode() == ixion::fop_range_ref)
        return tokens[first].get();
    return nullptr;
}

bool isCallOf(const ixion::formula_tokens_t& tokens, std::size_t index,
              ixion::formula_function_t function)
{
    return index + 2 < tokens.size() && tokens[index]->get_opcode() == ixion::fop_function &&
           static_cast<ixion::formula_function_t>(tokens[index]->get_uint32()) == function &&
           tokens[index + 1]->get_opcode() == ixion::fop_open &&
           tokens[index + 2]->get_opcode() == ixion::fop_close;
}

// Days from the spreadsheet epoch, 1899-12-30, to ixion's, 1970-01-01 UTC, plus the local
// time's offset, so that NOW() is the local date and time as a spreadsheet serial number. The
// offset is the one in force when the formula is compiled.
double serialDateOffset()
{
    constexpr double kEpochDays = 25569.0;
    return kEpochDays + QDateTime::currentDateTime().offsetFromUtc() / 86400.0;
}

} // namespace

ixion::formula_tokens_t
SxFormulaCompiler::withSerialDates(ixion::formula_tokens_t tokens,
                                   const ixion::abs_address_t& position) const
{
    // ixion's NOW() counts days since 1970 and has no setting for another epoch: each call
    // becomes (NOW()+offset), which keeps it volatile.
    ixion::formula_tokens_t rewritten;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!isCallOf(tokens, i, ixion::formula_function_t::func_now)) {
            rewritten.push_back(std::move(tokens[i]));
            continue;
        }
        const std::string call =
            "(NOW()+" + QString::number(serialDateOffset(), 'g', 17).toStdString() + ")";
        for (auto& token : ixion::parse_formula_string(m_model, position, *m_resolver, call))
            rewritten.push_back(std::move(token));
        i += 2;
    }
    return rewritten;
}

namespace {

std::vector<bool> probeImplementedFunctions()
{
    // ixion knows every function's name but throws not_implemented_error when it evaluates one
    // it has no code for; a call without arguments tells which is which. WAIT only sleeps.
    const auto count = static_cast<std::size_t>(ixion::formula_function_t::func_ztest) + 1;
    std::vector<bool> implemented(count, false);
    ixion::model_context scratch;
    scratch.append_sheet("probe");
    const auto resolver =
        ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_a1, &scratch);
    const ixion::abs_address_t origin(0, 0, 0);
    for (std::size_t i = 1; i < count; ++i) {
        const auto function = static_cast<ixion::formula_function_t>(i);
        if (function == ixion::formula_function_t::func_wait)
            continue;
        const std::string call = std::string(ixion::get_formula_function_name(function)) + "()";
        try {
            const ixion::formula_tokens_store_ptr_t store = ixion::formula_tokens_store::create();
            store->get() = ixion::parse_formula_string(scratch, origin, *resolver, call);
            ixion::formula_cell cell(store);
            cell.interpret(scratch, origin);
            implemented[i] = true;
        } catch (const ixion::not_implemented_error&) {
        } catch (const std::exception&) {
            implemented[i] = true; // implemented, but wants arguments
        }
    }
    return implemented;
}

} // namespace

SxFormulaCompiler::SxFormulaCompiler(ixion::model_context& model)
    : m_model(model)
    , m_resolver(
          ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_a1, &model))
{}

SxFormulaCompiler::~SxFormulaCompiler() = default;

bool SxFormulaCompiler::isImplemented(ixion::formula_function_t function)
{
    static const std::vector<bool> implemented = probeImplementedFunctions();
    const auto index = static_cast<std::size_t>(function);
    return index < implemented.size() && implemented[index];
}

QStringList SxFormulaCompiler::implementedFunctionNames()
{
    QStringList names;
    const auto count = static_cast<std::size_t>(ixion::formula_function_t::func_ztest) + 1;
    for (std::size_t i = 1; i < count; ++i) {
        const auto function = static_cast<ixion::formula_function_t>(i);
        if (isImplemented(function)) {
            const std::string_view name = ixion::get_formula_function_name(function);
            names << QString::fromLatin1(name.data(), int(name.size()));
        }
    }
    names.sort();
    return names;
}

SxFormulaCompiler::Result SxFormulaCompiler::compile(std::u16string_view text,
                                                     const ixion::abs_address_t& position) const
{
    Result result;
    result.status = checkText(text);
    if (result.status != Compiled)
        return result;
    if (!text.empty() && text.front() == u'=')
        text.remove_prefix(1);
    if (!lexerStaysInside(text)) {
        result.status = SyntaxError;
        return result;
    }

    // Padded, not refused: ixion's name resolver looks a few bytes past the end of a text that
    // ends in a name such as a sheet's ("Sheet1", "1+Sheet1"), which no check of ours could
    // tell from a valid name; valgrind saw up to six bytes beyond the terminating NUL.
    std::string utf8 = toUtf8(text);
    const std::size_t length = utf8.size();
    utf8.append(kLexerPadding, '\0');
    try {
        result.tokens = ixion::parse_formula_string(m_model, position, *m_resolver,
                                                    std::string_view(utf8.data(), length));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        result.status = SyntaxError; // names ixion cannot resolve, such as an unknown sheet
        return result;
    }

    result.status = TokenChecker(result.tokens).check();
    if (result.status != Compiled) {
        result.tokens.clear();
        return result;
    }
    if (!SxFormulaAnchor(result.tokens, position, m_model.get_sheet_size(),
                         m_model.get_sheet_count())
             .insideSheets()) {
        result.status = OutsideTheSheets;
        result.tokens.clear();
        return result;
    }
    result.tokens = withSerialDates(std::move(result.tokens), position);
    if (const ixion::formula_token* reference = loneRangeReference(result.tokens)) {
        result.rangeReference = true;
        result.range = reference->get_range_ref();
    }
    return result;
}
