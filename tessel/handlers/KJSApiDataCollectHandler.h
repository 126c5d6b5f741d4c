#pragma once

#include <QObject>
#include <QString>

namespace tessel {

// Page-defined usage events. The app name, shared by all pages (the last one set wins), selects
// the plug-in whose version goes with the events.
class KJSApiDataCollectHandler : public QObject
{
    Q_OBJECT

public:
    static KJSApiDataCollectHandler* instance();

    void setAppName(const QString& appName);
    QString appName() const { return m_appName; }

    // Posts `eventName` with the members of the JSON object `params` as texts (a text that is no
    // JSON object adds none), "plugin_version" when the app's plug-in has one, and the add-in's
    // common parameters.
    void dataCollect(const QString& eventName, const QString& params);

private:
    KJSApiDataCollectHandler();
    ~KJSApiDataCollectHandler() override;

    QString pluginVersion() const;

    QString m_appName;
};

} // namespace tessel
