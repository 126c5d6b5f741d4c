#pragma once

#include "host/HostJsTypes.h"

#include <QString>

namespace tessel {

// A probe that always answers "OK".
QString test();

// The host application's colour as {"a","b","g","r"} components 0 to 255.
QString getColor();

// Opens a host message box of width x height (scaled for the DPI) with one button, and returns
// before the user answers.
void msgBox(int width, int height, const QString& title, const QString& content,
            const QString& buttonText);

// Integer settings in the host's plug-in store under "tessel/<group>/<key>" ("tessel/<key>" for
// an empty group). Each group and key is stored percent-encoded as one name, so that no text
// reaches outside its place in the "tessel" group.
int readRegInt(const QString& group, const QString& key, int defaultValue);
// Refuses an empty key.
HostJsCallStatus writeRegInt(const QString& group, const QString& key, int value);

// Opens a web address that the host's URL check accepts in the system's browser.
void openWebUrl(const QString& url);

} // namespace tessel
