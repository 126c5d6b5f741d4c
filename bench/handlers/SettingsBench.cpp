// What a page's writeRegInt and readRegInt cost on the GUI thread: in a store with one key,
// and in the largest store pages can make (every bound reached with the longest names, all
// outside ASCII, so that each name is stored at its longest).

#include "FakeHost.h"

#include "functions/UtilityFunctions.h"
#include "host/base/HostRegistry.h"
#include "host/base/HostServiceScope.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using fakehost::FakeHost;

namespace {

// A name of settingsNameLimit units outside ASCII, told apart by its number.
QString longestName(QChar filler, int number)
{
    const QString tail = QString::number(number);
    return QString(tessel::settingsNameLimit - tail.size(), filler) + tail;
}

QString groupName(int number)
{
    return longestName(QChar(0x8bbe), number);
}

QString keyName(int number)
{
    return longestName(QChar(0x4e00), number);
}

class Store
{
public:
    explicit Store(bool full)
        : m_registry(m_folder.path())
    {
        QSettings store(m_registry.fileName(), QSettings::IniFormat);
        store.beginGroup(QStringLiteral("tessel"));
        const int groups =
            full ? tessel::settingsTesselKeyLimit / tessel::settingsGroupKeyLimit : 1;
        const int keys = full ? tessel::settingsGroupKeyLimit : 1;
        for (int group = 0; group < groups; ++group) {
            for (int key = 0; key < keys; ++key)
                store.setValue(groupName(group) + QLatin1Char('/') + keyName(key), key);
        }
    }

    qint64 fileSize() const { return QFileInfo(m_registry.fileName()).size(); }

private:
    QTemporaryDir m_folder;
    HostRegistry m_registry;
    HostServiceScope<HostRegistry> m_registryScope{&m_registry};
};

fakehost::CallResult writeRegInt(FakeHost& host, const QString& group, const QString& key,
                                 int value)
{
    return host.page().call(QStringLiteral("writeRegInt"),
                            {FakeHost::str(group), FakeHost::str(key), FakeHost::num(value)});
}

void overwrite(benchmark::State& state)
{
    FakeHost host;
    Store store(state.range(0) != 0);
    int value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(writeRegInt(host, groupName(0), keyName(0), ++value).status);
    state.counters["file_bytes"] = double(store.fileSize());
}
BENCHMARK(overwrite)->Arg(0)->Arg(1)->ArgName("full")->Unit(benchmark::kMillisecond);

// A new key in a full store: refused after the count.
void refusedNewKey(benchmark::State& state)
{
    FakeHost host;
    Store store(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(writeRegInt(host, groupName(99), keyName(0), 1).status);
}
BENCHMARK(refusedNewKey)->Unit(benchmark::kMillisecond);

void read(benchmark::State& state)
{
    FakeHost host;
    Store store(state.range(0) != 0);
    for (auto _ : state) {
        const auto answer = host.page().call(
            QStringLiteral("readRegInt"),
            {FakeHost::str(groupName(0)), FakeHost::str(keyName(0)), FakeHost::num(0)});
        benchmark::DoNotOptimize(answer.integer());
    }
}
BENCHMARK(read)->Arg(0)->Arg(1)->ArgName("full")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
