/*
 * Ties the engine to the active workbook through one services object, whose presence also tells
 * whether a workbook is active.
 */
#include "SxIxionFormulaEngine.h"

#include "SxIxionCalculationServices.h"
#include "SxWorkbookModel.h"

SxIxionFormulaEngine::SxIxionFormulaEngine() = default;

SxIxionFormulaEngine::~SxIxionFormulaEngine() = default;

void SxIxionFormulaEngine::setWorkbook(SxWorkbookModel* workbook)
{
    // Setting the same workbook again keeps the services, so pointers already handed out stay
    // valid.
    if (workbook == this->workbook())
        return;
    m_services =
        workbook ? std::make_unique<SxIxionCalculationServices>(*this, *workbook) : nullptr;
}

SxWorkbookModel* SxIxionFormulaEngine::workbook() const
{
    return m_services ? &m_services->workbook() : nullptr;
}

HostFormulaEngine::Application* SxIxionFormulaEngine::coreApplication()
{
    return this;
}

HostFormulaEngine::Workbook* SxIxionFormulaEngine::activeWorkbook()
{
    return m_services.get();
}
