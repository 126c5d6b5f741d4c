/*
 * Turns away an empty title, then hands the URL and shortened title to the manager.
 */
#include "TaskPaneFunctions.h"

#include "KTaskPaneManager.h"

#include "core/UiHelpers.h"

namespace tessel {

bool showTaskPane(QString url, QString title)
{
    if (title.isEmpty())
        return false;
    KTaskPaneManager::instance()->showTaskPane(url, cutTitle(title, taskPaneTitleLimit));
    return true;
}

} // namespace tessel
