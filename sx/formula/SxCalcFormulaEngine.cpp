/*
 * Connects the host's formula interfaces to the office process, with one object acting as engine,
 * application, workbook and calculation services. setWorkbook sends the whole workbook to the
 * office and then installs an observer that passes on later entries one by one. compile just
 * checks its context and wraps the text; the compiled formula later calls back into evaluate and
 * tokenFor, which asks the office and turns its answer into a token. The shared flag m_attached
 * tells an observer whether its engine still listens to that workbook.
 */
#include "SxCalcFormulaEngine.h"

#include "SxCalcCompiledFormula.h"
#include "SxFormulaCompiler.h"
#include "SxFormulaErrorCode.h"
#include "SxResultToken.h"
#include "SxWorkbookModel.h"

namespace {

// The office's error codes, as this host's error values.
std::uint32_t errorCodeOf(std::int32_t officeCode)
{
    // Several office codes fold into one host error: 502, 503 and 523 all become Number. A code
    // not listed here becomes General.
    switch (officeCode) {
    case 532:
        return SxFormulaErrorCode::DivisionByZero;
    case 502: // invalid argument
    case 503: // no number
    case 523: // no convergence
        return SxFormulaErrorCode::Number;
    case 525:
        return SxFormulaErrorCode::Name;
    case 524:
    case 522: // circular reference, as ixion reports it
        return SxFormulaErrorCode::Reference;
    case 504: // wrong kind of argument
    case 519:
        return SxFormulaErrorCode::Value;
    case 521:
        return SxFormulaErrorCode::Null;
    case 32767:
        return SxFormulaErrorCode::NotAvailable;
    default:
        return SxFormulaErrorCode::General;
    }
}

std::unique_ptr<SxResultToken> tokenOf(const SxCalcOffice::Value& value)
{
    switch (value.kind) {
    case SxCalcOffice::Value::Number:
        return SxResultToken::number(value.number);
    case SxCalcOffice::Value::String:
        return SxResultToken::string(value.text);
    case SxCalcOffice::Value::Boolean:
        // A boolean travels in the number field, and any value but 0 counts as true.
        return SxResultToken::boolean(value.number != 0);
    case SxCalcOffice::Value::Error:
        return SxResultToken::error(errorCodeOf(value.error));
    case SxCalcOffice::Value::Blank:
        break;
    }
    return SxResultToken::blank();
}

} // namespace

SxCalcFormulaEngine::SxCalcFormulaEngine(SxCalcOffice::Timing timing)
    : m_office(timing)
{
    // This starts the worker thread and returns; it does not wait for the office to come up.
    m_office.start();
}

// A workbook may go before the engine is told, and the engine before the workbook: neither
// reaches the other once detached.
SxCalcFormulaEngine::~SxCalcFormulaEngine()
{
    *m_attached = false;
}

void SxCalcFormulaEngine::setWorkbook(SxWorkbookModel* workbook)
{
    // Without this check, setting the same workbook again would copy all of it to the office once
    // more.
    if (workbook == m_workbook)
        return;
    *m_attached = false;
    // Each attachment gets a flag of its own. The old observer holds the old flag, which is now
    // false for good, so it stays silent even if its workbook is attached again.
    m_attached = std::make_shared<bool>(true);
    m_workbook = workbook;
    // Without a workbook an empty list goes out, which empties the office's copy.
    m_office.replaceWorkbook(workbook ? workbook->entries()
                                      : std::vector<SxWorkbookModel::Entry>());
    if (workbook) {
        // The observer is installed after the full copy was handed over, so it reports just what
        // changes from then on.
        workbook->setEntryObserver(
            [this, attached = m_attached](const SxWorkbookModel::Entry& entry) {
                // The lambda shares ownership of the flag, so the flag can be read even after the
                // engine is gone. It has to be tested before m_office is touched.
                if (*attached)
                    m_office.apply(entry);
            });
    }
}

HostFormulaEngine::Application* SxCalcFormulaEngine::coreApplication()
{
    return this;
}

HostFormulaEngine::Workbook* SxCalcFormulaEngine::activeWorkbook()
{
    return m_workbook ? this : nullptr;
}

HostFormulaEngine::CalculationServices* SxCalcFormulaEngine::calculationServices()
{
    return this;
}

HRESULT SxCalcFormulaEngine::cellPosition(std::int32_t* row, std::int32_t* column)
{
    if (!row || !column)
        return E_POINTER;
    if (!m_workbook)
        return E_FAIL;
    *row = m_workbook->currentRow();
    *column = m_workbook->currentColumn();
    return S_OK;
}

HRESULT SxCalcFormulaEngine::sheetIndex(std::int32_t* sheet)
{
    if (!sheet)
        return E_POINTER;
    // A negative current sheet counts as no sheet at all.
    if (!m_workbook || m_workbook->currentSheet() < 0)
        return E_FAIL;
    *sheet = m_workbook->currentSheet();
    return S_OK;
}

HRESULT SxCalcFormulaEngine::compile(const char16_t* text, std::int32_t length,
                                     const HostFormulaEngine::CompileContext& context,
                                     std::unique_ptr<HostFormulaEngine::CompiledFormula>* formula,
                                     std::int32_t* status)
{
    if (!formula || !status)
        return E_POINTER;
    // Both outputs are set before the checks, so a failure further down leaves no formula and a
    // status of InvalidContext, unless the syntax check replaces it.
    formula->reset();
    *status = SxFormulaCompiler::InvalidContext;
    // A null text is accepted together with length 0; it then ends as a syntax error below.
    if (length < 0 || (!text && length > 0))
        return E_INVALIDARG;
    if (static_cast<std::uint32_t>(context.flags) != HostFormulaEngine::CompileFlags ||
        !m_workbook || !m_workbook->contains(context.sheet, context.position1, context.position2))
        return E_INVALIDARG;
    const QString formulaText = QString::fromUtf16(text ? text : u"", length);
    // Blank text and a lone "=" are the cases caught here. A formula such as "=1+" compiles and
    // gets its verdict when it is evaluated.
    if (formulaText.trimmed().isEmpty() || formulaText.trimmed() == QLatin1String("=")) {
        *status = SxFormulaCompiler::SyntaxError;
        return E_FAIL;
    }
    *status = SxFormulaCompiler::Compiled;
    *formula = std::make_unique<SxCalcCompiledFormula>(*this, formulaText);
    return S_OK;
}

std::int32_t SxCalcFormulaEngine::queryCell(std::int32_t sheet, std::int32_t row,
                                            std::int32_t column, std::int32_t, std::int32_t,
                                            std::int32_t)
{
    return m_workbook && m_workbook->holdsContent(sheet, row, column) ? 1 : 0;
}

std::int32_t SxCalcFormulaEngine::finishCalculation(std::int32_t, std::int32_t, std::int32_t,
                                                    std::int32_t, std::int32_t, std::int32_t)
{
    return 0;
}

SxCalcOffice::Result SxCalcFormulaEngine::evaluate(const QString& formula, int sheet, int row,
                                                   int column)
{
    SxCalcOffice::Result result = m_office.evaluate(formula, sheet, row, column);
    m_lastRemoteCalls = result.remoteCalls;
    return result;
}

HostFormulaEngine::Token* SxCalcFormulaEngine::tokenFor(const SxCalcOffice::Result& result)
{
    if (result.status != SxCalcOffice::Result::Done || result.values.empty())
        return nullptr;
    // A single value becomes a plain token, but a block of one cell stays a grid with one element,
    // because the host asks grids and values differently.
    if (result.rows == 1 && result.columns == 1 && !result.grid)
        return adopt(tokenOf(result.values.front()));
    // The elements keep the order of the values: row by row, and from left to right within a row.
    std::vector<std::unique_ptr<SxResultToken>> elements;
    elements.reserve(result.values.size());
    for (const SxCalcOffice::Value& value : result.values)
        elements.push_back(tokenOf(value));
    std::unique_ptr<SxResultToken> array = SxResultToken::values(
        result.grid ? GridKind : MatrixKind, result.columns, result.rows, std::move(elements));
    return array ? adopt(std::move(array)) : nullptr;
}
