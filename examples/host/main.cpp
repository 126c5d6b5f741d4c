// A minimal host: installs the services the module needs, loads the installed module, checks
// AcceptHostMessage(), attaches "Extension" to a browsers group, creates the object as a JS core
// would and shows one page in a QWebEngineView that gets the answer of Extension.test().
//
//   example_host [MODULE_PATH]

#include "ExampleJsCore.h"

#include <host/base/HostApplication.h>
#include <host/base/HostRuntime.h>
#include <host/base/HostServiceScope.h>
#include <host/base/TesselModule.h>
#include <host/js/HostJsExtensionObject.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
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

QString callWithoutArguments(HostJsExtensionObject* object, HostJsCallContext* context,
                             std::int32_t id)
{
    HostJsArgList noArguments;
    HostJsValue result;
    QString text;
    object->invoke(context, id, &noArguments, &result, &text, nullptr);
    return text;
}

// The page's Extension carries the names the object bound and the native answer of test().
QString pageScript(const QStringList& names, const QString& answer)
{
    const QString namesJson = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
    const QString answerJson =
        QString::fromUtf8(QJsonDocument(QJsonArray{answer}).toJson(QJsonDocument::Compact));
    return QStringLiteral("window.Extension = {functions: %1, test: () => %2[0]};"
                          "document.getElementById('answer').textContent = Extension.test();"
                          "document.getElementById('answer').textContent")
        .arg(namesJson, answerJson);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The module creates its instance only in the host it was made for.
    QApplication::setApplicationName(QStringLiteral("sx"));
    const QString modulePath =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(EXAMPLE_MODULE_PATH);

    HostRuntime runtime;
    HostApplication host;
    ExampleJsCore core;
    ExampleExtensionApiMgr extensions;
    // Uninstalled in reverse order at the end of main, before the services go.
    HostServiceScope<HostRuntime> runtimeScope{&runtime};
    HostServiceScope<HostApplication> applicationScope{&host};
    HostServiceScope<HostJsCore> coreScope{&core};
    HostServiceScope<HostExtensionApiMgr> extensionsScope{&extensions};

    int status = 1;
    void* module = dlopen(QFile::encodeName(modulePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        say("error", QString::fromLocal8Bit(dlerror()));
    } else {
        auto accept = reinterpret_cast<entry::AcceptHostMessageFunction>(
            dlsym(module, entry::kAcceptHostMessageSymbol));
        const int accepted = accept ? accept() : -1;
        say("accept", QString::number(accepted));

        ExampleBrowsersGroup group;
        HostJsExtensionObject* object = nullptr;
        if (accepted == entry::kAcceptedHostMessage && attachExtension(module, &group))
            object = createExtension(extensions.factoryFor(QStringLiteral("Extension"), &group));
        say("extension", object ? QStringLiteral("created") : QStringLiteral("missing"));

        HostJsCallContext context{1, 1};
        QWebEngineView view;
        if (object) {
            HostJsDefineSource source{QUrl(QStringLiteral("about:blank"))};
            NameCollector bound;
            object->define(&source, &bound);
            QStringList names;
            for (const auto& [name, id] : bound.ids)
                names << name;
            say("functions", QString::number(names.size()));
            const auto test = bound.ids.find(QStringLiteral("test"));
            const QString answer = test == bound.ids.end()
                                       ? QString()
                                       : callWithoutArguments(object, &context, test->second);
            say("test", answer);

            QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
                if (!ok) {
                    say("page", QStringLiteral("not loaded"));
                    application.exit(1);
                    return;
                }
                view.page()->runJavaScript(pageScript(names, answer), [&](const QVariant& shown) {
                    say("page", shown.toString());
                    application.exit(!answer.isEmpty() && shown.toString() == answer ? 0 : 1);
                });
            });
            view.setHtml(QStringLiteral("<html><body><p>Extension.test() answers "
                                        "<span id='answer'></span></p></body></html>"));
            view.resize(400, 200);
            view.show();
            // A page that never loads still ends the run.
            QTimer::singleShot(60000, &application, [&] { application.exit(2); });
            status = application.exec(); // emits aboutToQuit, which the module handles
            HostJsCore::notifyContextReleased(context);
            object->Release();
        }
        dlclose(module);
    }
    return status;
}
