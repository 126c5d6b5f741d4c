#pragma once

#include "SxTokenEngine.h"

#include <memory>

class SxIxionCalculationServices;
class SxWorkbookModel;

// The host's formula engine on libixion, over the workbook that is active. The engine is its
// own core application object; the workbook link and its services exist while a workbook is
// active. Tokens refer to the workbook they came from: release them before it goes away.
class SxIxionFormulaEngine : public SxTokenEngine, private HostFormulaEngine::Application
{
public:
    SxIxionFormulaEngine();
    ~SxIxionFormulaEngine() override;

    void setWorkbook(SxWorkbookModel* workbook) override;
    SxWorkbookModel* workbook() const override;

    HostFormulaEngine::Application* coreApplication() override;

private:
    HostFormulaEngine::Workbook* activeWorkbook() override;

    std::unique_ptr<SxIxionCalculationServices> m_services;
};
