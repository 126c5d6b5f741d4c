#include "SxStartupActions.h"

#include "SxHost.h"
#include "SxMainWindow.h"
#include "SxServices.h"
#include "js/SxBrowsersGroup.h"
#include "js/SxHostCall.h"

#include "host/taskpane/HostTaskPaneContainer.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
// How long a page may take to paint after its load finished, before the screenshot.
constexpr int kPaintDelayMs = 700;
// The screenshot is written even when the pane never finishes loading.
constexpr int kScreenshotDeadlineMs = 30000;
} // namespace

SxStartupActions::SxStartupActions(SxHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    const SxOptions& options = m_host.options();
    SxMainWindow* window = m_host.currentMainWindow();
    if (window && !options.openPaneUrl.isEmpty())
        openPane(*window);
    if (window && !options.openDialogUrl.isEmpty())
        openDialog(*window);
    if (!options.screenshotPath.isEmpty())
        awaitScreenshot();
    if (options.exitAfterSeconds >= 0)
        QTimer::singleShot(int(options.exitAfterSeconds * 1000), qApp, &QCoreApplication::quit);
}

void SxStartupActions::openPane(SxMainWindow& window)
{
    const SxOptions& options = m_host.options();
    const QString title = options.paneTitle.isEmpty() ? tr("Mini program") : options.paneTitle;
    callAsStartPage(window, QStringLiteral("showTaskPane"), {options.openPaneUrl, title});
}

void SxStartupActions::openDialog(SxMainWindow& window)
{
    callAsStartPage(window, QStringLiteral("showDialog"),
                    {m_host.options().openDialogUrl, tr("Dialog"), 640, 480, false});
}

void SxStartupActions::callAsStartPage(SxMainWindow& window, const QString& function,
                                       const QJsonArray& arguments)
{
    // As the start page would call it, without waiting for that page: both pages load side by
    // side.
    SxHostCall::call(m_host.services().jsCore, m_host.startGroup(),
                     window.startView()->page()->requestedUrl(), QStringLiteral("Extension"),
                     function, arguments);
}

void SxStartupActions::awaitScreenshot()
{
    m_screenshotPending = true;
    connect(&m_host, &SxHost::viewLoadFinished, this, &SxStartupActions::onViewLoadFinished);
    QTimer::singleShot(kScreenshotDeadlineMs, this, [this] {
        if (m_screenshotPending)
            qCWarning(lcSxHost) << "the page did not finish loading; screenshot anyway";
        scheduleScreenshot(0);
    });
}

void SxStartupActions::onViewLoadFinished(QWebEngineView* view, bool ok)
{
    if (!m_screenshotPending || !view)
        return;
    SxMainWindow* window = m_host.currentMainWindow();
    HostTaskPaneContainer* container = window ? window->taskPaneContainer() : nullptr;
    // With --open-pane the screenshot waits for the pane's page; otherwise for any page.
    const bool inPane = container && container->isAncestorOf(view);
    if (!m_host.options().openPaneUrl.isEmpty() && !inPane)
        return;
    qCInfo(lcSxHost) << "pane page finished loading, ok:" << ok;
    // A failed load first shows the loading page, then the failure page.
    scheduleScreenshot(ok ? kPaintDelayMs : 3 * kPaintDelayMs);
}

void SxStartupActions::scheduleScreenshot(int delayMs)
{
    if (!m_screenshotPending)
        return;
    m_screenshotPending = false;
    QTimer::singleShot(delayMs, this, &SxStartupActions::writeScreenshot);
}

void SxStartupActions::writeScreenshot()
{
    SxMainWindow* window = m_host.currentMainWindow();
    if (!window)
        return;
    // The window renders itself, then the dialogs over it do, in their places: the picture
    // does not depend on what else the X server shows.
    QPixmap pixmap = window->grab();
    QPainter painter(&pixmap);
    const QPoint origin = window->geometry().topLeft();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == window || !widget->isVisible() || widget->windowType() != Qt::Dialog)
            continue;
        painter.drawPixmap(widget->geometry().topLeft() - origin, widget->grab());
    }
    painter.end();
    const QString& path = m_host.options().screenshotPath;
    if (pixmap.save(path, "PNG"))
        qCInfo(lcSxHost).noquote() << "screenshot" << path;
    else
        qCWarning(lcSxHost).noquote() << "cannot write the screenshot" << path;
}
