#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

namespace tessel {

// The add-in's plug-in version, sent as "plg_ver" with every usage event.
inline constexpr char pluginVersion[] = "1";

// A device-independent length scaled to the current DPI; callers that need whole pixels
// truncate toward zero.
double scaleForDpi(double length);

// The add-in's image `name` (relative to "Tessel/", UTF-8, no extension), e.g.
// "widget/loading_light", as a pixmap of width x height device-independent pixels scaled to the
// current DPI. Null when the host has no such image.
QPixmap loadPixmap(const QByteArray& name, int width, int height, Qt::TransformationMode mode);

// True when the host's current skin is dark; false without a skin.
bool isDarkSkinActive();

// `text` cut to at most `limit` UTF-16 code units, the rule for every title a page gives. A
// surrogate pair at the cut is dropped whole: half a pair is no text at all.
QString cutTitle(const QString& text, int limit);

// The family of the add-in's own texts. A fresh copy on every call: Qt's font cache outlives the
// module, so it must never hold a text that lives in the module's read-only data.
QString uiFontFamily();

} // namespace tessel
