// sx's own start beside a bare Qt WebEngine program showing the same page: each measured from
// just before its process starts to the page's load (sx: the pane of --open-pane), rounds
// interleaved. Both processes are children of this one and share its X display.
//
//   xvfb-run -a bench_sx_start [benchmark options]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Starts `program` and answers the ms until its standard error has a line with `text`; -1 when
// it never came (or the process ended first). The process is ended afterwards.
double msUntilLine(const QString& program, const QStringList& arguments, const QString& text)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // waitForReadyRead() wakes for the read channel only: on standard output it would sleep
    // through the line and quantise every time to its 100 ms timeout.
    process.setReadChannel(QProcess::StandardError);
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double ms = -1;
    while (ms < 0 && clock.elapsed() < 30000) {
        if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
            break;
        seen += process.readAllStandardError();
        if (seen.contains(text.toUtf8()))
            ms = double(clock.nsecsElapsed()) / 1e6;
    }
    process.kill();
    process.waitForFinished(10000);
    if (ms < 0)
        std::fprintf(stderr, "bench: %s printed no \"%s\":\n%s\n", qPrintable(program),
                     qPrintable(text), seen.constData());
    return ms;
}

// Argument: whether sx keeps a spare view.
void Start(benchmark::State& state)
{
    const QString page = QUrl::fromLocalFile(QStringLiteral(BENCH_PANE_PAGE)).toString();
    double sxTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        QTemporaryDir settings;
        QStringList arguments{
            QStringLiteral("--settings-dir"), settings.path(),
            QStringLiteral("--usage-log"),    settings.filePath(QStringLiteral("usage.log")),
            QStringLiteral("--open-pane"),    page};
        if (state.range(0) == 0)
            arguments << QStringLiteral("--no-spare-view");
        const double sx = msUntilLine(QStringLiteral(SX_BINARY), arguments,
                                      QStringLiteral("load finished ") + page);
        const double bare =
            msUntilLine(QStringLiteral(BARE_BINARY), {page}, QStringLiteral("bare loaded"));
        if (sx < 0 || bare < 0) {
            state.SkipWithError("a process did not load its page");
            return;
        }
        sxTotal += sx;
        bareTotal += bare;
        state.SetIterationTime(sx / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["sx_ms"] = sxTotal / n;
    state.counters["bare_ms"] = bareTotal / n;
    state.counters["sx_start_over_bare"] = sxTotal / bareTotal;
}
BENCHMARK(Start)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
