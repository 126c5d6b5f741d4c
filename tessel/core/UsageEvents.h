#pragma once

#include <QHash>
#include <QString>

namespace tessel {

// Posts a usage event with the add-in's common parameters ("dll_ver", "plg_ver") and up to three
// event-specific pairs; a null key adds nothing, and a specific key replaces a common one.
// Without the host's usage-event service nothing is posted.
void postUsageEvent(const char* eventName, const char* key1 = nullptr,
                    const QString& value1 = QString(), const char* key2 = nullptr,
                    const QString& value2 = QString(), const char* key3 = nullptr,
                    const QString& value3 = QString());

// Sets "dll_ver" and "plg_ver", replacing what `parameters` held under those keys.
void setCommonEventParameters(QHash<QString, QString>& parameters);

// Hands an event to the host's usage-event service as it stands; nothing without the service.
void sendUsageEvent(const QString& eventName, const QHash<QString, QString>& parameters);

// The module file's version ("1.2.3.4"), read once per process; "unknown" when the file carries
// none.
QString moduleVersion();

// The four-part file version of the file at `path`; empty when it has no readable version.
QString fileVersionText(const QString& path);

} // namespace tessel
