#pragma once

#include <QLoggingCategory>

// The add-in's logging categories, warnings on by default: a host turns them off or down with
// QT_LOGGING_RULES ("tessel.*.warning=false").
// "tessel.jsapi": calls the add-in refused (wrong argument count, arguments it could not read).
Q_DECLARE_LOGGING_CATEGORY(lcJsApi)
// "tessel.host": host services the add-in needed and did not find, or that failed.
Q_DECLARE_LOGGING_CATEGORY(lcHostServices)

namespace tessel {

// Logs a refused call of `function`; a page that refuses itself in a loop writes a line for the
// first calls and then one line every kRefusalLogEvery with the count, so the log stays bounded.
void logRefusedCall(const char16_t* function, const QString& why);
inline constexpr int kRefusalLinesInFull = 20;
inline constexpr int kRefusalLogEvery = 1000;

// Logs that `function` found the host service `service` missing or failing.
void logHostServiceFailure(const char* function, const char* service);

} // namespace tessel
