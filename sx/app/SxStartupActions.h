#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

class QWebEngineView;
class SxHost;
class SxMainWindow;

// What the command line asks sx to do once it has started: open a pane (--open-pane,
// --pane-title) or a dialog (--open-dialog) as the start page would, write a screenshot once the
// page has painted (--screenshot), and quit after a while (--exit-after).
class SxStartupActions final : public QObject
{
    Q_OBJECT

public:
    // `host` has started and outlives the actions.
    explicit SxStartupActions(SxHost& host, QObject* parent = nullptr);

private:
    void openPane(SxMainWindow& window);
    void openDialog(SxMainWindow& window);
    void callAsStartPage(SxMainWindow& window, const QString& function,
                         const QJsonArray& arguments);
    void awaitScreenshot();
    void onViewLoadFinished(QWebEngineView* view, bool ok);
    void scheduleScreenshot(int delayMs);
    void writeScreenshot();

    SxHost& m_host;
    bool m_screenshotPending = false;
};
