// Loads the real module into a process with a chosen application name, drives its life cycle and
// prints what the host side saw, one "key=value" line each.
//
// module_probe NAME MODULE_PATH [quit-before-unload]

#include "host/base/HostApplication.h"
#include "host/base/HostRuntime.h"
#include "host/base/HostServiceScope.h"
#include "host/base/HostTranslators.h"
#include "host/base/TesselModule.h"
#include "host/ui/HostDrawHelper.h"
#include "platform/Com.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>

namespace {

// Flushed line by line, because output to a pipe is otherwise held back and would be lost if a
// later step crashed. A value must not contain a line break, as the reader splits on them.
void say(const QString& key, const QString& value)
{
    std::printf("%s=%s\n", qPrintable(key), qPrintable(value));
    std::fflush(stdout);
}

// Prints each call instead of loading anything; an install with two files reads `directory|a,b`.
class RecordingTranslators final : public HostTranslators
{
public:
    void installTranslations(const QString& directory, const QStringList& files) override
    {
        say(QStringLiteral("install"), directory + QLatin1Char('|') + files.join(QLatin1Char(',')));
    }
    void uninstallTranslations(const QString& directory) override
    {
        say(QStringLiteral("uninstall"), directory);
    }
};

// Hands out a pointer to its own member, so it has to outlive the module's use of it.
class ProbeApplication final : public HostApplication
{
public:
    HostTranslators* translators() override { return &registry; }
    RecordingTranslators registry;
};

class RecordingRuntime final : public HostRuntime
{
public:
    BOOL moduleEntryHook(HINSTANCE, DWORD reason, LPVOID) override
    {
        say(QStringLiteral("hook"), QString::number(reason));
        return TRUE;
    }
};

// Compares class names through the meta-object, so the probe needs no symbol of the module. Only
// direct children of the application are counted.
int instanceCount()
{
    int count = 0;
    const QObjectList children = QCoreApplication::instance()->children();
    for (const QObject* child : children) {
        if (qstrcmp(child->metaObject()->className(), "tessel::TesselInstance") == 0)
            ++count;
    }
    return count;
}

// The COM depth is kept per thread, so this has to run on the thread that loads and unloads the
// module. The icon path lies in Qt's resource system, not on disk.
void reportState(const QString& when)
{
    say(when + QStringLiteral(".instances"), QString::number(instanceCount()));
    say(when + QStringLiteral(".subthemes"),
        HostDrawHelper::subThemeNames().join(QLatin1Char(',')));
    say(when + QStringLiteral(".com"), QString::number(platform::comInitDepth()));
    say(when + QStringLiteral(".icons"),
        QFile::exists(QStringLiteral(":/icons_svg/24x24/Tessel/widget/loading_dark.svg"))
            ? QStringLiteral("yes")
            : QStringLiteral("no"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    QCoreApplication application(argc, argv);
    // Set before the module is loaded, because the module decides by this name whether to create
    // its instance.
    QCoreApplication::setApplicationName(QString::fromUtf8(argv[1]));
    const bool quitFirst = argc > 3 && qstrcmp(argv[3], "quit-before-unload") == 0;

    RecordingRuntime runtime;
    ProbeApplication host;
    // Both services are in place before dlopen and, being locals, go only after dlclose, so the
    // module can reach them during load and unload.
    const HostServiceScope<HostRuntime> runtimeScope{&runtime};
    const HostServiceScope<HostApplication> applicationScope{&host};

    // RTLD_NOW resolves the module's undefined functions here, so a missing one fails the load
    // with an error line and not a later call.
    void* module = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        say(QStringLiteral("error"), QString::fromLocal8Bit(dlerror()));
        return 3;
    }
    namespace entry = tessel::module;
    auto accept = reinterpret_cast<entry::AcceptHostMessageFunction>(
        dlsym(module, entry::kAcceptHostMessageSymbol));
    // Prints -1 when the symbol is not exported.
    say(QStringLiteral("accept"), QString::number(accept ? accept() : -1));
    // Every entry point the host header names, as the module exports it.
    for (const char* symbol : {entry::kAcceptHostMessageSymbol, entry::kGetExtensionJsApiObjSymbol,
                               entry::kManagerInstanceSymbol, entry::kAttachExtensionSymbol}) {
        // Demangling leaves a status other than 0 for a plain C name, and then the symbol itself
        // is printed. The readable text is allocated with malloc, hence the free below, which
        // accepts null.
        int status = -1;
        char* readable = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
        say(QStringLiteral("entry"),
            QStringLiteral("%1 %2")
                .arg(dlsym(module, symbol) ? QStringLiteral("found") : QStringLiteral("missing"))
                .arg(QString::fromLatin1(status == 0 ? readable : symbol)));
        std::free(readable);
    }
    reportState(QStringLiteral("loaded"));

    if (quitFirst) {
        // The timer fires once exec has started the event loop; a quit called before that would
        // have no effect.
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
        application.exec();
        say(QStringLiteral("quit"), QStringLiteral("done"));
        say(QStringLiteral("accept"), QString::number(accept ? accept() : -1));
    }
    // The accept pointer leads into the module and must not be called after this.
    dlclose(module);
    reportState(QStringLiteral("unloaded"));
    return 0;
}
