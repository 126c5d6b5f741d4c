/*
 * Answers a page's questions about host apps and passes on its start requests, with a JSON object
 * of one boolean as the reply. Each function looks up its host service first and logs a missing
 * one, even for an empty app id; either case is then answered with false. runApp uses the app
 * manager's runner, runAppByCallChain the app-center delegate, and both send a context from
 * makeAppContext.
 */
#include "AppRunnerFunctions.h"

#include "core/AddinLog.h"

#include "host/base/HostAppCenterDelegate.h"
#include "host/base/HostAppContext.h"
#include "host/base/HostAppManager.h"
#include "host/base/HostAppRunner.h"
#include "host/base/HostApplication.h"
#include "host/js/HostJsonConvert.h"
#include "host/taskpane/HostMainWindow.h"

#include <QSharedPointer>
#include <QVariantMap>

namespace tessel {

namespace {
// The ribbon tab that start requests come from.
constexpr char callerTab[] = "sx_kfinancetoolboxtab";
constexpr int appContextMode = 1;

QString statusText(const char* key, bool status)
{
    return HostJsonConvert::toJsonText(QVariantMap{{QLatin1String(key), status}});
}

QSharedPointer<HostAppContext> makeAppContext()
{
    // A new context per request, so the main window set for one call does not show up in another.
    QSharedPointer<HostAppContext> context(new HostAppContext);
    context->setMode(appContextMode);
    context->setCaller(QLatin1String(callerTab));
    return context;
}
} // namespace

QString getAppStatus(JsLenientString appId)
{
    HostAppManager* manager = HostAppManager::instance();
    if (!manager)
        logHostServiceFailure("getAppStatus", "app manager");
    const bool known = !appId.text.isEmpty() && manager && manager->hasApp(appId.text);
    return statusText("appStatus", known);
}

QString runApp(JsLenientString appId)
{
    HostAppManager* manager = HostAppManager::instance();
    HostAppRunner* runner = manager ? manager->appRunner() : nullptr;
    if (!runner)
        logHostServiceFailure("runApp", "app runner");
    // A non-null runner implies a non-null manager, so the order of these tests makes the hasApp
    // call valid.
    if (appId.text.isEmpty() || !runner || !manager->hasApp(appId.text))
        return statusText("appRunStatus", false);
    // The runner's outcome is not looked at: an app that fails later is still answered with true.
    runner->run(appId.text, makeAppContext(), QVariant(), 0);
    return statusText("appRunStatus", true);
}

QString runAppByCallChain(JsLenientString appId)
{
    HostApplication* application = HostApplication::instance();
    HostAppCenterDelegate* delegate = application ? application->appCenterDelegate() : nullptr;
    if (!delegate)
        logHostServiceFailure("runAppByCallChain", "app center");
    if (appId.text.isEmpty() || !delegate)
        return statusText("appRunStatus", false);
    const QSharedPointer<HostAppContext> context = makeAppContext();
    // `application` cannot be null here, because the delegate came from it.
    context->setMainWindow(application->currentMainWindow());
    const QVariantMap parameters{{QStringLiteral("appId"), appId.text},
                                 {QStringLiteral("context"), HostAppContext::toVariant(context)}};
    const QVariant answer = delegate->call(QStringLiteral("runAppByCallChain"), parameters);
    // No answer at all counts as accepted; just a valid answer that converts to false reports a
    // refusal.
    return statusText("appRunStatus", !answer.isValid() || answer.toBool());
}

} // namespace tessel
