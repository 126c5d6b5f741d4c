#pragma once

#include "SxCalcOffice.h"
#include "SxTokenEngine.h"

#include <memory>

class SxWorkbookModel;

// The host's formula engine on a spreadsheet office in its own process: the office holds a copy
// of the active workbook, kept in step with it, and evaluates each formula as if at the
// workbook's current cell. The office starts when the engine is made.
class SxCalcFormulaEngine : public SxTokenEngine,
                            private HostFormulaEngine::Application,
                            private HostFormulaEngine::Workbook,
                            private HostFormulaEngine::CalculationServices
{
public:
    explicit SxCalcFormulaEngine(SxCalcOffice::Timing timing = SxCalcOffice::Timing());
    ~SxCalcFormulaEngine() override;

    void setWorkbook(SxWorkbookModel* workbook) override;
    SxWorkbookModel* workbook() const override { return m_workbook; }

    SxCalcOffice& office() { return m_office; }
    // Remote calls of the last evaluation.
    int lastRemoteCalls() const { return m_lastRemoteCalls; }

    HostFormulaEngine::Application* coreApplication() override;

    // A token for what the office answered; null for a rejected or failed evaluation.
    Token* tokenFor(const SxCalcOffice::Result& result);
    SxCalcOffice::Result evaluate(const QString& formula, int sheet, int row, int column);

private:
    HostFormulaEngine::Workbook* activeWorkbook() override;
    HostFormulaEngine::CalculationServices* calculationServices() override;
    HRESULT cellPosition(std::int32_t* row, std::int32_t* column) override;
    HRESULT sheetIndex(std::int32_t* sheet) override;
    // Only the office reads the formula, at evaluation: a formula it cannot read fails there.
    HRESULT compile(const char16_t* text, std::int32_t length,
                    const HostFormulaEngine::CompileContext& context,
                    std::unique_ptr<HostFormulaEngine::CompiledFormula>* formula,
                    std::int32_t* status) override;
    std::int32_t queryCell(std::int32_t sheet, std::int32_t row, std::int32_t column,
                           std::int32_t option1, std::int32_t option2,
                           std::int32_t option3) override;
    std::int32_t finishCalculation(std::int32_t flags, std::int32_t refresh, std::int32_t firstRow,
                                   std::int32_t firstColumn, std::int32_t lastRow,
                                   std::int32_t lastColumn) override;

    SxCalcOffice m_office;
    SxWorkbookModel* m_workbook = nullptr;
    std::shared_ptr<bool> m_attached = std::make_shared<bool>(false);
    int m_lastRemoteCalls = 0;
};
