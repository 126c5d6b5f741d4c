/*
 * Expands the service macro for HostFormulaEngine and defines the destructors of the engine and
 * its nested interfaces; their other virtual methods are pure and left to the implementation.
 */
#include "host/base/HostFormulaEngine.h"

SX_DEFINE_HOST_SERVICE(HostFormulaEngine)

HostFormulaEngine::~HostFormulaEngine() = default;
HostFormulaEngine::CompiledFormula::~CompiledFormula() = default;
HostFormulaEngine::CalculationServices::~CalculationServices() = default;
HostFormulaEngine::Workbook::~Workbook() = default;
HostFormulaEngine::Application::~Application() = default;
