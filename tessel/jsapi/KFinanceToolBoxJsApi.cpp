/*
 * Passes the rows of the function table to the host's registrar, one call per row.
 */
#include "KFinanceToolBoxJsApi.h"

#include "JsFunctionRegistry.h"

#include <vector>

namespace tessel {

void KFinanceToolBoxJsApi::registerFunctions(HostJsFunctionRegistrar& registrar,
                                             HostJsRegistrationList& list)
{
    for (const JsFunctionRow& row : jsFunctionRows()) {
        std::vector<const VARIANT*> descriptors;
        // A row keeps its descriptors side by side, but the registrar takes an array of pointers,
        // so their addresses are gathered first.
        for (unsigned i = 0; i < row.argumentCount; ++i)
            descriptors.push_back(&row.descriptors[i]);
        registrar.registerFunction(list, row.name, 0, 0, row.resultType, row.callback,
                                   row.argumentCount, descriptors.data());
    }
}

} // namespace tessel
