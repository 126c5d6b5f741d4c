#pragma once

#include <QString>

namespace tessel {

// JavaScript entries of the page-defined usage events and the ribbon tab.
void dataCollect(const QString& eventName, const QString& params);
void setAppName(const QString& appName);
bool closeRibbon(const QString& appName);

} // namespace tessel
