// The SDK's browser widget base: when it makes, places, replaces and lets go of its view.

#include "FakeHost.h"
#include "ScriptedBrowserBackend.h"

#include "host/browser/HostJsapiBrowserWidget.h"
#include "host/js/HostBrowsersGroup.h"
#include "jsapi/ExtensionFactory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

using fakehost::FakeHost;

// Tests drive the widget and read the result from the scripted backend, which numbers its views
// from 1 and records what each was asked to load.
class HostBrowserWidget : public ::testing::Test
{
protected:
    static void flushDeletes()
    {
        // Objects given to deleteLater() live on until their deferred delete is sent, so live
        // views are counted after this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeHost host;
    ScriptedBrowserBackend backend;
};

TEST_F(HostBrowserWidget, PlainUrlWaitsUntilTheWidgetIsShown)
{
    HostJsapiBrowserWidget widget;
    widget.setUrl(QStringLiteral("file:///tmp/page.html"));
    // Setting the address just stores it; showing the widget makes the view and loads what was
    // stored.
    EXPECT_EQ(backend.createdCount(), 0);
    widget.resize(320, 200);
    widget.show();
    ASSERT_EQ(backend.createdCount(), 1);
    EXPECT_EQ(backend.lastView()->loads(), QStringList{QStringLiteral("file:///tmp/page.html")});
    EXPECT_EQ(backend.lastView()->widget()->parentWidget(), &widget);
    EXPECT_EQ(backend.lastView()->widget()->geometry(), QRect(0, 0, 320, 200));
    // The view has to follow later sizes too, not just the one it was created with.
    widget.resize(400, 300);
    EXPECT_EQ(backend.lastView()->widget()->geometry(), QRect(0, 0, 400, 300));
}

TEST_F(HostBrowserWidget, EnsureKeepsTheViewUnlessAskedToRecreateIt)
{
    HostJsapiBrowserWidget widget;
    widget.setUrl(QStringLiteral("https://example.test/"));
    widget.ensureBrowserView(false, 0);
    widget.ensureBrowserView(false, 0);
    EXPECT_EQ(backend.createdCount(), 1);
    // Asking for a new view replaces the old one, passes on flags 5 and loads the stored address
    // again. The new view has id 2, so ids are not reused.
    widget.ensureBrowserView(true, 5);
    EXPECT_EQ(backend.createdCount(), 2);
    EXPECT_EQ(widget.browserViewId(), 2);
    EXPECT_EQ(backend.lastView()->flags(), 5);
    EXPECT_EQ(backend.lastView()->loads(), QStringList{QStringLiteral("https://example.test/")});
    flushDeletes();
    EXPECT_EQ(backend.liveViewCount(), 1);
}

TEST_F(HostBrowserWidget, ClosedViewGoesAndALaterEnsureMakesANewOne)
{
    HostJsapiBrowserWidget widget;
    widget.setUrl(QStringLiteral("https://example.test/"));
    widget.ensureBrowserView(false, 0);
    ScriptedBrowserView* first = backend.lastView();
    first->finishLoad();
    EXPECT_TRUE(widget.isWebLoadFinished());
    // Closing drops the view and the finished state at once, while the view object itself stays
    // until the deferred delete.
    first->closeBrowser();
    EXPECT_EQ(widget.browserView(), nullptr);
    EXPECT_FALSE(widget.isWebLoadFinished());
    // The dropped view reports nothing more.
    first->finishLoad();
    EXPECT_FALSE(widget.isWebLoadFinished());
    flushDeletes();
    EXPECT_EQ(backend.liveViewCount(), 0);
    widget.ensureBrowserView(false, 0);
    EXPECT_EQ(widget.browserViewId(), 2);
}

TEST_F(HostBrowserWidget, NotificationsForOtherIdsChangeNothing)
{
    HostJsapiBrowserWidget widget;
    widget.setUrl(QStringLiteral("https://example.test/"));
    widget.ensureBrowserView(false, 0);
    ScriptedBrowserView* view = backend.lastView();
    // The view's own id is 1, so a report carrying 42 has to be ignored even though it comes from
    // the widget's own view.
    ScriptedBrowserBackend::reportLoadFinishedAs(view, 42);
    EXPECT_FALSE(widget.isWebLoadFinished());
    ScriptedBrowserBackend::reportBrowserClosedAs(view, 42);
    EXPECT_EQ(widget.browserView(), view);
    EXPECT_FALSE(backend.finishLoad(42));
    view->changeTitle(QStringLiteral("Title"));
    EXPECT_EQ(widget.pageTitle(), QStringLiteral("Title"));
    // The widget answers false to a popup request.
    EXPECT_FALSE(view->requestPopup(QStringLiteral("https://example.test/popup")));
}

TEST_F(HostBrowserWidget, GroupIsHeldWhileTheWidgetUsesIt)
{
    HostBrowsersGroup* group = nullptr;
    tessel::createBrowsersGroup(QStringLiteral("Extension"), &group);
    ASSERT_NE(group, nullptr);
    {
        HostJsapiBrowserWidget widget;
        widget.setBrowsersGroup(group, 3);
        // AddRef() returns the new count, so adding a reference and releasing it again reads the
        // count without changing it.
        EXPECT_EQ(group->AddRef(), 4u); // the caller, the manager, the widget, this probe
        group->Release();
        // The same group with another index must not take a second reference, or the group would
        // outlive its users.
        widget.setBrowsersGroup(group, 4);
        EXPECT_EQ(widget.browsersGroupIndex(), 4);
        EXPECT_EQ(group->AddRef(), 4u);
        group->Release();
    }
    // The widget's reference is gone: the caller, the manager and this probe make 3. The two
    // releases below give back the probe and the caller's own reference.
    EXPECT_EQ(group->AddRef(), 3u);
    group->Release();
    group->Release();
}

TEST_F(HostBrowserWidget, RefusedViewLeavesTheWidgetEmpty)
{
    backend.refuseViews = true;
    HostJsapiBrowserWidget widget;
    widget.setUrl(QStringLiteral("https://example.test/"));
    widget.ensureBrowserView(false, 0);
    EXPECT_EQ(widget.browserView(), nullptr);
    // The refusal is not remembered and uses up no id, so the next attempt succeeds with id 1.
    backend.refuseViews = false;
    widget.ensureBrowserView(false, 0);
    EXPECT_EQ(widget.browserViewId(), 1);
}

TEST_F(HostBrowserWidget, ViewsDieWithTheirWidget)
{
    {
        HostJsapiBrowserWidget widget;
        widget.setUrl(QStringLiteral("https://example.test/"));
        widget.ensureBrowserView(false, 0);
        // Leaves a replaced view beside the current one. No deferred deletes are sent before the
        // count, so both have to go with the widget itself.
        widget.ensureBrowserView(true, 0);
    }
    EXPECT_EQ(backend.liveViewCount(), 0);
}

} // namespace
