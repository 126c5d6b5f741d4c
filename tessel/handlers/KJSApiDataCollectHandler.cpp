/*
 * Turns a page's event into a flat table of texts and sends it through the add-in's usage-event
 * code. The app name set by setAppName is the only state; it is read at each event to find the
 * plug-in version, so it has to be set before the events that should carry one.
 */
#include "KJSApiDataCollectHandler.h"

#include "core/AddinLog.h"

#include "core/UsageEvents.h"

#include "host/base/HostApplication.h"
#include "host/base/HostPlugin.h"
#include "host/base/HostPluginManager.h"
#include "host/base/HostUsageEvents.h"
#include "host/js/HostJsonConvert.h"

#include <QHash>
#include <QVariant>

namespace tessel {

KJSApiDataCollectHandler* KJSApiDataCollectHandler::instance()
{
    static KJSApiDataCollectHandler handler;
    return &handler;
}

KJSApiDataCollectHandler::KJSApiDataCollectHandler() = default;
KJSApiDataCollectHandler::~KJSApiDataCollectHandler() = default;

void KJSApiDataCollectHandler::setAppName(const QString& appName)
{
    if (appName != m_appName)
        m_appName = appName;
}

// Looked up afresh for each event. No app name, no manager, an unknown plug-in and a missing
// property all give an empty text, which dataCollect takes as no version.
QString KJSApiDataCollectHandler::pluginVersion() const
{
    if (m_appName.isEmpty())
        return QString();
    HostApplication* application = HostApplication::instance();
    HostPluginManager* manager = application ? application->pluginManager() : nullptr;
    HostPlugin* plugin = manager ? manager->plugin(m_appName) : nullptr;
    return plugin ? plugin->property("version").toString() : QString();
}

void KJSApiDataCollectHandler::dataCollect(const QString& eventName, const QString& params)
{
    // Tested first, so that nothing is parsed or looked up when the event could not be sent.
    if (!HostUsageEvents::instance()) {
        logHostServiceFailure("dataCollect", "usage-event service");
        return;
    }
    QHash<QString, QString> parameters;
    // Qt's parser refuses documents nested deeper than its limit, which then add no members.
    const QVariantMap members = HostJsonConvert::toVariantMap(params);
    // Values are flattened to text: {"n": 1} adds "n" with "1". A value that QVariant cannot turn
    // into text goes in as an empty string, and a member with an empty name is left out.
    for (auto member = members.cbegin(); member != members.cend(); ++member) {
        if (!member.key().isEmpty())
            parameters.insert(member.key(), member.value().toString());
    }
    // Inserted after the page's members, so a known version replaces a "plugin_version" the page
    // sent; with no known version the page's own value stays.
    const QString version = pluginVersion();
    if (!version.isEmpty())
        parameters.insert(QStringLiteral("plugin_version"), version);
    setCommonEventParameters(parameters);
    sendUsageEvent(eventName, parameters);
}

} // namespace tessel
