#pragma once

#include "host/js/HostJsExtensionBase.h"

namespace tessel {

// The "Extension" object of one page context. Owned by the JS core.
class KFinanceToolBoxJsApi final : public HostJsExtensionBase<KFinanceToolBoxJsApi>
{
public:
    KFinanceToolBoxJsApi() = default;

    static void registerFunctions(HostJsFunctionRegistrar& registrar, HostJsRegistrationList& list);

private:
    ~KFinanceToolBoxJsApi() override = default;
};

} // namespace tessel
