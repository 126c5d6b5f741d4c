#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

// Runs the deletions that widgets scheduled for the next event-loop pass.
inline void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A fixture whose tests must leave no top-level widget behind.
class WidgetLeakCheck : public ::testing::Test
{
protected:
    void TearDown() override
    {
        flushDeferredDeletes();
        const QWidgetList left = QApplication::topLevelWidgets();
        for (QWidget* widget : left)
            ADD_FAILURE() << "top-level widget left behind: " << widget->metaObject()->className();
    }
};
