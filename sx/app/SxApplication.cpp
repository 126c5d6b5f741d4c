/*
 * Answers the host interface with pointers to the services referenced by its Parts, so callers
 * borrow them and take no ownership. The main window comes from a callback that may be set after
 * construction, and opening a URL is logged before the base class handles it. With SX_DRY_OPEN_URL
 * set, http and https addresses given to QDesktopServices come back here as the urlOpened signal.
 */
#include "SxApplication.h"

#include "services/SxAccount.h"
#include "services/SxAppManager.h"

#include "host/ui/HostSkin.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSxApplication, "sx.application", QtInfoMsg)

SxApplication::SxApplication(const Parts& parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
{
    if (qEnvironmentVariableIsSet("SX_DRY_OPEN_URL")) {
        // Qt finds the slot by this string at run time, so renaming announceUrl() means changing
        // it here too.
        for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https")})
            QDesktopServices::setUrlHandler(scheme, this, "announceUrl");
    }
}

SxApplication::~SxApplication()
{
    // The variable is read again here, so its state must not change during the object's life, or
    // the handlers registered for it stay behind.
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
    return &m_parts.translators;
}

HostSkin* SxApplication::skin()
{
    return &m_parts.skin;
}

HostMainWindow* SxApplication::currentMainWindow()
{
    return m_mainWindow ? m_mainWindow() : nullptr;
}

HostPluginManager* SxApplication::pluginManager()
{
    return &m_parts.pluginManager;
}

HostAccountSdk* SxApplication::accountSdk()
{
    return &m_parts.account;
}

HostAccountService* SxApplication::accountService()
{
    return &m_parts.account;
}

HostAppCenterDelegate* SxApplication::appCenterDelegate()
{
    return &m_parts.appManager;
}

QColor SxApplication::colorByName(const QColor& fallback, const QString& name, bool)
{
    // sx's accent, the colour of its ribbon; other names are not themed.
    if (!name.isEmpty() && name != QLatin1String("accent"))
        return fallback;
    // An empty name counts as the accent, so "" under the light skin gives #1d6f42, while "border"
    // has already returned the fallback.
    return m_parts.skin.isDarkSkin() ? QColor(0x4c, 0xc2, 0x8a) : QColor(0x1d, 0x6f, 0x42);
}

bool SxApplication::openUrl(const QUrl& url, int flags)
{
    qCInfo(lcSxApplication).noquote() << "open url asked" << url.toString();
    return HostApplication::openUrl(url, flags);
}
