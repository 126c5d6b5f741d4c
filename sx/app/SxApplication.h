#pragma once

#include "host/base/HostApplication.h"

#include <QObject>
#include <QUrl>

class SxHost;

// The host application object the add-in sees: every part comes from sx's host.
class SxApplication final : public QObject, public HostApplication
{
    Q_OBJECT

public:
    explicit SxApplication(SxHost& host, QObject* parent = nullptr);
    ~SxApplication() override;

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
    SxHost& m_host;
};
