#pragma once

#include "host/js/HostJsTypes.h"

#include <QString>

namespace tessel {

// A probe that always answers "OK".
QString test();

// The host application's colour as {"a","b","g","r"} components 0 to 255.
QString getColor();

// Opens a host message box of width x height (scaled for the DPI) with one button, and returns
// before the user answers. While messageBoxLimit of them are open, it opens none and refuses
// the call, which the page's console reports.
HostJsCallStatus msgBox(int width, int height, const QString& title, const QString& content,
                        const QString& buttonText);

// Bounds on what pages can make the host store; no real page comes near them.
// The longest group or key name, in UTF-16 code units.
inline constexpr int settingsNameLimit = 128;
// The most keys one group holds (the keys directly in "tessel" count as one group too).
inline constexpr int settingsGroupKeyLimit = 500;
// The most keys the whole "tessel" group holds, every page group together.
inline constexpr int settingsTesselKeyLimit = 1000;
// The most message boxes open at a time: each is a window of its own.
inline constexpr int messageBoxLimit = 16;

// Integer settings in the host's plug-in store under "tessel/<group>/<key>" ("tessel/<key>" for
// an empty group), group and key as plain QSettings names, so that other writers of the store
// find them. A name the store cannot keep as itself is refused rather than merged with another:
// one longer than settingsNameLimit, one holding '/', '\\' or NUL (it would name a sub-group),
// one that is not valid UTF-16. Refusals are logged under "tessel.settings".
// A refused name reads as the default.
int readRegInt(const QString& group, const QString& key, int defaultValue);
// Refuses an empty key, a refused name and a new key beyond settingsGroupKeyLimit or
// settingsTesselKeyLimit; an existing key is always overwritten.
HostJsCallStatus writeRegInt(const QString& group, const QString& key, int value);

// Opens a web address that the host's URL check accepts in the system's browser.
void openWebUrl(const QString& url);

} // namespace tessel
