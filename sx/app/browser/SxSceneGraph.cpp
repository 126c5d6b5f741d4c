/*
 * Switches Qt Quick to its software renderer when Chromium's GPU use is turned off by argument or
 * environment.
 */
#include "SxSceneGraph.h"

#include "SxBrowserView.h"

#include <QProcessEnvironment>
#include <QQuickWindow>

namespace {

bool disablesGpu(const QStringList& words)
{
    // Matches the whole word, so a longer flag such as --disable-gpu-compositing does not count.
    return words.contains(QStringLiteral("--disable-gpu"));
}

} // namespace

// An empty result means Qt's default stays.
QString SxSceneGraph::backendFor(const QStringList& arguments,
                                 const QProcessEnvironment& environment)
{
    // Qt's own variables are the user's choice.
    if (environment.contains(QStringLiteral("QT_QUICK_BACKEND")) ||
        environment.contains(QStringLiteral("QMLSCENE_DEVICE")))
        return {};
    const QStringList flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"))
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (disablesGpu(flags) || disablesGpu(arguments))
        return QStringLiteral("software");
    return {};
}

void SxSceneGraph::choose(const QStringList& arguments)
{
    const QString backend = backendFor(arguments, QProcessEnvironment::systemEnvironment());
    if (backend.isEmpty())
        return;
    // Qt takes this setting only before the first QQuickWindow is constructed, so choose must run
    // before any web view is made.
    QQuickWindow::setSceneGraphBackend(backend);
    qCInfo(lcSxBrowser) << "web views drawn by Qt Quick's" << backend << "renderer";
}
