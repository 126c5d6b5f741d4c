#pragma once

#include <QObject>

struct HostBrowsersGroup;

namespace tessel {

// Lets the host, or another module, attach the "Extension" object to its own browsers groups.
class __attribute__((visibility("default"))) KOpenPlatformJSApiMgr : public QObject
{
public:
    ~KOpenPlatformJSApiMgr() override;

    static KOpenPlatformJSApiMgr* Instance();
    void getOpenPlatformJSApiExtension(HostBrowsersGroup* group);

    static KOpenPlatformJSApiMgr* s_instance;

private:
    KOpenPlatformJSApiMgr();
};

} // namespace tessel
