#pragma once

#include "platform/WinTypes.h"

#include <QString>

struct HostBrowsersGroup;

namespace tessel {

// Creates one "Extension" object and hands it to the JS core's registrar.
HRESULT extensionFactory(void* a, void* b);

// Creates a browsers group that carries the extension under `name` and registers it with the
// host's extension managers. When `out` is non-null it receives one reference for the caller.
void createBrowsersGroup(const QString& name, HostBrowsersGroup** out);

enum class DeprecatedRegistration
{
    Always,
    WhenNameIsDeprecated
};

// Registers the factory under `name` for `group` with the extension manager, and with the
// deprecated-extension manager as `deprecated` says.
void registerExtensionFactory(const QString& name, HostBrowsersGroup* group,
                              DeprecatedRegistration deprecated);

} // namespace tessel

extern "C" __attribute__((visibility("default"))) std::int64_t GetExtensionJsApiObj();
