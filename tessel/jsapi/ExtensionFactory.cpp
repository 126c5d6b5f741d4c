/*
 * Connects the "Extension" object to the host. Registration stores the address of
 * extensionFactory() with the managers under a name and group. A call to the factory makes a new
 * object and passes it to the JS core's registrar. createBrowsersGroup() makes the group first and
 * then takes the same registration path.
 */
#include "ExtensionFactory.h"

#include "KFinanceToolBoxJsApi.h"
#include "KPlimDeprecatedExtention.h"

#include "host/js/HostComObject.h"
#include "host/js/HostDeprecatedExtensionMgr.h"
#include "host/js/HostExtensionApiMgr.h"

#include <new>

namespace tessel {

HRESULT extensionFactory(void* a, void* b)
{
    // Exceptions are turned into HRESULT codes here, so none reaches the caller.
    try {
        HostJsCore* core = HostJsCore::instance();
        if (!core || !core->registrar())
            return E_FAIL;
        auto* object = new KFinanceToolBoxJsApi;
        object->setFlags(1);
        core->registrar()->adopt(object, a, b, 0);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

void createBrowsersGroup(const QString& name, HostBrowsersGroup** out)
{
    // Cleared first, so the caller sees null if no group can be made.
    if (out)
        *out = nullptr;
    auto* group = HostComObject<KPlimDeprecatedExtention>::create();
    if (!group)
        return;
    group->setGroupName(name);
    registerExtensionFactory(name, group, DeprecatedRegistration::WhenNameIsDeprecated);
    if (out) {
        *out = group;
        group->AddRef();
    }
    // Drops the local reference; the AddRef above keeps one for the caller.
    group->Release();
}

void registerExtensionFactory(const QString& name, HostBrowsersGroup* group,
                              DeprecatedRegistration deprecated)
{
    if (HostExtensionApiMgr* manager = HostExtensionApiMgr::instance())
        manager->registerExtension(name, &extensionFactory, group);
    HostDeprecatedExtensionMgr* deprecatedMgr = HostDeprecatedExtensionMgr::instance();
    if (!deprecatedMgr)
        return;
    if (deprecated == DeprecatedRegistration::Always ||
        deprecatedMgr->deprecatedExtensionNames().contains(name, Qt::CaseSensitive))
        deprecatedMgr->registerExtension(name, &extensionFactory, group);
}

} // namespace tessel

std::int64_t GetExtensionJsApiObj()
{
    return reinterpret_cast<std::int64_t>(&tessel::extensionFactory);
}
