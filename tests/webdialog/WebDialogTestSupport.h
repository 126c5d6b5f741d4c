#pragma once

// Shared set-up of the web dialog tests: a fake host with a skin and a main window, a scripted
// browser backend and a recording usage-event service, and the handler emptied after each test.

#include "FakeHost.h"
#include "FakeUsageEvents.h"
#include "ScriptedBrowserBackend.h"

#include "host/taskpane/HostMainWindow.h"
#include "host/ui/HostSkin.h"
#include "host/ui/HostStyle.h"
#include "webdialog/KJSApiWebDialogHandler.h"
#include "webdialog/KJSWebDialog.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline tessel::KJSApiWebDialogHandler* dialogHandler()
{
    return tessel::KJSApiWebDialogHandler::instance();
}

class WebDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override { host.application().skinObject = &skin; }

    void TearDown() override
    {
        // Dialogs a test left open go now, while the host that made them is still there.
        const QList<tessel::KJSWebDialog*> open = dialogHandler()->dialogs();
        qDeleteAll(open);
        flushDeferredDeletes();
        EXPECT_TRUE(open.isEmpty()) << "the test left " << open.size() << " dialogs open";
        EXPECT_TRUE(dialogHandler()->dialogs().isEmpty());
        mainWindow.reset();
        HostStyle::setScaleFactor(1.0);
    }

    // A shown main window that is the host's current one.
    HostMainWindow* makeMainWindow()
    {
        mainWindow = std::make_unique<HostMainWindow>();
        mainWindow->resize(800, 600);
        mainWindow->show();
        host.application().mainWindow = mainWindow.get();
        return mainWindow.get();
    }

    // Fires the pending delayed reload through its real timer, without waiting for it.
    static void fireReload(tessel::KJSWebDialog& dialog)
    {
        auto* timer = dialog.findChild<QTimer*>(QStringLiteral("reloadTimer"));
        ASSERT_TRUE(timer && timer->isActive());
        EXPECT_EQ(timer->interval(), 300);
        timer->start(0);
        QCoreApplication::processEvents();
        EXPECT_FALSE(timer->isActive());
    }

    // The "data1" values of the dialog's load-error events, in order.
    QStringList dialogErrors() const
    {
        return usage.values(QStringLiteral("vas_popups_loaderro"), QStringLiteral("data1"));
    }

    fakehost::FakeHost host;
    HostSkin skin;
    ScriptedBrowserBackend backend;
    fakehost::FakeUsageEvents usage;
    std::unique_ptr<HostMainWindow> mainWindow;
};
