#include "TaskPaneFunctions.h"

#include "KTaskPaneManager.h"

namespace tessel {

QString cutTitle(const QString& title, int limit)
{
    if (limit <= 0)
        return QString();
    if (title.size() <= limit)
        return title;
    int length = limit;
    // Half a pair would leave an unpaired surrogate, which is no text at all.
    if (title.at(length - 1).isHighSurrogate() && title.at(length).isLowSurrogate())
        --length;
    return title.left(length);
}

bool showTaskPane(QString url, QString title)
{
    if (title.isEmpty())
        return false;
    KTaskPaneManager::instance()->showTaskPane(url, cutTitle(title, taskPaneTitleLimit));
    return true;
}

} // namespace tessel
