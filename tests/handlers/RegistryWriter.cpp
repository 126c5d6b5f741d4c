// Writes one integer setting the way a page does, in a process of its own:
// handlers_registry_writer FOLDER GROUP KEY VALUE. The exit code is the call's status.

#include "FakeHost.h"

#include "host/HostRegistry.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 5)
        return 2;
    fakehost::FakeHost host;
    HostRegistry registry(QString::fromLocal8Bit(argv[1]));
    HostRegistry::install(&registry);
    const auto answer = host.page().call(QStringLiteral("writeRegInt"),
                                         {fakehost::FakeHost::str(QString::fromLocal8Bit(argv[2])),
                                          fakehost::FakeHost::str(QString::fromLocal8Bit(argv[3])),
                                          fakehost::FakeHost::num(QByteArray(argv[4]).toInt())});
    HostRegistry::install(nullptr);
    return answer.status;
}
