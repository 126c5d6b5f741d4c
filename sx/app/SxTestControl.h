#pragma once

#include <QObject>
#include <QPointer>

class QKeySequence;

class QSocketNotifier;
class SxHost;

// Commands read line by line from standard input when SX_E2E_CONTROL is set, so end-to-end
// tests can do what a user would (switch the skin, click the failure page's reload link) and
// cause what the user cannot on purpose (a render process that dies):
//   skin light|dark, reopen-ribbon, new-window, kill-pane-renderer, retry-pane, top-levels,
//   front-pages, dialog-geometry, grab-root FILE, quit
// Each command answers "sx-control: <command> ok|failed" on standard error; the reports of
// top-levels, front-pages and dialog-geometry come on a line of their own before that.
class SxTestControl final : public QObject
{
    Q_OBJECT

public:
    explicit SxTestControl(SxHost& host, QObject* parent = nullptr);
    static bool isEnabled();

private:
    void readCommands();
    bool run(const QString& command);
    bool killPaneRenderer();
    bool retryPane();
    bool reportPaneBridgeKeys();
    bool reportMainWindow();
    bool sendKey(const QKeySequence& sequence);
    // Prints the class names of the visible top-level windows.
    void reportTopLevels();
    // Which of the add-in's pages is in front in the pane and in each visible web dialog.
    void reportFrontPages();
    // The first visible web dialog's place on the screen.
    bool reportDialogGeometry();
    // Saves what the X server shows (its root window) as a PNG file.
    bool grabRootWindow(const QString& path);

    SxHost& m_host;
    QPointer<QSocketNotifier> m_notifier;
    QByteArray m_buffer;
};
