#pragma once

#include <QString>

namespace tessel {

// The pages' entries: showDialog answers true when it showed a dialog (not for an empty title, a
// size not above 0, or while the most dialogs are open); width and height are device-independent
// pixels.
bool showDialog(QString url, QString title, int width, int height, bool modal);
void hideDialog();
void reshowDialog();

} // namespace tessel
