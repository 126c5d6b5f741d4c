#include "KOpenPlatformJSApiMgr.h"

#include "ExtensionFactory.h"

#include "host/HostDeprecatedExtensionMgr.h"
#include "host/HostExtensionApiMgr.h"

namespace tessel {

KOpenPlatformJSApiMgr* KOpenPlatformJSApiMgr::s_instance = nullptr;

KOpenPlatformJSApiMgr::KOpenPlatformJSApiMgr() = default;

KOpenPlatformJSApiMgr::~KOpenPlatformJSApiMgr() = default;

KOpenPlatformJSApiMgr* KOpenPlatformJSApiMgr::Instance()
{
    if (!s_instance)
        s_instance = new KOpenPlatformJSApiMgr;
    return s_instance;
}

void KOpenPlatformJSApiMgr::getOpenPlatformJSApiExtension(HostBrowsersGroup* group)
{
    if (!group)
        return;
    const QString name = QStringLiteral("Extension");
    if (HostExtensionApiMgr* manager = HostExtensionApiMgr::instance())
        manager->registerExtension(name, &extensionFactory, group);
    if (HostDeprecatedExtensionMgr* deprecated = HostDeprecatedExtensionMgr::instance())
        deprecated->registerExtension(name, &extensionFactory, group);
}

} // namespace tessel
