/*
 * Closes a page's ribbon tab by finding the host command named after the app in the current main
 * window and switching its property off. An empty name, a missing application or window, and an
 * unknown command all answer false.
 */
#include "KJSApiRibbonHandler.h"

#include "host/base/HostApplication.h"
#include "host/taskpane/HostCommand.h"
#include "host/taskpane/HostMainWindow.h"

#include <QVariant>

namespace tessel {

KJSApiRibbonHandler* KJSApiRibbonHandler::instance()
{
    static KJSApiRibbonHandler handler;
    return &handler;
}

KJSApiRibbonHandler::KJSApiRibbonHandler() = default;
KJSApiRibbonHandler::~KJSApiRibbonHandler() = default;

bool KJSApiRibbonHandler::closeRibbon(const QString& appName)
{
    if (appName.isEmpty())
        return false;
    HostApplication* application = HostApplication::instance();
    HostMainWindow* window = application ? application->currentMainWindow() : nullptr;
    if (!window)
        return false;
    // The app name goes in unchanged, so "demo" looks for "CT_app_demo".
    HostCommand* command = window->command(QStringLiteral("CT_app_%1").arg(appName));
    if (!command)
        return false;
    // The result of setProperty is not used; true means that the command was found.
    command->setProperty("activate", false);
    return true;
}

} // namespace tessel
