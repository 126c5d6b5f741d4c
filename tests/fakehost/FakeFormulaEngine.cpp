/*
 * A scripted formula engine for tests: its application, workbook, services and compiled formulas
 * all hold a reference to one FakeFormulaEngine, answer from its fields and write what they were
 * asked back into it. A caller walks from the application to the workbook to the services,
 * compiles a text and evaluates the formula, and each stage can be made missing or failing. The
 * list `calls` keeps the order of the main steps, while counters record which token accessors were
 * used. Every token passed in must be a FakeToken, since the accessors cast without a check.
 */
#include "FakeFormulaEngine.h"

namespace formulatest {

// `produces` decides whether the token can be turned into text or a variant; without it both
// conversions fail, whatever the text is.
FakeToken::FakeToken(std::uint32_t headerWord, const QString& valueText, bool produces)
    : text(valueText)
    , hasText(produces)
{
    header = headerWord;
}

FakeToken number(const QString& text)
{
    return FakeToken(0x04000000u, text);
}

FakeToken string(const QString& text)
{
    return FakeToken(HostFormulaEngine::StringKind, text);
}

// Elements are given row by row. With 3 columns, column 1 of row 2 is index 2 * 3 + 1 = 7.
FakeToken array(std::uint32_t kind, std::int32_t columns, std::int32_t rows,
                std::vector<FakeToken> elements)
{
    FakeToken token(kind);
    token.columns = columns;
    token.rows = rows;
    // Copies of the token share this one vector, so an element pointer stays valid as long as any
    // copy of the token lives.
    auto values = std::make_shared<std::vector<FakeToken>>(std::move(elements));
    token.element = [values, columns](std::int32_t column, std::int32_t row) -> const FakeToken* {
        const std::size_t index = static_cast<std::size_t>(row) * columns + column;
        // An index past the end answers null, so a test may give fewer elements than columns times
        // rows.
        return index < values->size() ? &(*values)[index] : nullptr;
    };
    return token;
}

FakeCompiledFormula::FakeCompiledFormula(FakeFormulaEngine& engine)
    : m_engine(engine)
{}

// Logged as "tell", so a test can check whether it came before "evaluate".
void FakeCompiledFormula::setTargetBlank(int blank)
{
    m_engine.calls << QStringLiteral("tell");
    m_engine.toldBlank = blank;
}

HRESULT FakeCompiledFormula::evaluate(const HostFormulaEngine::EvaluationContext& context,
                                      HostFormulaEngine::Token** result)
{
    m_engine.calls << QStringLiteral("evaluate");
    m_engine.evaluationContext = context;
    *result = m_engine.result;
    // The result pointer is set even when this code is a failure, so a test can hand out a token
    // together with an error.
    return m_engine.evaluateResult;
}

FakeServices::FakeServices(FakeFormulaEngine& engine)
    : m_engine(engine)
{}

HRESULT FakeServices::cellPosition(std::int32_t* position1, std::int32_t* position2)
{
    *position1 = m_engine.position1;
    *position2 = m_engine.position2;
    return m_engine.positionResult;
}

HRESULT FakeServices::sheetIndex(std::int32_t* sheet)
{
    *sheet = m_engine.sheet;
    return m_engine.sheetResult;
}

HRESULT FakeServices::compile(const char16_t* text, std::int32_t length,
                              const HostFormulaEngine::CompileContext& context,
                              std::unique_ptr<HostFormulaEngine::CompiledFormula>* formula,
                              std::int32_t* status)
{
    m_engine.calls << QStringLiteral("compile");
    // Copied by length, so the text needs no terminator and the record outlives the caller's
    // buffer.
    m_engine.compiledText.assign(text, static_cast<std::size_t>(length));
    m_engine.compileContext = context;
    *status = m_engine.compileStatus;
    // On failure the status is already written but `formula` is left untouched.
    if (FAILED(m_engine.compileResult))
        return m_engine.compileResult;
    *formula = std::make_unique<FakeCompiledFormula>(m_engine);
    return S_OK;
}

std::int32_t FakeServices::queryCell(std::int32_t sheet, std::int32_t position1,
                                     std::int32_t position2, std::int32_t option1,
                                     std::int32_t option2, std::int32_t option3)
{
    m_engine.calls << QStringLiteral("query");
    m_engine.queryArguments = {sheet, position1, position2, option1, option2, option3};
    return m_engine.cellAnswer;
}

std::int32_t FakeServices::finishCalculation(std::int32_t flags, std::int32_t refresh,
                                             std::int32_t firstRow, std::int32_t firstColumn,
                                             std::int32_t lastRow, std::int32_t lastColumn)
{
    m_engine.calls << QStringLiteral("finish");
    m_engine.finishArguments = {flags, refresh, firstRow, firstColumn, lastRow, lastColumn};
    return 0;
}

FakeWorkbook::FakeWorkbook(FakeFormulaEngine& engine)
    : m_engine(engine)
{}

HostFormulaEngine::CalculationServices* FakeWorkbook::calculationServices()
{
    // A null here, as from activeWorkbook and coreApplication, lets a test break the chain at that
    // stage.
    return m_engine.hasServices ? &m_engine.services : nullptr;
}

FakeCoreApplication::FakeCoreApplication(FakeFormulaEngine& engine)
    : m_engine(engine)
{}

HostFormulaEngine::Workbook* FakeCoreApplication::activeWorkbook()
{
    return m_engine.hasWorkbook ? &m_engine.workbook : nullptr;
}

FakeFormulaEngine::FakeFormulaEngine() = default;

HostFormulaEngine::Application* FakeFormulaEngine::coreApplication()
{
    return hasApplication ? &application : nullptr;
}

HRESULT FakeFormulaEngine::releaseToken(Token* token)
{
    calls << QStringLiteral("release");
    // Only records the pointer and frees nothing, so tokens stay readable afterwards and one
    // released twice appears twice.
    released.push_back(token);
    return releaseResult;
}

bool FakeFormulaEngine::tokenToText(const Token& token, QString* text)
{
    ++hostTextCalls;
    const auto& fake = static_cast<const FakeToken&>(token);
    if (!fake.hasText)
        return false;
    *text = fake.text;
    return true;
}

HRESULT FakeFormulaEngine::tokenToVariant(const Token* token, VARIANT* value)
{
    // Counted before the checks, so failed conversions are included.
    ++variantCalls;
    if (!token)
        return E_POINTER;
    const auto& fake = static_cast<const FakeToken&>(*token);
    if (!fake.hasText)
        return E_FAIL;
    // Every token becomes a string variant, numbers too. The caller owns the new BSTR and has to
    // free it, for instance with VariantClear.
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(fake.text.utf16()),
                                       static_cast<UINT>(fake.text.size()));
    return S_OK;
}

QString FakeFormulaEngine::builtInFormat(int index)
{
    // Only index 0 has a format; any other gives a null string.
    return index == 0 ? generalFormat() : QString();
}

HRESULT FakeFormulaEngine::formatValue(const VARIANT& value, const QString& format, QString* text)
{
    // Accepts just what tokenToVariant and builtInFormat(0) produce; another format or variant
    // type is refused and leaves `text` unchanged.
    if (format != generalFormat() || value.vt != VT_BSTR)
        return E_INVALIDARG;
    *text = QString::fromUtf16(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)));
    return S_OK;
}

HRESULT FakeFormulaEngine::matrixBounds(const Token& matrix, std::int32_t* columns,
                                        std::int32_t* rows)
{
    const auto& fake = static_cast<const FakeToken&>(matrix);
    *columns = fake.columns;
    *rows = fake.rows;
    // The bounds are written even when this is a failure code.
    return fake.boundsResult;
}

const HostFormulaEngine::Token*
FakeFormulaEngine::matrixElement(const Token& matrix, std::int32_t column, std::int32_t row)
{
    ++matrixAccesses;
    const auto& fake = static_cast<const FakeToken&>(matrix);
    return fake.element ? fake.element(column, row) : nullptr;
}

HRESULT FakeFormulaEngine::gridBounds(const Token& grid, std::int32_t* columns, std::int32_t* rows)
{
    // Grids and matrices share the same size fields and the same result code.
    return matrixBounds(grid, columns, rows);
}

bool FakeFormulaEngine::gridKeepsEmpty(const Token& grid)
{
    ++gridQueries;
    return static_cast<const FakeToken&>(grid).keepsEmpty;
}

const HostFormulaEngine::Token*
FakeFormulaEngine::gridElement(const Token& grid, std::int32_t column, std::int32_t row)
{
    ++plainAccesses;
    const auto& fake = static_cast<const FakeToken&>(grid);
    // `plainElement`, when set, replaces `element` for this accessor only. A test can thus make an
    // empty cell look different here than in gridElementKeepingEmpty, and the two counters show
    // which way was taken.
    if (fake.plainElement)
        return fake.plainElement(column, row);
    return fake.element ? fake.element(column, row) : nullptr;
}

const HostFormulaEngine::Token*
FakeFormulaEngine::gridElementKeepingEmpty(const Token& grid, std::int32_t column, std::int32_t row)
{
    ++keepingEmptyAccesses;
    const auto& fake = static_cast<const FakeToken&>(grid);
    return fake.element ? fake.element(column, row) : nullptr;
}

} // namespace formulatest
