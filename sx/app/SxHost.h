#pragma once

#include "SxModule.h"
#include "SxOptions.h"
#include "SxProfile.h"

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

#include <memory>

class QWebEngineView;
class SxBrowsersGroup;
class SxMainWindow;
class SxPageReloader;
struct SxServices;

Q_DECLARE_LOGGING_CATEGORY(lcSxHost)

// The reference host's life: makes its services, loads the add-in module, keeps the registry of
// main windows (the current one is where the add-in works), and takes it all down again in the
// reverse order at exit.
class SxHost final : public QObject
{
    Q_OBJECT

public:
    SxHost(const SxOptions& options, const SxProfile& profile);
    ~SxHost() override;

    // Installs the services, loads the module and opens the first main window with its start
    // page; false with `error` set when it cannot.
    bool start(QString* error);
    // Closes the windows, unloads the module and removes the services (after aboutToQuit).
    void stop();

    SxMainWindow* openMainWindow();
    SxMainWindow* currentMainWindow() const;
    QList<SxMainWindow*> mainWindows() const;
    // The sample mini program's page (a file URL), or empty when it is not installed.
    static QString sampleMiniProgram();

    const SxOptions& options() const { return m_options; }
    const SxProfile& profile() const { return m_profile; }
    // Between start() and stop() only.
    SxServices& services() { return *m_services; }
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
    void openStartPage(SxMainWindow& window);
    void closeWindows();
    void applyPalette();
    void scaleApplicationFont();
    void onWindowActivated(SxMainWindow* window);
    SxMainWindow* createMainWindow();
    void forgetWindow(QObject* gone);

    SxOptions m_options;
    SxProfile m_profile;
    SxModule m_module;
    std::unique_ptr<SxPageReloader> m_pageReloader;
    std::unique_ptr<SxServices> m_services;
    SxBrowsersGroup* m_startGroup = nullptr;
    // Guarded as widgets: a window's destroyed() arrives when it is no SxMainWindow any more.
    QList<QPointer<QWidget>> m_windows;
    QPointer<QWidget> m_current;
    bool m_started = false;
};
