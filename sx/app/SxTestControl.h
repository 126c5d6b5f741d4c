#pragma once

#include <QObject>
#include <QPointer>

class HostTaskPaneContainer;
class QSocketNotifier;
class SxHost;

// Commands read line by line from standard input when SX_E2E_CONTROL is set, so end-to-end
// tests can do what a user would (switch the skin, click the failure page's reload link) and
// cause what the user cannot on purpose (a render process that dies):
//   skin light|dark, reopen-ribbon, new-window, kill-pane-renderer, kill-dialog-renderer,
//   retry-pane, retry-dialog, front-pages, accept-page-dialogs, top-levels, quit
// Each command answers "sx-control: <command> ok|failed" on standard error.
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
    bool retryPane();
    bool retryDialog();
    // Prints the page in front of the pane and of each web dialog (loading, browser or failure
    // page) and the number of browser views alive.
    void reportFrontPages();
    // Accepts the message boxes of the pages' own alert, confirm and prompt.
    bool acceptPageDialogs();
    bool reportPaneBridgeKeys();
    // Prints the class names of the visible top-level windows.
    void reportTopLevels();

    SxHost& m_host;
    QPointer<QSocketNotifier> m_notifier;
    QByteArray m_buffer;
};
