/*
 * Calculates a formula at the cell position the active workbook reports and turns the result into
 * text. calculateFormula wraps evaluateFormula and packs its outcome, exceptions included, into
 * JSON. evaluateFormula compiles, evaluates, converts the result token to text, closes the
 * calculation and releases the token, in that order. arrayToText calls tokenToText for each
 * element, so single values and array elements follow the same text rules.
 */
#include "FormulaFunctions.h"

#include "core/AddinLog.h"

#include "KFormulaReleaseError.h"

#include "host/js/HostJsonConvert.h"

#include <QVariantMap>

namespace tessel {
namespace {

using Token = HostFormulaEngine::Token;

// The text reported for a failed calculation, and also for a single result that yields no text. It
// differs from the #VALUE! error result by the missing exclamation mark.
const QString kNoResultText = QStringLiteral("#VALUE");
const QString kValueErrorText = QStringLiteral("#VALUE!");

// The closing call's arguments, passed to the host unchanged.
constexpr std::int32_t kFinishFlags = 0;
constexpr std::int32_t kFinishRefresh = 1;
constexpr std::int32_t kFinishFirstRow = 0;
constexpr std::int32_t kFinishFirstColumn = 0;
constexpr std::int32_t kFinishLastRow = 65535;
constexpr std::int32_t kFinishLastColumn = 0;

// Null as soon as one link is absent, for instance when no workbook is active.
HostFormulaEngine::CalculationServices* activeCalculationServices(HostFormulaEngine& engine)
{
    HostFormulaEngine::Application* application = engine.coreApplication();
    if (!application)
        return nullptr;
    HostFormulaEngine::Workbook* workbook = application->activeWorkbook();
    if (!workbook)
        return nullptr;
    return workbook->calculationServices();
}

// The list has a gap: 9 and 10 let the evaluation go on, as do 0 and other unlisted values.
bool isRejectingStatus(std::int32_t status)
{
    switch (status) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 12:
    case 13:
        return true;
    default:
        return false;
    }
}

bool isArray(const Token& token)
{
    const std::uint32_t kind = HostFormulaEngine::kindOf(token);
    return kind == HostFormulaEngine::MatrixKind || kind == HostFormulaEngine::GridKind;
}

// Releases a result token that an early return or an exception leaves behind.
class ResultTokenGuard
{
public:
    ResultTokenGuard(HostFormulaEngine& engine, Token* token)
        : m_engine(engine)
        , m_token(token)
    {}
    ~ResultTokenGuard()
    {
        if (m_token)
            m_engine.releaseToken(m_token);
    }
    // A copy would release the same token a second time.
    ResultTokenGuard(const ResultTokenGuard&) = delete;
    ResultTokenGuard& operator=(const ResultTokenGuard&) = delete;

    // Hands the token over to the caller; the destructor then has nothing left to release.
    Token* take()
    {
        Token* token = m_token;
        m_token = nullptr;
        return token;
    }

private:
    HostFormulaEngine& m_engine;
    Token* m_token;
};

bool formatThroughVariant(HostFormulaEngine& engine, const Token* token, QString* text)
{
    VARIANT value;
    // Has to precede the conversion, so that VariantClear finds a valid variant even if the
    // conversion fails.
    VariantInit(&value);
    const bool formatted = SUCCEEDED(engine.tokenToVariant(token, &value)) &&
                           SUCCEEDED(engine.formatValue(value, engine.builtInFormat(0), text));
    VariantClear(&value);
    return formatted;
}

// The choice between the two grid readers depends on the array, not the element, so a whole grid
// is read in one way.
const Token* arrayElement(HostFormulaEngine& engine, const Token& array, bool grid,
                          std::int32_t column, std::int32_t row)
{
    if (!grid)
        return engine.matrixElement(array, column, row);
    return engine.gridKeepsEmpty(array) ? engine.gridElementKeepingEmpty(array, column, row)
                                        : engine.gridElement(array, column, row);
}

// With two columns and two rows the separators are ",", ";", "," and "}", which gives {1,2;3,4}.
QLatin1String separatorAfter(std::int32_t column, std::int32_t row, std::int32_t columns,
                             std::int32_t rows, bool braced)
{
    if (column < columns - 1)
        return QLatin1String(",");
    if (row < rows - 1)
        return QLatin1String(";");
    return braced ? QLatin1String("}") : QLatin1String("");
}

} // namespace

QString calculateFormula(const QString& formula)
{
    QString text = kNoResultText;
    bool calculated = false;
    try {
        calculated = evaluateFormula(formula, text);
    } catch (...) {
        // A host failure after the work (or an allocation failure) must not reach the page's
        // JS core as an exception; the call reports it as a failed calculation.
        calculated = false;
        // evaluateFormula may have stored its text before it threw, as with a failed token
        // release, so the text is set back.
        text = kNoResultText;
    }
    QVariantMap result;
    result.insert(QStringLiteral("calculateResult"), calculated);
    result.insert(QStringLiteral("calculateValue"), text);
    return HostJsonConvert::toJsonText(result);
}

bool evaluateFormula(const QString& formula, QString& text)
{
    HostFormulaEngine* engine = HostFormulaEngine::instance();
    if (!engine) {
        logHostServiceFailure("calculateFormula", "formula engine");
        return false;
    }
    HostFormulaEngine::CalculationServices* services = activeCalculationServices(*engine);
    if (!services) {
        logHostServiceFailure("calculateFormula", "workbook to calculate in");
        return false;
    }

    std::int32_t position1 = 0;
    std::int32_t position2 = 0;
    std::int32_t sheet = 0;
    if (FAILED(services->cellPosition(&position1, &position2)) ||
        FAILED(services->sheetIndex(&sheet)))
        return false;

    const HostFormulaEngine::CompileContext compileContext{
        static_cast<std::int32_t>(HostFormulaEngine::CompileFlags),
        0,
        0,
        sheet,
        position1,
        position2,
        0};
    std::unique_ptr<HostFormulaEngine::CompiledFormula> compiled;
    std::int32_t status = 0;
    // Besides the call's own result there may be no compiled object, or a status that rejects the
    // formula; the status is judged further down, before evaluation.
    if (FAILED(services->compile(reinterpret_cast<const char16_t*>(formula.utf16()), formula.size(),
                                 compileContext, &compiled, &status)) ||
        !compiled)
        return false;

    // 0 counts as blank. The flag in the compiled formula and the evaluation mode both come from
    // this one query, so they agree.
    const bool blankTarget = services->queryCell(sheet, position1, position2, 0, 0, 1) == 0;
    compiled->setTargetBlank(blankTarget ? 1 : 0);
    const HostFormulaEngine::EvaluationContext evaluationContext{
        blankTarget ? HostFormulaEngine::EvaluateInBlankCell
                    : HostFormulaEngine::EvaluateInUsedCell,
        sheet, position1, position2};

    if (isRejectingStatus(status))
        return false;

    Token* result = nullptr;
    const HRESULT evaluated = compiled->evaluate(evaluationContext, &result);
    // Takes the token before the evaluation's result is checked, so a token delivered with a
    // failure is released too.
    ResultTokenGuard guard(*engine, result);
    if (FAILED(evaluated))
        return false;

    if (result && isArray(*result)) {
        // arrayToText appends, so it gets an empty string; writing straight to `text` would put
        // the preset "#VALUE" in front.
        QString arrayText;
        arrayToText(*engine, *result, arrayText);
        text = arrayText;
    } else {
        tokenToText(*engine, result, text);
    }

    // Runs after the result has been read into text and before its token is released; calculations
    // that failed earlier do not get here.
    services->finishCalculation(kFinishFlags, kFinishRefresh, kFinishFirstRow, kFinishFirstColumn,
                                kFinishLastRow, kFinishLastColumn);

    // Released by hand because the guard's destructor ignores the status. take() comes first, so
    // the throw below does not lead to a second release.
    if (Token* token = guard.take()) {
        const HRESULT released = engine->releaseToken(token);
        if (FAILED(released))
            throw KFormulaReleaseError(released);
    }
    return true;
}

void tokenToText(HostFormulaEngine& engine, const Token* token, QString& text)
{
    // A null token gets kind 0 and goes to the last branch.
    const std::uint32_t kind = token ? HostFormulaEngine::kindOf(*token) : 0;
    QString produced;
    bool hasText = false;
    if (token && (kind == HostFormulaEngine::BooleanKind || kind == HostFormulaEngine::BlankKind))
        hasText = engine.tokenToText(*token, &produced);
    else if (token && kind == HostFormulaEngine::ErrorKind &&
             HostFormulaEngine::errorCodeOf(*token) == HostFormulaEngine::ValueErrorCode) {
        produced = kValueErrorText;
        hasText = true;
    } else {
        hasText = formatThroughVariant(engine, token, &produced);
    }

    // When no text was produced, the caller's string stays as it was: "#VALUE" for a single
    // result, empty for an array element.
    if (hasText)
        text = produced;
    // The quotes tell the string "12" from the number 12.
    if (token && kind == HostFormulaEngine::StringKind)
        text = QLatin1Char('"') + text + QLatin1Char('"');
}

void arrayToText(HostFormulaEngine& engine, const Token& token, QString& text)
{
    const bool grid = HostFormulaEngine::kindOf(token) == HostFormulaEngine::GridKind;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    const HRESULT bounded = grid ? engine.gridBounds(token, &columns, &rows)
                                 : engine.matrixBounds(token, &columns, &rows);
    // Without usable bounds nothing is appended, so the array's text is empty.
    if (FAILED(bounded) || columns <= 0 || rows <= 0)
        return;

    // Bounds of a whole sheet overflow 32 bits when multiplied.
    const bool braced = static_cast<qint64>(columns) * rows > 1;
    // An array of one element is written without braces, like a single value.
    if (braced)
        text += QLatin1Char('{');
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < columns; ++column) {
            QString elementText;
            tokenToText(engine, arrayElement(engine, token, grid, column, row), elementText);
            text += elementText;
            text += separatorAfter(column, row, columns, rows, braced);
            // Tested after each element, so the text can pass the limit by the last element's
            // length, and a cut array normally ends without "}". In a braced array each step adds
            // at least a separator, so even a huge array of empty elements stops here.
            if (text.size() >= kArrayTextLimit)
                return;
        }
    }
}

} // namespace tessel
