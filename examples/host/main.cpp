// A minimal host: installs the services the module needs, loads the installed module, checks
// AcceptHostMessage(), attaches "Extension" to a browsers group, creates the object as a JS core
// would and shows the example's own page in a QWebEngineView. The page reaches the object over
// QWebChannel (ExampleBridge), calls test() and a setting round trip, and shows the answers; the
// host prints what the page shows.
//
//   example_host [MODULE_PATH]

#include "ExampleBridge.h"
#include "ExampleJsCore.h"
#include "ExamplePage.h"

#include <host/base/HostApplication.h>
#include <host/base/HostRegistry.h>
#include <host/base/HostRuntime.h>
#include <host/base/HostServiceScope.h>
#include <host/base/TesselModule.h>
#include <host/js/HostJsExtensionObject.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineView>

#include <cstdio>
#include <dlfcn.h>

namespace entry = tessel::module;

namespace {

void say(const char* key, const QString& value)
{
    std::printf("%s=%s\n", key, qPrintable(value));
    std::fflush(stdout);
}

bool attachExtension(void* module, HostBrowsersGroup* group)
{
    auto instance = reinterpret_cast<entry::ManagerInstanceFunction>(
        dlsym(module, entry::kManagerInstanceSymbol));
    auto attach = reinterpret_cast<entry::AttachExtensionFunction>(
        dlsym(module, entry::kAttachExtensionSymbol));
    if (!instance || !attach)
        return false;
    attach(instance(), group);
    return true;
}

// What a JS core does when a page context that should see the extension is created.
HostJsExtensionObject* createExtension(HostExtensionFactory factory)
{
    HostJsExtensionObject* object = nullptr;
    if (!factory || FAILED(factory(&object, nullptr)))
        return nullptr;
    return object;
}

std::map<QString, HostJsFunctionEntry> boundFunctions(HostJsExtensionObject* object)
{
    const HostJsDefineSource source{ExamplePage::startUrl()};
    FunctionCollector collector;
    object->define(&source, &collector);
    return collector.functions;
}

// The page marks what it shows with data-seen and sets its title when it is done.
const char kSeenScript[] =
    "Array.from(document.querySelectorAll('[data-seen]'), e => e.id + '=' + e.textContent)";

// Shows the page with the extension and prints what it saw; the exit status says whether the
// page finished.
int showPage(QApplication& application, HostJsExtensionObject* object)
{
    QWebEngineView view;
    auto* page = new ExamplePage(&view);
    view.setPage(page);

    auto* bridge = new ExampleBridge(object, boundFunctions(object), page);
    say("functions", QString::number(bridge->functions().size()));
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("bridge"), bridge);
    page->setWebChannel(channel);
    QObject::connect(page, &QWebEnginePage::loadStarted, bridge, &ExampleBridge::beginPageContext);

    QObject::connect(page, &QWebEnginePage::titleChanged, [&](const QString& title) {
        if (title != QLatin1String("done") && !title.startsWith(QLatin1String("failed")))
            return;
        page->runJavaScript(QString::fromLatin1(kSeenScript), [&, title](const QVariant& seen) {
            for (const QString& line : seen.toStringList())
                std::printf("%s\n", qPrintable(line));
            say("page", title);
            application.exit(title == QLatin1String("done") ? 0 : 1);
        });
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) {
        if (!ok) {
            say("page", QStringLiteral("not loaded"));
            application.exit(1);
        }
    });

    view.load(ExamplePage::startUrl());
    view.resize(480, 200);
    view.show();
    // A page that never finishes still ends the run.
    QTimer::singleShot(60000, &application, [&] { application.exit(2); });
    return application.exec(); // emits aboutToQuit, which the module handles
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The module creates its instance only in the host it was made for.
    QApplication::setApplicationName(QStringLiteral("sx"));
    const QString modulePath =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(EXAMPLE_MODULE_PATH);

    // The settings pages write go to a scratch store, so runs leave nothing behind.
    QTemporaryDir settingsFolder;
    HostRuntime runtime;
    HostServiceScope<HostRuntime> runtimeScope{&runtime};
    HostApplication host;
    HostServiceScope<HostApplication> hostScope{&host};
    HostRegistry registry{settingsFolder.path()};
    HostServiceScope<HostRegistry> registryScope{&registry};
    ExampleJsCore core;
    HostServiceScope<HostJsCore> coreScope{&core};
    ExampleExtensionApiMgr extensions;
    HostServiceScope<HostExtensionApiMgr> extensionsScope{&extensions};

    void* module = dlopen(QFile::encodeName(modulePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        say("error", QString::fromLocal8Bit(dlerror()));
        return 1;
    }
    auto accept = reinterpret_cast<entry::AcceptHostMessageFunction>(
        dlsym(module, entry::kAcceptHostMessageSymbol));
    const int accepted = accept ? accept() : -1;
    say("accept", QString::number(accepted));

    ExampleBrowsersGroup group;
    HostJsExtensionObject* object = nullptr;
    if (accepted == entry::kAcceptedHostMessage && attachExtension(module, &group))
        object = createExtension(extensions.factoryFor(QStringLiteral("Extension"), &group));
    say("extension", object ? QStringLiteral("created") : QStringLiteral("missing"));

    int status = 1;
    if (object) {
        status = showPage(application, object); // the page and its bridge are gone on return
        object->Release();
    }
    dlclose(module);
    return status;
}
