// What a bridge of sx's shape costs a page by itself, without sx: one plain view re-navigating
// the same local page, with no script, with a script in the page's own world, with one in an
// isolated world, with a synchronous prompt at document creation, and with an isolated-world
// script that prompts beside a main-world one (the shape of sx's keeper and page side). The
// floor under sx's re-navigating pane.
//
//   xvfb-run -a bench_document_scripts [benchmark options]

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

enum Scripts
{
    None,
    MainWorld,
    IsolatedWorld,
    Prompt,
    KeeperAndPageSide
};

// Answers every prompt at once, as a host that only opens the document would.
class AnsweringPage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString* result) override
    {
        *result = QStringLiteral("{}");
        return true;
    }
};

QWebEngineScript documentScript(const QString& source, QWebEngineScript::ScriptWorldId world)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("bench-%1").arg(int(world)));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    return script;
}

void addScripts(QWebEnginePage& page, Scripts scripts)
{
    const QString pageSide = QStringLiteral("window.Extension = {test: function () {}};");
    const QString listener = QStringLiteral("window.addEventListener('x', function () {});");
    const QString prompting = QStringLiteral("JSON.parse(prompt('key', '[0]'));");
    switch (scripts) {
    case None:
        break;
    case MainWorld:
        page.scripts().insert(documentScript(pageSide, QWebEngineScript::MainWorld));
        break;
    case IsolatedWorld:
        page.scripts().insert(documentScript(listener, QWebEngineScript::ApplicationWorld));
        break;
    case Prompt:
        page.scripts().insert(documentScript(prompting + pageSide, QWebEngineScript::MainWorld));
        break;
    case KeeperAndPageSide:
        page.scripts().insert(
            documentScript(prompting + listener, QWebEngineScript::ApplicationWorld));
        page.scripts().insert(documentScript(pageSide, QWebEngineScript::MainWorld));
        break;
    }
}

bool loadAndWait(QWebEnginePage& page, const QUrl& url)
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
    const auto scripts = Scripts(state.range(0));
    QWebEngineView view;
    auto* page = new AnsweringPage(&view);
    addScripts(*page, scripts);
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
    ->DenseRange(None, KeeperAndPageSide)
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
