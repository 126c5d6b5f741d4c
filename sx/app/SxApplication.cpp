#include "SxApplication.h"

#include "SxHost.h"
#include "SxMainWindow.h"
#include "services/SxAccount.h"
#include "services/SxAppManager.h"

#include "host/ui/HostSkin.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSxApplication, "sx.application", QtInfoMsg)

SxApplication::SxApplication(SxHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    if (qEnvironmentVariableIsSet("SX_DRY_OPEN_URL")) {
        for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https")})
            QDesktopServices::setUrlHandler(scheme, this, "announceUrl");
    }
}

SxApplication::~SxApplication()
{
    if (qEnvironmentVariableIsSet("SX_DRY_OPEN_URL")) {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
}

void SxApplication::announceUrl(const QUrl& url)
{
    emit urlOpened(url);
}

HostTranslators* SxApplication::translators()
{
    return &m_host.translators();
}

HostSkin* SxApplication::skin()
{
    return &m_host.skin();
}

HostMainWindow* SxApplication::currentMainWindow()
{
    return m_host.currentMainWindow();
}

HostPluginManager* SxApplication::pluginManager()
{
    return &m_host.pluginManager();
}

HostAccountSdk* SxApplication::accountSdk()
{
    return &m_host.account();
}

HostAccountService* SxApplication::accountService()
{
    return &m_host.account();
}

HostAppCenterDelegate* SxApplication::appCenterDelegate()
{
    return &m_host.appManager();
}

QColor SxApplication::colorByName(const QColor& fallback, const QString& name, bool)
{
    // sx's accent, the colour of its ribbon; other names are not themed.
    if (!name.isEmpty() && name != QLatin1String("accent"))
        return fallback;
    return m_host.skin().isDarkSkin() ? QColor(0x4c, 0xc2, 0x8a) : QColor(0x1d, 0x6f, 0x42);
}

bool SxApplication::openUrl(const QUrl& url, int flags)
{
    qCInfo(lcSxApplication).noquote() << "open url asked" << url.toString();
    return HostApplication::openUrl(url, flags);
}
