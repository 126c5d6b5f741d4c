// The add-in's browser widget: the browsers group it brings, loading, and which notifications
// come out as signals.

#include "FakeHost.h"
#include "ScriptedBrowserBackend.h"

#include "browser/KJSApiBrowserWidget.h"
#include "host/js/HostBrowsersGroup.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace {

using fakehost::FakeHost;
using tessel::KJSApiBrowserWidget;

enum class Note
{
    Finished,
    Error,
    Crashed,
    Closed
};

struct Delivery
{
    Note note;
    int id;
};

// One row of the table: the reports sent in order, the signals expected in order, and the id held
// at the end, where -1 means that none was adopted.
struct ForwardingCase
{
    const char* name;
    std::vector<Delivery> deliveries;
    QStringList signalsSeen;
    int adoptedId;
};

void PrintTo(const ForwardingCase& value, std::ostream* out)
{
    *out << value.name;
}

// Writes down signal names as they arrive, so one comparison checks order, number and absence. The
// connections end with the log, which may go before the widget.
class SignalLog : public QObject
{
public:
    explicit SignalLog(KJSApiBrowserWidget* widget)
    {
        connect(widget, &KJSApiBrowserWidget::loadFinish, this, [this] { seen << "loadFinish"; });
        connect(widget, &KJSApiBrowserWidget::loadError, this, [this] { seen << "loadError"; });
        connect(widget, &KJSApiBrowserWidget::renderProcessTerminated, this,
                [this] { seen << "renderProcessTerminated"; });
        connect(widget, &KJSApiBrowserWidget::browserClose, this,
                [this] { seen << "browserClose"; });
    }
    QStringList seen;
};

// Calls the widget's handlers directly, so a test can use ids that no view has. The error details
// are fixed because forwarding is judged by the id.
void deliver(KJSApiBrowserWidget& widget, const Delivery& delivery)
{
    switch (delivery.note) {
    case Note::Finished:
        widget.onLoadFinished(delivery.id);
        break;
    case Note::Error:
        widget.onLoadError(delivery.id, -105, 2, QStringLiteral("failed"), QStringLiteral("u"));
        break;
    case Note::Crashed:
        widget.onRenderProcessTerminated(delivery.id);
        break;
    case Note::Closed:
        widget.onBrowserClosed(delivery.id);
        break;
    }
}

// There is no backend here and therefore no view; what gets forwarded depends on the ids alone.
class Forwarding : public ::testing::TestWithParam<ForwardingCase>
{
protected:
    FakeHost host;
};

TEST_P(Forwarding, OnlyTheAdoptedBrowserIsForwarded)
{
    KJSApiBrowserWidget widget;
    SignalLog log(&widget);
    for (const Delivery& delivery : GetParam().deliveries)
        deliver(widget, delivery);
    EXPECT_EQ(log.seen, GetParam().signalsSeen);
    EXPECT_EQ(widget.adoptedBrowserId(), GetParam().adoptedId);
}

// The first finished load adopts its id, and from then on reports with other ids are dropped. With
// finish 2, crash 9, crash 2, the 9 is ignored and the last crash is forwarded. An error with id
// -1 before any finish must stay silent although -1 is also the "none" value, while other negative
// ids such as INT_MIN can be adopted. Closing does not clear the adopted id.
const ForwardingCase forwardingCases[] = {
    {"FirstFinishAdoptsItsId", {{Note::Finished, 7}}, {"loadFinish"}, 7},
    {"ErrorOfTheAdoptedBrowser",
     {{Note::Finished, 7}, {Note::Error, 7}},
     {"loadFinish", "loadError"},
     7},
    {"ErrorOfAnotherBrowser", {{Note::Finished, 7}, {Note::Error, 8}}, {"loadFinish"}, 7},
    {"ErrorBeforeAnyFinish", {{Note::Error, 7}, {Note::Error, -1}}, {}, -1},
    {"CrashAndCloseBeforeAnyFinish", {{Note::Crashed, 3}, {Note::Closed, 3}}, {}, -1},
    {"TwoFinishesOfOneBrowser",
     {{Note::Finished, 7}, {Note::Finished, 7}},
     {"loadFinish", "loadFinish"},
     7},
    {"FinishOfAnotherBrowserIsDropped",
     {{Note::Finished, 7}, {Note::Finished, 8}},
     {"loadFinish"},
     7},
    {"CrashOfTheAdoptedBrowser",
     {{Note::Finished, 2}, {Note::Crashed, 9}, {Note::Crashed, 2}},
     {"loadFinish", "renderProcessTerminated"},
     2},
    {"CloseOfTheAdoptedBrowser",
     {{Note::Finished, 2}, {Note::Closed, 1}, {Note::Closed, 2}},
     {"loadFinish", "browserClose"},
     2},
    {"IdsFarOutOfRange",
     {{Note::Finished, INT_MIN}, {Note::Error, INT_MAX}, {Note::Crashed, INT_MIN}},
     {"loadFinish", "renderProcessTerminated"},
     INT_MIN},
};

// The names become part of the test names, so they have to be unique and free of spaces and
// punctuation.
std::string caseName(const ::testing::TestParamInfo<ForwardingCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Notifications, Forwarding, ::testing::ValuesIn(forwardingCases), caseName);

class BrowserWidget : public ::testing::Test
{
protected:
    FakeHost host;
    ScriptedBrowserBackend backend;
};

TEST_F(BrowserWidget, BringsItsOwnExtensionGroupToItsViews)
{
    KJSApiBrowserWidget widget;
    // Constructing the widget is enough to register one group, before any address is loaded.
    ASSERT_EQ(host.extensionApiMgr().registrations.size(), 1u);
    const fakehost::Registration& registration = host.extensionApiMgr().registrations.front();
    EXPECT_EQ(registration.name, QStringLiteral("Extension"));
    ASSERT_NE(widget.browsersGroup(), nullptr);
    EXPECT_EQ(widget.browsersGroup(), registration.group);
    EXPECT_EQ(widget.browsersGroup()->groupName(), QStringLiteral("Extension"));
    EXPECT_EQ(widget.browsersGroupIndex(), -1);

    widget.loadUrl(QStringLiteral("https://example.test/app"));
    ASSERT_NE(backend.lastView(), nullptr);
    // The view gets the group when it is created, so the widget has to hold the group before the
    // first load.
    EXPECT_EQ(backend.lastView()->group(), widget.browsersGroup());
    EXPECT_EQ(backend.lastView()->groupIndex(), -1);
    EXPECT_EQ(backend.lastView()->flags(), 0);
}

TEST_F(BrowserWidget, LoadUrlLoadsAtOnceWhileHidden)
{
    KJSApiBrowserWidget widget;
    // Unlike the base's setUrl(), which waits for the widget to be shown, loadUrl() makes the view
    // at once.
    widget.loadUrl(QStringLiteral("https://example.test/a"));
    EXPECT_FALSE(widget.isVisible());
    ASSERT_EQ(backend.createdCount(), 1);
    EXPECT_EQ(backend.lastView()->loads(), QStringList{QStringLiteral("https://example.test/a")});

    widget.loadUrl(QStringLiteral("https://example.test/b"));
    // The second address goes to the existing view, so nothing is created again.
    EXPECT_EQ(backend.createdCount(), 1);
    EXPECT_EQ(backend.lastView()->loads().last(), QStringLiteral("https://example.test/b"));
}

TEST_F(BrowserWidget, NotificationsOfItsViewArriveWithTheViewsId)
{
    KJSApiBrowserWidget first;
    KJSApiBrowserWidget second;
    first.loadUrl(QStringLiteral("https://example.test/1"));
    second.loadUrl(QStringLiteral("https://example.test/2"));
    EXPECT_EQ(first.browserViewId(), 1);
    // Ids are given out across all widgets of the backend, which is how a report finds the right
    // one of the two.
    EXPECT_EQ(second.browserViewId(), 2);

    SignalLog log(&second);
    EXPECT_TRUE(backend.finishLoad(2));
    EXPECT_EQ(second.adoptedBrowserId(), 2);
    EXPECT_EQ(first.adoptedBrowserId(), -1);
    EXPECT_TRUE(second.isWebLoadFinished());
    EXPECT_TRUE(backend.failLoad(2));
    EXPECT_EQ(log.seen, (QStringList{"loadFinish", "loadError"}));
    // A failed load takes back the finished state but keeps the adopted id, so the error still
    // comes out as a signal.
    EXPECT_FALSE(second.isWebLoadFinished());
}

TEST_F(BrowserWidget, SignalComesBeforeTheBaseLetsTheClosedViewGo)
{
    KJSApiBrowserWidget widget;
    widget.loadUrl(QStringLiteral("https://example.test/"));
    // Without a finished load no id is adopted, and the close below would not be forwarded.
    backend.finishLoad(1);
    // Neither a real id nor the -1 of an empty widget, so a signal that never came is told apart
    // from one that came too late.
    int viewIdDuringSignal = -2;
    QObject::connect(&widget, &KJSApiBrowserWidget::browserClose,
                     [&] { viewIdDuringSignal = widget.browserViewId(); });
    backend.closeBrowser(1);
    // Listeners can still ask for the closing view's id; the base drops the view after the signal.
    EXPECT_EQ(viewIdDuringSignal, 1);
    EXPECT_EQ(widget.browserViewId(), -1);
}

TEST_F(BrowserWidget, ListenerDeletingTheWidgetInsideEachSignalIsSafe)
{
    for (Note note : {Note::Finished, Note::Error, Note::Crashed, Note::Closed}) {
        auto* widget = new KJSApiBrowserWidget;
        widget->loadUrl(QStringLiteral("https://example.test/"));
        const int id = widget->browserViewId();
        // Error, crash and close are forwarded for an adopted id, so one is adopted first. This
        // happens before the listeners are connected, or the widget would be deleted here already.
        if (note != Note::Finished)
            widget->onLoadFinished(id);
        QPointer<KJSApiBrowserWidget> guard(widget);
        auto drop = [widget] { delete widget; };
        QObject::connect(widget, &KJSApiBrowserWidget::loadFinish, drop);
        QObject::connect(widget, &KJSApiBrowserWidget::loadError, drop);
        QObject::connect(widget, &KJSApiBrowserWidget::renderProcessTerminated, drop);
        QObject::connect(widget, &KJSApiBrowserWidget::browserClose, drop);
        // The listener deletes the widget while its handler is still running, so after emitting a
        // handler must not touch members without checking that the widget still exists.
        deliver(*widget, {note, id});
        EXPECT_TRUE(guard.isNull());
    }
    // Each deleted widget has to take its view along, even in the middle of a report.
    EXPECT_EQ(backend.liveViewCount(), 0);
}

TEST_F(BrowserWidget, UrlsAreHandedOnUnchecked)
{
    // Adds 1,048,576 characters, to show that a long address is not cut.
    const QString veryLong = QStringLiteral("https://example.test/") + QString(1 << 20, QChar('a'));
    const QStringList urls{QString(), QStringLiteral("not a url at all"), veryLong,
                           QStringLiteral("javascript:alert(1)")};
    for (const QString& url : urls) {
        KJSApiBrowserWidget widget;
        widget.loadUrl(url);
        ASSERT_NE(widget.browserView(), nullptr);
        // Empty, malformed and script addresses reach the view exactly as given; the widget
        // neither corrects nor refuses them.
        EXPECT_EQ(widget.browserView()->url(), url);
    }
}

// With no backend to make a view, loading and showing leave the widget empty, with id -1 and no
// error signal.
TEST(BrowserWidgetWithoutBackend, StaysEmptyAndQuiet)
{
    FakeHost host;
    KJSApiBrowserWidget widget;
    SignalLog log(&widget);
    widget.loadUrl(QStringLiteral("https://example.test/"));
    widget.show();
    EXPECT_EQ(widget.browserView(), nullptr);
    EXPECT_EQ(widget.browserViewId(), -1);
    EXPECT_TRUE(log.seen.isEmpty());
}

// The group comes from the host. Without one the widget has a null group, and the view is created
// and loaded with that.
TEST(BrowserWidgetWithoutHost, HasNoGroupAndStillLoads)
{
    ScriptedBrowserBackend backend;
    KJSApiBrowserWidget widget;
    EXPECT_EQ(widget.browsersGroup(), nullptr);
    widget.loadUrl(QStringLiteral("https://example.test/"));
    ASSERT_NE(backend.lastView(), nullptr);
    EXPECT_EQ(backend.lastView()->group(), nullptr);
}

} // namespace
