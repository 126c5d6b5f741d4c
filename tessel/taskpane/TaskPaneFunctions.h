#pragma once

#include <QString>

namespace tessel {

// The longest title a task pane shows, in UTF-16 code units.
inline constexpr int taskPaneTitleLimit = 8;

// Shows `url` in the current main window's task pane under `title` (cut to 8 code units). False
// only for an empty title; true also when no main window is current.
bool showTaskPane(QString url, QString title);

} // namespace tessel
