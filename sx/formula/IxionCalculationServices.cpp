#include "IxionCalculationServices.h"

#include "FormulaCompiler.h"
#include "IxionCompiledFormula.h"
#include "WorkbookModel.h"

#include <new>
#include <string_view>

namespace sx {
namespace {

HRESULT failureOf(FormulaCompiler::Status status)
{
    switch (status) {
    case FormulaCompiler::Compiled:
        return S_OK;
    case FormulaCompiler::UnsupportedFunction:
        return E_NOTIMPL;
    case FormulaCompiler::InvalidText:
    case FormulaCompiler::InvalidContext:
        return E_INVALIDARG;
    case FormulaCompiler::SyntaxError:
    case FormulaCompiler::UnknownFunction:
    case FormulaCompiler::TooLong:
    case FormulaCompiler::TooDeeplyNested:
    case FormulaCompiler::OutsideTheSheets:
        break;
    }
    return E_FAIL;
}

} // namespace

IxionCalculationServices::IxionCalculationServices(IxionFormulaEngine& engine,
                                                   WorkbookModel& workbook)
    : m_engine(engine)
    , m_workbook(workbook)
{}

HostFormulaEngine::CalculationServices* IxionCalculationServices::calculationServices()
{
    return this;
}

HRESULT IxionCalculationServices::cellPosition(std::int32_t* row, std::int32_t* column)
{
    if (!row || !column)
        return E_POINTER;
    *row = m_workbook.currentRow();
    *column = m_workbook.currentColumn();
    return S_OK;
}

HRESULT IxionCalculationServices::sheetIndex(std::int32_t* sheet)
{
    if (!sheet)
        return E_POINTER;
    if (m_workbook.currentSheet() < 0)
        return E_FAIL;
    *sheet = m_workbook.currentSheet();
    return S_OK;
}

HRESULT IxionCalculationServices::compile(
    const char16_t* text, std::int32_t length, const HostFormulaEngine::CompileContext& context,
    std::unique_ptr<HostFormulaEngine::CompiledFormula>* formula, std::int32_t* status)
{
    if (!formula || !status)
        return E_POINTER;
    formula->reset();
    *status = FormulaCompiler::InvalidContext;
    if (length < 0 || (!text && length > 0))
        return E_INVALIDARG;
    if (static_cast<std::uint32_t>(context.flags) != HostFormulaEngine::CompileFlags ||
        !m_workbook.contains(context.sheet, context.position1, context.position2))
        return E_INVALIDARG;

    try {
        const std::u16string_view formulaText(text ? text : u"", static_cast<std::size_t>(length));
        FormulaCompiler::Result compiled = m_workbook.compiler().compile(
            formulaText, ixion::abs_address_t(context.sheet, context.position1, context.position2));
        *status = compiled.status;
        if (compiled.status != FormulaCompiler::Compiled)
            return failureOf(compiled.status);
        *formula =
            std::make_unique<IxionCompiledFormula>(m_engine, m_workbook, std::move(compiled));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

std::int32_t IxionCalculationServices::queryCell(std::int32_t sheet, std::int32_t row,
                                                 std::int32_t column, std::int32_t, std::int32_t,
                                                 std::int32_t)
{
    return m_workbook.holdsContent(sheet, row, column) ? 1 : 0;
}

std::int32_t IxionCalculationServices::finishCalculation(std::int32_t, std::int32_t, std::int32_t,
                                                         std::int32_t, std::int32_t, std::int32_t)
{
    return 0;
}

} // namespace sx
