#pragma once

#include <QJsonArray>
#include <QObject>
#include <QPointer>

class HostTaskPaneContainer;
class QKeySequence;

class QSocketNotifier;
class QWidget;
class SxHost;

// Commands read line by line from standard input when SX_E2E_CONTROL is set, so end-to-end
// tests can do what a user would (switch the skin, click the failure page's reload link) and
// cause what the user cannot on purpose (a render process that dies):
//   skin light|dark, reopen-ribbon, new-window, close-window, kill-pane-renderer,
//   kill-dialog-renderer, retry-pane, retry-dialog, front-pages, accept-page-dialogs, top-levels,
//   dialog-geometry, grab-root FILE, reload-focused, key KEYS, focus-pane, focus-dialog,
//   hide-pane, show-pane, open-pane URL, open-dialog URL, reshow-dialog, resize-window W H,
//   main-window, pane-bridge-keys, quit
// Each command answers "sx-control: <command> ok|failed" on standard error; the reports of
// top-levels, front-pages, dialog-geometry, main-window and pane-bridge-keys come on a line of
// their own before that.
class SxTestControl final : public QObject
{
    Q_OBJECT

public:
    explicit SxTestControl(SxHost& host, QObject* parent = nullptr);
    static bool isEnabled();

private:
    void readCommands();
    bool run(const QString& command);
    HostTaskPaneContainer* paneContainer() const;
    bool killPaneRenderer();
    bool killDialogRenderer();
    bool killSpareRenderer();
    bool retryPane();
    bool retryDialog();
    // Prints the page in front of the pane and of each web dialog (loading, browser or failure
    // page), the number of browser views alive and how many of them are spares.
    void reportFrontPages();
    // Accepts the message boxes of the pages' own alert, confirm and prompt.
    bool acceptPageDialogs();
    bool reportPaneBridgeKeys();
    bool reportMainWindow();
    bool sendKey(const QKeySequence& sequence);
    // The pane's view: focused, or its pane hidden or shown; the window resized to "W H".
    bool focusViewIn(QWidget* holder);
    bool focusDialog();
    bool showPane(bool shown);
    bool callAsStartPage(const QString& function, const QJsonArray& arguments);
    bool openPane(const QString& url);
    bool openDialog(const QString& url);
    bool resizeWindow(const QString& size);
    // Prints the class names of the visible top-level windows.
    void reportTopLevels();
    // The first visible web dialog's place on the screen.
    bool reportDialogGeometry();
    // Saves what the X server shows (its root window) as a PNG file.
    bool grabRootWindow(const QString& path);

    SxHost& m_host;
    QPointer<QSocketNotifier> m_notifier;
    QByteArray m_buffer;
};
