#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QUrl>

class HostTranslators;
class HostSkin;
class HostMainWindow;
class HostPluginManager;
class HostAccountSdk;
class HostAccountService;
class HostAppCenterDelegate;

// The host application object as modules see it. Every part a host lacks answers null.
class SXSDK_EXPORT HostApplication
{
    SX_HOST_SERVICE(HostApplication)

public:
    virtual ~HostApplication();

    virtual HostTranslators* translators();
    virtual HostSkin* skin();
    virtual HostMainWindow* currentMainWindow();
    // Loads an icon by resource name ("Group/sub/name"); an unknown name gives a null icon.
    virtual QIcon loadIcon(const QString& name);
    virtual HostPluginManager* pluginManager();
    virtual HostAccountSdk* accountSdk();
    virtual HostAccountService* accountService();
    virtual HostAppCenterDelegate* appCenterDelegate();
    // The themed colour of `name`; `fallback` when the host has none.
    virtual QColor colorByName(const QColor& fallback, const QString& name, bool flag);
    // Opens a URL the way the host opens links (the base hands it to the desktop services);
    // `flags` are the host's.
    virtual bool openUrl(const QUrl& url, int flags);
};
