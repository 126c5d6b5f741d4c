/*
 * Forwards the theme subscription calls to the KJSApiThemeHandler singleton: subscribing hands
 * over the callback's context and function, unsubscribing only the call context.
 */
#include "ThemeFunctions.h"

#include "KJSApiThemeHandler.h"

#include "jsapi/KJSCallbackRef.h"

namespace tessel {

void onThemeChange(KJSCallbackRef& callback)
{
    KJSApiThemeHandler::instance()->onThemeChange(callback.context(), callback.function());
}

void offThemeChange(const HostJsCallContext& context)
{
    KJSApiThemeHandler::instance()->offThemeChange(context);
}

} // namespace tessel
