/*
 * Installs the host's services process-wide, then the JS core.
 */
#include "FuzzPageHost.h"

namespace fuzzsupport {

// The registry takes settingsFolder's path, so settingsFolder must stay declared before it.
PageHost::PageHost()
    : registry(settingsFolder.path())
{
    HostRuntime::install(&runtime);
    HostApplication::install(&application);
    HostUrlCheck::install(&urlCheck);
    HostUsageEvents::install(&usageEvents);
    HostRegistry::install(&registry);
    core.install();
}

} // namespace fuzzsupport
