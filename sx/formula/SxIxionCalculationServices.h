#pragma once

#include "host/base/HostFormulaEngine.h"

class SxIxionFormulaEngine;
class SxWorkbookModel;

// The calculation services of one workbook, and the workbook link that leads to them: this host
// gives every workbook exactly one set. Positions are (row, column) of the current cell.
class SxIxionCalculationServices : public HostFormulaEngine::Workbook,
                                   public HostFormulaEngine::CalculationServices
{
public:
    SxIxionCalculationServices(SxIxionFormulaEngine& engine, SxWorkbookModel& workbook);

    SxWorkbookModel& workbook() const { return m_workbook; }

    HostFormulaEngine::CalculationServices* calculationServices() override;

    HRESULT cellPosition(std::int32_t* row, std::int32_t* column) override;
    // Fails while the workbook has no sheet.
    HRESULT sheetIndex(std::int32_t* sheet) override;
    // *status is a SxFormulaCompiler::Status.
    HRESULT compile(const char16_t* text, std::int32_t length,
                    const HostFormulaEngine::CompileContext& context,
                    std::unique_ptr<HostFormulaEngine::CompiledFormula>* formula,
                    std::int32_t* status) override;
    // Every option asks the one question this host answers: 1 when the cell holds content.
    std::int32_t queryCell(std::int32_t sheet, std::int32_t row, std::int32_t column,
                           std::int32_t option1, std::int32_t option2,
                           std::int32_t option3) override;
    // Evaluating a formula changes no cell here, so there is nothing to refresh: answers 0.
    std::int32_t finishCalculation(std::int32_t flags, std::int32_t refresh, std::int32_t firstRow,
                                   std::int32_t firstColumn, std::int32_t lastRow,
                                   std::int32_t lastColumn) override;

private:
    SxIxionFormulaEngine& m_engine;
    SxWorkbookModel& m_workbook;
};
