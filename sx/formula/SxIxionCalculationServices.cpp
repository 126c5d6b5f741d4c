/*
 * Answers a workbook's questions about its current cell and sheet, and compiles formula text for a
 * given cell. compile() checks its arguments and the context, lets the workbook's compiler do the
 * work, and wraps the tokens in a formula object that refers back to the engine and the workbook.
 * Failures leave as HRESULTs, with a finer status beside them.
 */
#include "SxIxionCalculationServices.h"

#include "SxFormulaCompiler.h"
#include "SxIxionCompiledFormula.h"
#include "SxWorkbookModel.h"

#include <new>
#include <string_view>

namespace {

// Folds the compiler's statuses into the few HRESULTs callers can act on; the exact reason stays
// in the status that compile() hands out. The switch has no default, so compilers that warn about
// unhandled enumerators point here when a status is added.
HRESULT failureOf(SxFormulaCompiler::Status status)
{
    switch (status) {
    case SxFormulaCompiler::Compiled:
        return S_OK;
    case SxFormulaCompiler::UnsupportedFunction:
        return E_NOTIMPL;
    case SxFormulaCompiler::InvalidText:
    case SxFormulaCompiler::InvalidContext:
        return E_INVALIDARG;
    case SxFormulaCompiler::SyntaxError:
    case SxFormulaCompiler::UnknownFunction:
    case SxFormulaCompiler::TooLong:
    case SxFormulaCompiler::TooDeeplyNested:
    case SxFormulaCompiler::OutsideTheSheets:
        break;
    }
    return E_FAIL;
}

} // namespace

SxIxionCalculationServices::SxIxionCalculationServices(SxIxionFormulaEngine& engine,
                                                       SxWorkbookModel& workbook)
    : m_engine(engine)
    , m_workbook(workbook)
{}

// One object plays both roles, so the pointer is valid just as long as the workbook link itself.
HostFormulaEngine::CalculationServices* SxIxionCalculationServices::calculationServices()
{
    return this;
}

HRESULT SxIxionCalculationServices::cellPosition(std::int32_t* row, std::int32_t* column)
{
    if (!row || !column)
        return E_POINTER;
    *row = m_workbook.currentRow();
    *column = m_workbook.currentColumn();
    return S_OK;
}

HRESULT SxIxionCalculationServices::sheetIndex(std::int32_t* sheet)
{
    if (!sheet)
        return E_POINTER;
    // A negative index means that no sheet is current; *sheet is then left as it was.
    if (m_workbook.currentSheet() < 0)
        return E_FAIL;
    *sheet = m_workbook.currentSheet();
    return S_OK;
}

HRESULT SxIxionCalculationServices::compile(
    const char16_t* text, std::int32_t length, const HostFormulaEngine::CompileContext& context,
    std::unique_ptr<HostFormulaEngine::CompiledFormula>* formula, std::int32_t* status)
{
    if (!formula || !status)
        return E_POINTER;
    // Both outputs are set before the first check that can refuse the call, so a caller never
    // keeps a formula from an earlier compile.
    formula->reset();
    *status = SxFormulaCompiler::InvalidContext;
    // Null text is accepted with length 0 and is compiled as an empty string.
    if (length < 0 || (!text && length > 0))
        return E_INVALIDARG;
    // The flags must match exactly, and the cell must lie in the workbook, since relative
    // references are resolved from it.
    if (static_cast<std::uint32_t>(context.flags) != HostFormulaEngine::CompileFlags ||
        !m_workbook.contains(context.sheet, context.position1, context.position2))
        return E_INVALIDARG;

    // No exception crosses this interface: running out of memory gets its own code, anything else
    // becomes E_FAIL.
    try {
        const std::u16string_view formulaText(text ? text : u"", static_cast<std::size_t>(length));
        SxFormulaCompiler::Result compiled = m_workbook.compiler().compile(
            formulaText, ixion::abs_address_t(context.sheet, context.position1, context.position2));
        *status = compiled.status;
        if (compiled.status != SxFormulaCompiler::Compiled)
            return failureOf(compiled.status);
        *formula =
            std::make_unique<SxIxionCompiledFormula>(m_engine, m_workbook, std::move(compiled));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

std::int32_t SxIxionCalculationServices::queryCell(std::int32_t sheet, std::int32_t row,
                                                   std::int32_t column, std::int32_t, std::int32_t,
                                                   std::int32_t)
{
    return m_workbook.holdsContent(sheet, row, column) ? 1 : 0;
}

std::int32_t SxIxionCalculationServices::finishCalculation(std::int32_t, std::int32_t, std::int32_t,
                                                           std::int32_t, std::int32_t, std::int32_t)
{
    return 0;
}
