/*
 * Passes page calls straight to two process-wide handlers: events and the app name go to one,
 * which keeps the name for later events, and ribbon closing goes to the other.
 */
#include "DataCollectFunctions.h"

#include "KJSApiDataCollectHandler.h"
#include "KJSApiRibbonHandler.h"

namespace tessel {

void dataCollect(const QString& eventName, const QString& params)
{
    KJSApiDataCollectHandler::instance()->dataCollect(eventName, params);
}

void setAppName(const QString& appName)
{
    KJSApiDataCollectHandler::instance()->setAppName(appName);
}

bool closeRibbon(const QString& appName)
{
    return KJSApiRibbonHandler::instance()->closeRibbon(appName);
}

} // namespace tessel
