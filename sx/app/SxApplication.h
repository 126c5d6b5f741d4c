#pragma once

#include "host/base/HostApplication.h"

#include <QObject>
#include <QUrl>

#include <functional>

class SxAccount;
class SxAppManager;

// The host application object the add-in sees: every part comes from sx's services.
class SxApplication final : public QObject, public HostApplication
{
    Q_OBJECT

public:
    // What the application hands out; each outlives it.
    struct Parts
    {
        HostTranslators& translators;
        HostSkin& skin;
        HostPluginManager& pluginManager;
        SxAccount& account;
        SxAppManager& appManager;
    };
    using MainWindowSource = std::function<HostMainWindow*()>;

    explicit SxApplication(const Parts& parts, QObject* parent = nullptr);
    ~SxApplication() override;

    // Where the current main window comes from (the host's window registry); none: no window.
    void setMainWindowSource(MainWindowSource source) { m_mainWindow = std::move(source); }

    HostTranslators* translators() override;
    HostSkin* skin() override;
    HostMainWindow* currentMainWindow() override;
    HostPluginManager* pluginManager() override;
    HostAccountSdk* accountSdk() override;
    HostAccountService* accountService() override;
    HostAppCenterDelegate* appCenterDelegate() override;
    QColor colorByName(const QColor& fallback, const QString& name, bool flag) override;
    bool openUrl(const QUrl& url, int flags) override;

signals:
    void urlOpened(const QUrl& url);

private slots:
    // With SX_DRY_OPEN_URL set (tests), web addresses given to the desktop services are only
    // announced, whoever opens them.
    void announceUrl(const QUrl& url);

private:
    Parts m_parts;
    MainWindowSource m_mainWindow;
};
