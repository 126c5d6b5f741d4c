#pragma once

#include "SxModule.h"
#include "SxOptions.h"
#include "SxProfile.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class HostPluginManager;
class HostRegistry;
class HostRuntime;
class HostSkin;
class HostTranslators;
class HostUrlCheck;
class QWebEngineView;
class SxAccount;
class SxAppManager;
class SxApplication;
class SxBrowserBackend;
class SxBrowsersGroup;
class SxJsCore;
class SxMainWindow;
class SxPageReloader;
class SxProductInfo;
class SxUsageLog;
class SxTokenEngine;

// The reference host: installs every host service into the SDK, loads the add-in module, opens
// main windows, and takes it all down again in the reverse order at exit.
class SxHost final : public QObject
{
    Q_OBJECT

public:
    SxHost(const SxOptions& options, const SxProfile& profile);
    ~SxHost() override;

    // Installs the services and loads the module; false with `error` set when it cannot.
    bool start(QString* error);
    // Closes the windows, unloads the module and removes the services (after aboutToQuit).
    void stop();

    SxMainWindow* openMainWindow();
    SxMainWindow* currentMainWindow() const;
    QList<SxMainWindow*> mainWindows() const;
    void setDarkSkin(bool dark);
    // The sample mini program's page (a file URL), or empty when it is not installed.
    static QString sampleMiniProgram();

    const SxOptions& options() const { return m_options; }
    const SxProfile& profile() const { return m_profile; }
    HostSkin& skin() { return *m_skin; }
    HostTranslators& translators() { return *m_translators; }
    HostPluginManager& pluginManager() { return *m_pluginManager; }
    SxAccount& account() { return *m_account; }
    SxAppManager& appManager() { return *m_appManager; }
    SxApplication& application() { return *m_application; }
    SxJsCore& jsCore() { return *m_jsCore; }
    SxTokenEngine& formulaEngine() { return *m_formulaEngine; }
    SxBrowsersGroup* startGroup() const { return m_startGroup; }
    const SxModule& module() const { return m_module; }
    SxPageReloader& pageReloader() { return *m_pageReloader; }

signals:
    // Every browser view's load end (the add-in's panes and dialogs).
    void viewLoadFinished(QWebEngineView* view, bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installServices();
    void uninstallServices();
    void applyPalette();
    void scaleApplicationFont();
    void onWindowActivated(SxMainWindow* window);
    void forgetWindow(QObject* gone);
    void onViewLoadFinished(QWebEngineView* view, bool ok);
    void scheduleScreenshot(int delayMs);
    void writeScreenshot();
    QString settingsFolder() const;

    SxOptions m_options;
    SxProfile m_profile;
    SxModule m_module;
    std::unique_ptr<SxPageReloader> m_pageReloader;
    std::unique_ptr<HostRuntime> m_runtime;
    std::unique_ptr<HostSkin> m_skin;
    std::unique_ptr<HostTranslators> m_translators;
    std::unique_ptr<HostPluginManager> m_pluginManager;
    std::unique_ptr<HostRegistry> m_registry;
    std::unique_ptr<HostUrlCheck> m_urlCheck;
    std::unique_ptr<SxUsageLog> m_usageLog;
    std::unique_ptr<SxProductInfo> m_productInfo;
    std::unique_ptr<SxAppManager> m_appManager;
    std::unique_ptr<SxAccount> m_account;
    std::unique_ptr<SxTokenEngine> m_formulaEngine;
    std::unique_ptr<SxJsCore> m_jsCore;
    std::unique_ptr<SxBrowserBackend> m_browserBackend;
    std::unique_ptr<SxApplication> m_application;
    SxBrowsersGroup* m_startGroup = nullptr;
    // Guarded as widgets: a window's destroyed() arrives when it is no SxMainWindow any more.
    QList<QPointer<QWidget>> m_windows;
    QPointer<QWidget> m_current;
    bool m_screenshotPending = false;
    bool m_started = false;
};
