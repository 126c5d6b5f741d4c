/*
 * Gives access to one shared manager, created on the first Instance() call, which registers the
 * "Extension" factory for groups passed in.
 */
#include "KOpenPlatformJSApiMgr.h"

#include "ExtensionFactory.h"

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
    // `Always` skips the lookup in the deprecated names, so both managers get the group.
    registerExtensionFactory(QStringLiteral("Extension"), group, DeprecatedRegistration::Always);
}

} // namespace tessel
