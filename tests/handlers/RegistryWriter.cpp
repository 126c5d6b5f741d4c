// A second process at the plug-in settings store, for the tests that check the stored layout:
//
//   handlers_registry_writer FOLDER page GROUP KEY VALUE   writeRegInt as a page calls it; the
//                                                          exit code is the call's status
//   handlers_registry_writer FOLDER plain-write PATH VALUE plain QSettings::setValue(PATH, VALUE)
//   handlers_registry_writer FOLDER plain-read PATH        prints QSettings::value(PATH); exit
//                                                          code 3 when there is none
//
// Texts (GROUP, KEY, PATH) are given as the hex digits of their UTF-16 code units, so that
// every name, lone surrogates included, crosses the process boundary as it is.

#include "FakeHost.h"

#include "host/base/HostRegistry.h"
#include "host/base/HostServiceScope.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

namespace {

constexpr int usageError = 2;
constexpr int noValue = 3;

QString fromHex(const char* argument)
{
    const QByteArray bytes = QByteArray::fromHex(argument);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                              bytes.size() / 2);
}

int writeAsAPage(const QString& folder, const QString& group, const QString& key, int value)
{
    fakehost::FakeHost host;
    HostInstalledService<HostRegistry> registry(folder);
    const auto answer =
        host.page().call(QStringLiteral("writeRegInt"),
                         {fakehost::FakeHost::str(group), fakehost::FakeHost::str(key),
                          fakehost::FakeHost::num(value)});
    return answer.status;
}

int writePlainly(const QString& folder, const QString& path, int value)
{
    QSettings store(HostRegistry(folder).fileName(), QSettings::IniFormat);
    store.setValue(path, value);
    store.sync();
    return store.status() == QSettings::NoError ? 0 : 1;
}

int readPlainly(const QString& folder, const QString& path)
{
    const QSettings store(HostRegistry(folder).fileName(), QSettings::IniFormat);
    if (!store.contains(path))
        return noValue;
    std::printf("%s", store.value(path).toString().toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 4)
        return usageError;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray mode(argv[2]);
    if (mode == "page" && argc == 6)
        return writeAsAPage(folder, fromHex(argv[3]), fromHex(argv[4]),
                            QByteArray(argv[5]).toInt());
    if (mode == "plain-write" && argc == 5)
        return writePlainly(folder, fromHex(argv[3]), QByteArray(argv[4]).toInt());
    if (mode == "plain-read" && argc == 4)
        return readPlainly(folder, fromHex(argv[3]));
    return usageError;
}
