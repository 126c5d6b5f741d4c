// What a bridge of sx's shape costs a page by itself, without sx: one plain view re-navigating
// the same local page, with no script, with a script in the page's own world, with one in an
// isolated world, with a synchronous prompt at document creation, and with an isolated-world
// script that prompts at creation and for each call of a main-world one (the shape of sx's
// keeper and page side; the page makes one call). The floor under sx's re-navigating pane.
//
//   xvfb-run -a bench_document_scripts [benchmark options]

#include "BridgeShapePage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

namespace {

bool loadAndWait(BridgeShapePage& page, const QUrl& url)
{
    bool finished = false;
    bool ok = false;
    const QMetaObject::Connection connection =
        QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool loaded) {
            finished = true;
            ok = loaded;
        });
    page.load(url);
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(connection);
    return ok;
}

// Argument: the scripts. Each round loads the page again in the same view, to loadFinished.
void Renavigate(benchmark::State& state)
{
    QWebEngineView view;
    auto* page = new BridgeShapePage(BridgeShapePage::Scripts(state.range(0)), &view);
    view.setPage(page);
    view.resize(320, 640);
    view.show();
    const QString base = QUrl::fromLocalFile(QStringLiteral(BENCH_PANE_PAGE)).toString();
    if (!loadAndWait(*page, QUrl(base))) {
        state.SkipWithError("the page did not load");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!loadAndWait(*page, QUrl(base + QStringLiteral("?round=%1").arg(++round)))) {
            state.SkipWithError("the page did not load");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(Renavigate)
    ->ArgName("scripts")
    ->DenseRange(BridgeShapePage::None, BridgeShapePage::KeeperAndPageSide)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
