// A page's call of Extension.test() in real Chromium, timed in the page over many calls and
// interleaved with the raw transport (a fixed answer in C++, no dispatch), a Qt WebChannel call
// of a C++ method answering a text, and isVip (a callback delivered during the call). Then the
// time from showTaskPane to the pane's load beside a bare view loading the same page and one
// carrying the bridge's shape (BridgeShapePage), and what a user waits for: the first pane of a
// new main window and a dialog, each beside a cold bare view made in the same round.
//
//   xvfb-run -a bench_sx_roundtrip [benchmark options]

#include "BenchChannelObject.h"
#include "BenchPage.h"
#include "BridgeShapePage.h"

#include "SxHost.h"
#include "SxMainWindow.h"
#include "SxServices.h"
#include "browser/SxBrowserBackend.h"
#include "browser/SxSceneGraph.h"
#include "js/SxBrowsersGroup.h"
#include "js/SxJsCore.h"
#include "js/SxJsonText.h"

#include "host/taskpane/HostTaskPaneContainer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// QT_LOGGING_RULES=bench.trace.debug=true with a time in QT_MESSAGE_PATTERN marks each round's
// steps among sx's own trace lines.
Q_LOGGING_CATEGORY(lcBenchTrace, "bench.trace", QtWarningMsg)
// Every paint event besides: which widgets a window update repainted.
Q_LOGGING_CATEGORY(lcBenchPaints, "bench.paints", QtWarningMsg)

// Under bench.trace: every event the GUI thread took 3 ms or more to handle, and what for.
class TracingApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!lcBenchTrace().isDebugEnabled())
            return QApplication::notify(receiver, event);
        const int type = event->type();
        // Named before: the event may delete its receiver (a DeferredDelete).
        const char* className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 us = timer.nsecsElapsed() / 1000;
        if (us >= 3000 || (type == QEvent::Paint && lcBenchPaints().isDebugEnabled()))
            qCDebug(lcBenchTrace).nospace() << "event " << type << " to " << className << " "
                                            << name << " took " << us / 1000.0 << " ms";
        return handled;
    }
};

struct Bench
{
    SxHost* host = nullptr;
    QWebEngineView* view = nullptr;
    BenchPage* page = nullptr;
    BenchChannelObject* channelObject = nullptr;
    QWebEngineView* bareView = nullptr;
    // A bare view carrying the bridge's two document-creation scripts and nothing behind them.
    QWebEngineView* bridgedView = nullptr;
};
Bench bench;

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Runs one batch in the page and answers its total in milliseconds.
double runBatch(const QString& kind, int calls)
{
    double total = -1;
    const QMetaObject::Connection connection =
        QObject::connect(bench.channelObject, &BenchChannelObject::batchDone,
                         [&](const QString& doneKind, double milliseconds) {
                             if (doneKind == kind)
                                 total = milliseconds;
                         });
    bench.page->runJavaScript(QStringLiteral("benchRun('%1', %2)").arg(kind).arg(calls));
    waitUntil([&] { return total >= 0; });
    QObject::disconnect(connection);
    return total;
}

void RoundTrip(benchmark::State& state)
{
    const int calls = int(state.range(0));
    std::map<QString, double> totals;
    const QStringList kinds{QStringLiteral("test"), QStringLiteral("raw"),
                            QStringLiteral("webchannel"), QStringLiteral("isVip")};
    int rotation = 0;
    for (auto _ : state) {
        std::map<QString, double> batch;
        // Each iteration starts with another kind, so no kind always follows the same one.
        for (int i = 0; i < kinds.size(); ++i) {
            const QString& kind = kinds[(i + rotation) % kinds.size()];
            batch[kind] = runBatch(kind, calls);
            totals[kind] += batch[kind];
        }
        ++rotation;
        state.SetIterationTime(batch[QStringLiteral("test")] / 1000.0 / calls);
    }
    const double iterations = double(state.iterations());
    auto perCallUs = [&](const char* kind) {
        return totals[QString::fromLatin1(kind)] * 1000.0 / calls / iterations;
    };
    state.counters["test_us"] = perCallUs("test");
    state.counters["raw_us"] = perCallUs("raw");
    state.counters["webchannel_us"] = perCallUs("webchannel");
    state.counters["isVip_us"] = perCallUs("isVip");
    state.counters["test_over_raw"] = perCallUs("test") / perCallUs("raw");
    state.counters["test_over_webchannel"] = perCallUs("test") / perCallUs("webchannel");
}
BENCHMARK(RoundTrip)->Arg(500)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The C++ side of one test() call alone: parsing the request, dispatch through the extension
// object, the answer text; no browser involved.
void AnswerRequestInCpp(benchmark::State& state)
{
    const int testId = 0; // the function table's first entry
    const QString request = QStringLiteral("[1,0,%1,[]]").arg(testId);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.page->answerRequest(request));
}
BENCHMARK(AnswerRequestInCpp);

// Resident memory of a process in MiB, from /proc; 0 when unknown.
double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

QWebEngineView* paneView()
{
    SxMainWindow* window = bench.host->currentMainWindow();
    HostTaskPaneContainer* container = window ? window->taskPaneContainer() : nullptr;
    if (!container)
        return nullptr;
    const QList<QWebEngineView*> views = container->findChildren<QWebEngineView*>();
    return views.isEmpty() ? nullptr : views.first();
}

// Milliseconds from load() to a view's load-finished.
double renavigate(QWebEngineView* view, const QUrl& url)
{
    bool loaded = false;
    const QMetaObject::Connection connection =
        QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    QElapsedTimer clock;
    clock.start();
    view->load(url);
    waitUntil([&] { return loaded; });
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    return ms;
}

void PaneLoad(benchmark::State& state)
{
    const QString base = QUrl::fromLocalFile(QStringLiteral(BENCH_PANE_PAGE)).toString();
    double paneTotal = 0;
    double bareTotal = 0;
    double bridgedTotal = 0;
    int round = 0;
    for (auto _ : state) {
        const QString url = base + QStringLiteral("?round=%1").arg(++round);
        bool paneLoaded = false;
        const QMetaObject::Connection connection = QObject::connect(
            bench.host, &SxHost::viewLoadFinished, [&](QWebEngineView* view, bool ok) {
                if (ok && view && view == paneView() && view->url().toString() == url)
                    paneLoaded = true;
            });
        QElapsedTimer pane;
        pane.start();
        qCDebug(lcBenchTrace) << "pane load" << round << "showTaskPane";
        bench.page->runJavaScript(QStringLiteral("Extension.showTaskPane(%1, 'Bench')")
                                      .arg(SxJsonText::scriptLiteral(url)));
        waitUntil([&] { return paneLoaded; });
        const double paneMs = double(pane.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);

        qCDebug(lcBenchTrace) << "pane load" << round << "bare";
        const double bareMs = renavigate(bench.bareView, QUrl(url + QStringLiteral("&bare")));
        qCDebug(lcBenchTrace) << "pane load" << round << "bridged";
        bridgedTotal += renavigate(bench.bridgedView, QUrl(url + QStringLiteral("&bridged")));
        paneTotal += paneMs;
        bareTotal += bareMs;
        state.SetIterationTime(paneMs / 1000.0);
    }
    state.counters["pane_ms"] = paneTotal / double(state.iterations());
    state.counters["bare_ms"] = bareTotal / double(state.iterations());
    state.counters["pane_over_bare"] = paneTotal / bareTotal;
    state.counters["renavigate_over_bare"] = paneTotal / bareTotal;
    // What sx and the add-in add to a page over the bridge's own shape.
    state.counters["bridged_ms"] = bridgedTotal / double(state.iterations());
    state.counters["renavigate_over_bridged"] = paneTotal / bridgedTotal;
    // The renderer of the pane's page beside the bare view's renderer of the same page, and the
    // whole sx process (browser side, with the start page, the bench page and the add-in).
    const qint64 paneRenderer = paneView() ? paneView()->page()->renderProcessPid() : 0;
    const qint64 bareRenderer = bench.bareView->page()->renderProcessPid();
    state.counters["pane_renderer_MiB"] = residentMiB(paneRenderer);
    state.counters["bare_renderer_MiB"] = residentMiB(bareRenderer);
    state.counters["separate_renderers"] = paneRenderer != bareRenderer ? 1 : 0;
    state.counters["sx_MiB"] = residentMiB(QCoreApplication::applicationPid());
}
BENCHMARK(PaneLoad)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// When a view's page finished loading and when it reported its first frame with content (the
// page's title turns "painted" in its second animation frame), in ms from `clock`'s start.
struct Ready
{
    double loadedMs = -1;
    double paintedMs = -1;
    bool done() const { return loadedMs >= 0 && paintedMs >= 0; }
};

// Polls after each batch of events, so both sides are seen at the same granularity.
bool waitUntilReady(const QElapsedTimer& clock, Ready& ready, const std::function<bool()>& loaded,
                    const std::function<QWebEngineView*()>& view)
{
    return waitUntil([&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (ready.loadedMs < 0 && loaded())
            ready.loadedMs = now;
        QWebEngineView* shown = view();
        if (ready.paintedMs < 0 && shown && shown->title() == QLatin1String("painted"))
            ready.paintedMs = now;
        return ready.done();
    });
}

// A cold bare view in `parent` (or a window of its own) loading `url`, from its creation.
Ready bareColdView(QWidget* parent, const QString& url, const QSize& size)
{
    QElapsedTimer clock;
    clock.start();
    qCDebug(lcBenchTrace) << "bare view";
    auto* view = new QWebEngineView(parent);
    bool loaded = false;
    QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    QObject::connect(view, &QWebEngineView::loadStarted,
                     [] { qCDebug(lcBenchTrace) << "bare load started"; });
    view->resize(size);
    view->show();
    view->load(QUrl(url));
    Ready ready;
    waitUntilReady(
        clock, ready, [&] { return loaded; }, [&] { return view; });
    qCDebug(lcBenchTrace) << "bare loaded" << ready.loadedMs << "painted" << ready.paintedMs;
    delete view;
    return ready;
}

// The bench runs outside QApplication::exec(), where a deleteLater() from outside any event is
// never carried out: a closed main window or dialog (and the pages they retire) would stay,
// about 40 MiB each. sx's own event loop deletes them; so does this, between the rounds.
void deleteWhatWasClosed()
{
    // Deleting a window retires its pages, which asks for more deferred deletes.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Web views alive in the process: the same after each round, or something closed stayed.
int liveViews()
{
    const QWidgetList widgets = QApplication::allWidgets();
    return int(std::count_if(widgets.cbegin(), widgets.cend(), [](const QWidget* widget) {
        return qobject_cast<const QWebEngineView*>(widget) != nullptr;
    }));
}

QWebEngineView* paneViewOf(SxMainWindow* window)
{
    HostTaskPaneContainer* container = window ? window->taskPaneContainer() : nullptr;
    const QList<QWebEngineView*> views =
        container ? container->findChildren<QWebEngineView*>() : QList<QWebEngineView*>();
    return views.isEmpty() ? nullptr : views.first();
}

// Lets a new window's own start (and anything the host prepares behind it) settle, untimed.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    waitUntil([&] { return timer.elapsed() >= ms; });
}

struct Ratios
{
    double side = 0;
    double bare = 0;
    double sidePainted = 0;
    double barePainted = 0;
    void add(const Ready& sideReady, const Ready& bareReady)
    {
        side += sideReady.loadedMs;
        bare += bareReady.loadedMs;
        sidePainted += sideReady.paintedMs;
        barePainted += bareReady.paintedMs;
    }
    // `<side>_ms`, `bare_ms`, `<side>_painted_ms`, `bare_painted_ms` per round, and the two
    // ratios under their names.
    void report(benchmark::State& state, const std::string& sideName, const char* loadRatio,
                const char* paintRatio) const
    {
        const double n = double(state.iterations());
        state.counters[sideName + "_ms"] = side / n;
        state.counters["bare_ms"] = bare / n;
        state.counters[sideName + "_painted_ms"] = sidePainted / n;
        state.counters["bare_painted_ms"] = barePainted / n;
        state.counters[loadRatio] = side / bare;
        state.counters[paintRatio] = sidePainted / barePainted;
    }
};

// showTaskPane in a new main window to the pane's load and first frame, beside a cold bare view
// made in a window that is already shown. Argument: whether windows keep a spare view.
void FirstPane(benchmark::State& state)
{
    SxBrowserBackend* backend = &bench.host->services().browserBackend;
    backend->setSparesEnabled(state.range(0) != 0);
    const QString base = QUrl::fromLocalFile(QStringLiteral(BENCH_READY_PAGE)).toString();
    QWidget holder;
    holder.resize(400, 700);
    holder.show();
    Ratios totals;
    int round = 0;
    for (auto _ : state) {
        const QString url = base + QStringLiteral("?pane=%1").arg(++round);
        SxMainWindow* window = bench.host->openMainWindow();
        settle(800);
        bool loaded = false;
        const QMetaObject::Connection connection = QObject::connect(
            bench.host, &SxHost::viewLoadFinished, [&](QWebEngineView* view, bool ok) {
                if (ok && view && view == paneViewOf(window) && view->url().toString() == url)
                    loaded = true;
            });
        QElapsedTimer clock;
        clock.start();
        qCDebug(lcBenchTrace) << "first pane" << round << "showTaskPane";
        bench.page->runJavaScript(QStringLiteral("Extension.showTaskPane(%1, 'Bench')")
                                      .arg(SxJsonText::scriptLiteral(url)));
        Ready pane;
        waitUntilReady(
            clock, pane, [&] { return loaded; }, [&] { return paneViewOf(window); });
        qCDebug(lcBenchTrace) << "first pane" << round << "loaded" << pane.loadedMs << "painted"
                              << pane.paintedMs;
        QObject::disconnect(connection);
        const QSize paneSize = paneViewOf(window) ? paneViewOf(window)->size() : QSize(300, 600);
        window->close();
        settle(200);
        deleteWhatWasClosed();

        const Ready bare = bareColdView(&holder, url + QStringLiteral("&bare"), paneSize);
        totals.add(pane, bare);
        state.SetIterationTime(pane.loadedMs / 1000.0);
    }
    totals.report(state, "pane", "first_pane_over_bare", "first_paint_over_bare");
    state.counters["sx_MiB"] = residentMiB(QCoreApplication::applicationPid());
    state.counters["views_alive"] = liveViews();
    // The later benchmarks measure sx as it starts: with spares.
    backend->setSparesEnabled(true);
}
BENCHMARK(FirstPane)->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// showDialog to the dialog's load and first frame, beside a cold bare view in a window of its
// own (a dialog is a top-level window). Argument: whether the dialog may take the spare view of
// the window it opens over.
void Dialog(benchmark::State& state)
{
    SxBrowserBackend* backend = &bench.host->services().browserBackend;
    backend->setSparesEnabled(state.range(0) != 0);
    backend->keepSpareFor(bench.host->currentMainWindow());
    const QString base = QUrl::fromLocalFile(QStringLiteral(BENCH_READY_PAGE)).toString();
    Ratios totals;
    int round = 0;
    for (auto _ : state) {
        const QString url = base + QStringLiteral("?dialog=%1").arg(++round);
        settle(300);
        QPointer<QWebEngineView> dialogView;
        const QMetaObject::Connection connection = QObject::connect(
            bench.host, &SxHost::viewLoadFinished, [&](QWebEngineView* view, bool ok) {
                if (ok && view && view->url().toString() == url)
                    dialogView = view;
            });
        QElapsedTimer clock;
        clock.start();
        bench.page->runJavaScript(
            QStringLiteral("Extension.showDialog(%1, 'Bench', 400, 300, false)")
                .arg(SxJsonText::scriptLiteral(url)));
        Ready dialog;
        waitUntilReady(
            clock, dialog, [&] { return !dialogView.isNull(); },
            [&]() -> QWebEngineView* {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    for (QWebEngineView* view : widget->findChildren<QWebEngineView*>()) {
                        if (view->url().toString() == url)
                            return view;
                    }
                }
                return nullptr;
            });
        QObject::disconnect(connection);
        if (dialogView)
            dialogView->window()->close();
        // The main window's new spare, made 250 ms after the dialog's load, starts its renderer
        // before the bare side runs, not beside it.
        settle(700);
        deleteWhatWasClosed();

        const Ready bare = bareColdView(nullptr, url + QStringLiteral("&bare"), QSize(400, 300));
        totals.add(dialog, bare);
        state.SetIterationTime(dialog.loadedMs / 1000.0);
    }
    totals.report(state, "dialog", "dialog_over_bare", "dialog_paint_over_bare");
    state.counters["views_alive"] = liveViews();
    backend->setSparesEnabled(true);
}
BENCHMARK(Dialog)->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

QString webChannelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // As sx draws its views, so do the bare views beside them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    SxSceneGraph::choose(arguments);
    TracingApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sx"));
    benchmark::Initialize(&argc, argv);

    QTemporaryDir settings;
    SxOptions options;
    options.settingsDir = settings.path();
    options.usageLogPath = settings.filePath(QStringLiteral("usage.log"));
    SxHost host(options, SxProfile::demo());
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        return 1;
    }
    bench.host = &host;

    auto* view = new QWebEngineView;
    auto* page = new BenchPage(&host.services().jsCore, host.startGroup());
    QWebChannel channel;
    BenchChannelObject channelObject;
    channel.registerObject(QStringLiteral("bench"), &channelObject);
    page->setWebChannel(&channel);
    QWebEngineScript script;
    script.setSourceCode(webChannelScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    page->scripts().insert(script);
    view->setPage(page);
    view->resize(400, 300);
    view->show();
    auto* bareView = new QWebEngineView;
    bareView->resize(400, 600);
    bareView->show();
    bench.view = view;
    bench.page = page;
    bench.channelObject = &channelObject;
    bench.bareView = bareView;
    auto* bridgedView = new QWebEngineView;
    bridgedView->setPage(new BridgeShapePage(BridgeShapePage::KeeperAndPageSide, bridgedView));
    bridgedView->resize(400, 600);
    bridgedView->show();
    bench.bridgedView = bridgedView;

    page->load(QUrl(QStringLiteral("qrc:/bench/roundtrip.html")));
    if (!waitUntil([&] { return page->title() == QLatin1String("ready"); })) {
        std::fprintf(stderr, "bench: the page did not get ready\n");
        return 1;
    }
    // A first pane load outside the measurement creates the pane and its view.
    page->runJavaScript(QStringLiteral("Extension.showTaskPane(%1, 'Bench')")
                            .arg(SxJsonText::scriptLiteral(
                                QUrl::fromLocalFile(QStringLiteral(BENCH_PANE_PAGE)).toString())));
    waitUntil([] { return paneView() != nullptr; });
    for (QWebEngineView* bare : {bareView, bridgedView})
        renavigate(bare, QUrl::fromLocalFile(QStringLiteral(BENCH_PANE_PAGE)));

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Views and pages go before the host takes the services and the module down.
    delete bridgedView;
    delete bareView;
    delete view;
    page->setWebChannel(nullptr);
    page->retire();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host.stop();
    return 0;
}
