/*
 * Supplies the base behaviour of the host application, which a host overrides for the parts it
 * has. The accessors answer null here, so callers must check each part before use; icons and links
 * work without an override.
 */
#include "host/base/HostApplication.h"

#include <QDesktopServices>
#include <QFile>

SX_DEFINE_HOST_SERVICE(HostApplication)

HostApplication::~HostApplication() = default;

HostTranslators* HostApplication::translators()
{
    return nullptr;
}

HostSkin* HostApplication::skin()
{
    return nullptr;
}

HostMainWindow* HostApplication::currentMainWindow()
{
    return nullptr;
}

QIcon HostApplication::loadIcon(const QString& name)
{
    // Icons of the loaded modules are registered as SVG resources under their group.
    const QString path = QStringLiteral(":/icons_svg/24x24/") + name + QStringLiteral(".svg");
    // "Group/sub/name" becomes ":/icons_svg/24x24/Group/sub/name.svg"; the existence check turns
    // an unknown name into a null icon.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

HostPluginManager* HostApplication::pluginManager()
{
    return nullptr;
}

HostAccountSdk* HostApplication::accountSdk()
{
    return nullptr;
}

HostAccountService* HostApplication::accountService()
{
    return nullptr;
}

HostAppCenterDelegate* HostApplication::appCenterDelegate()
{
    return nullptr;
}

QColor HostApplication::colorByName(const QColor& fallback, const QString&, bool)
{
    // Name and flag play no part in the base, so the caller's own colour comes back unchanged.
    return fallback;
}

bool HostApplication::openUrl(const QUrl& url, int)
{
    // The flags are ignored here; the result is what the desktop services report.
    return QDesktopServices::openUrl(url);
}
