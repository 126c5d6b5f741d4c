/*
 * Checks how a change of the skin reaches the pages that subscribed with onThemeChange. The
 * handler is a shared instance that keeps one subscription for a page context; setDarkSkin makes
 * it call the stored functions, and the fake host records those calls in order for the tests to
 * compare. Some tests change the subscriptions or release a page while that delivery is running.
 */
#include "HandlerFakes.h"

#include "handlers/KJSApiThemeHandler.h"

#include "host/ui/HostSkin.h"

using fakehost::FakeHost;
using fakehost::FakePage;
using handlerfakes::HandlerTest;
using handlerfakes::keysOf;
using handlerfakes::parseObject;

namespace {

class ThemeChanges : public HandlerTest
{
protected:
    void SetUp() override { application().skinObject = &skin; }
    // The handler outlives the test, so the subscriptions are ended here and the skin pointer is
    // cleared before the skin member is destroyed. A context may be listed twice; ending a
    // subscription that is already gone changes nothing.
    void TearDown() override
    {
        for (const HostJsCallContext& context : subscribed)
            handler()->offThemeChange(context);
        application().skinObject = nullptr;
        HandlerTest::TearDown();
    }

    static tessel::KJSApiThemeHandler* handler() { return tessel::KJSApiThemeHandler::instance(); }

    // Subscribes `page` with a fresh function and answers the function's id.
    int subscribe(FakePage& page)
    {
        HostJsValue callback = page.function();
        // The variant carries the function as an IUnknown pointer, and the downcast relies on the
        // function having come from the fake page.
        const int id = static_cast<fakehost::FakeJsFunction*>(callback.variant().punkVal)->id();
        EXPECT_EQ(page.call(QStringLiteral("onThemeChange"), {callback}).status, HostJsCallHandled);
        subscribed.push_back(page.context());
        return id;
    }

    std::vector<int> calledIds()
    {
        std::vector<int> ids;
        for (const auto& call : callbacks())
            ids.push_back(call.functionId);
        return ids;
    }

    // Takes the theme out of an envelope such as {"code":0,"data":{"theme":"dark"}} and fails the
    // test on a missing or additional key.
    QString theme(const fakehost::RecordedCallback& call)
    {
        const QJsonObject envelope = parseObject(call.jsonText);
        EXPECT_EQ(keysOf(envelope), QStringList({QStringLiteral("code"), QStringLiteral("data")}));
        EXPECT_EQ(envelope.value(QStringLiteral("code")), 0);
        const QJsonObject data = envelope.value(QStringLiteral("data")).toObject();
        EXPECT_EQ(keysOf(data), QStringList({QStringLiteral("theme")}));
        return data.value(QStringLiteral("theme")).toString();
    }

    HostSkin skin;
    // Holds contexts and not pages, so the clean-up still works for a page that a test has
    // destroyed.
    std::vector<HostJsCallContext> subscribed;
};

TEST_F(ThemeChanges, ASecondSubscriptionOfAPageReplacesItsFirst)
{
    subscribe(host().page());
    const int second = subscribe(host().page());
    skin.setDarkSkin(true);
    EXPECT_EQ(calledIds(), std::vector<int>{second});
    EXPECT_EQ(theme(callbacks().front()), QStringLiteral("dark"));
    EXPECT_EQ(callbacks().front().context, host().page().context());
    EXPECT_EQ(callbacks().front().flags, 1);
}

// Contexts are ordered by their first number, then by their second, both signed: (-2, 900), (5,
// -4), (5, -3). The pages subscribe in another order, so the result cannot come from the order of
// subscribing.
TEST_F(ThemeChanges, EveryChangeReachesEveryPageInAscendingContextOrder)
{
    auto late = host().openPage({5, -3});
    auto early = host().openPage({-2, 900});
    auto middle = host().openPage({5, -4});
    const int lateId = subscribe(*late);
    const int earlyId = subscribe(*early);
    const int middleId = subscribe(*middle);
    skin.setDarkSkin(true);
    skin.setDarkSkin(false);
    EXPECT_EQ(calledIds(),
              (std::vector<int>{earlyId, middleId, lateId, earlyId, middleId, lateId}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(callbacks()[i].jsonText, callbacks()[0].jsonText);
    EXPECT_EQ(theme(callbacks()[0]), QStringLiteral("dark"));
    // Three pages make calls 0 to 2 for the first change, so call 3 is the first of the second
    // change.
    EXPECT_EQ(theme(callbacks()[3]), QStringLiteral("light"));
}

TEST_F(ThemeChanges, OffThemeChangeEndsOnlyThatPagesSubscription)
{
    auto other = host().openPage({2, 2});
    subscribe(host().page());
    const int otherId = subscribe(*other);
    EXPECT_EQ(call("offThemeChange", {FakeHost::num(1)}).status, HostJsCallHandled);
    skin.setDarkSkin(true);
    EXPECT_EQ(calledIds(), std::vector<int>{otherId});
}

TEST_F(ThemeChanges, UnsubscribingAPageThatNeverSubscribedChangesNothing)
{
    const int id = subscribe(host().page());
    auto stranger = host().openPage({9, 9});
    stranger->call(QStringLiteral("offThemeChange"));
    skin.setDarkSkin(true);
    EXPECT_EQ(calledIds(), std::vector<int>{id});
}

TEST_F(ThemeChanges, AChangeWithoutSubscribersCallsNothing)
{
    subscribe(host().page());
    call("offThemeChange");
    skin.setDarkSkin(true);
    EXPECT_TRUE(callbacks().empty());
}

TEST_F(ThemeChanges, ANullSubscriptionIsKeptButNeverCalled)
{
    EXPECT_EQ(call("onThemeChange", {FakeHost::null()}).status, HostJsCallHandled);
    // This subscription did not go through subscribe(), so its context is added by hand for
    // TearDown to end it.
    subscribed.push_back(host().page().context());
    EXPECT_TRUE(handler()->isSubscribed(host().page().context()));
    skin.setDarkSkin(true);
    EXPECT_TRUE(callbacks().empty());
}

// Three subscriptions from two pages give two calls for one change. If each subscription added a
// connection to the skin, the same change would be delivered three times, making six calls.
TEST_F(ThemeChanges, ManySubscriptionsMakeOneConnection)
{
    auto other = host().openPage({3, 3});
    subscribe(host().page());
    subscribe(host().page());
    subscribe(*other);
    skin.setDarkSkin(true);
    EXPECT_EQ(callbacks().size(), 2u);
}

TEST_F(HandlerTest, ASubscriptionWithoutASkinIsStoredAndFollowsALaterSkin)
{
    HostJsValue callback = function();
    call("onThemeChange", {callback});
    auto* handler = tessel::KJSApiThemeHandler::instance();
    EXPECT_TRUE(handler->isSubscribed(host().page().context()));
    HostSkin skin;
    application().skinObject = &skin;
    skin.setDarkSkin(true); // not connected yet
    EXPECT_TRUE(callbacks().empty());
    // Subscribing again is what connects the handler to the skin that now exists; the stored
    // subscription alone did not.
    call("onThemeChange", {callback});
    skin.setDarkSkin(false);
    EXPECT_EQ(callbacks().size(), 1u);
    // This test uses the plain fixture, so it ends the subscription itself before the local skin
    // goes out of scope.
    handler->offThemeChange(host().page().context());
    application().skinObject = nullptr;
}

enum class Change
{
    None,
    UnsubscribeSelf,
    UnsubscribeLater,
    SubscribeNew,
    ReplaceLater,
    GoneContext
};

void PrintTo(Change change, std::ostream* os)
{
    // Indexed by the enumerator's value, so the names must stay in the order of Change.
    const char* names[] = {"none",          "unsubscribe self", "unsubscribe later",
                           "subscribe new", "replace later",    "gone context"};
    *os << names[int(change)];
}

class ChangeDuringDelivery : public ThemeChanges, public ::testing::WithParamInterface<Change>
{};

// A page's function that changes the subscriptions while the delivery loop runs.
TEST_P(ChangeDuringDelivery, KeepsTheLoopValid)
{
    auto first = host().openPage({1, 1});
    auto second = host().openPage({2, 2});
    auto third = host().openPage({3, 3});
    const int firstId = subscribe(*first);
    const int secondId = subscribe(*second);
    const int thirdId = subscribe(*third);
    auto newcomer = host().openPage({0, 0}); // sorts before every other page
    int replacementId = -1;
    bool changed = false;
    // Runs inside the delivery loop, at the first page's call, and the changed flag keeps it to
    // one change. It refers to local variables of the test, so it is removed again right after the
    // delivery.
    host().invoker().onCall = [&](const fakehost::RecordedCallback& call) {
        if (changed || call.functionId != firstId)
            return;
        changed = true;
        switch (GetParam()) {
        case Change::None:
            break;
        case Change::UnsubscribeSelf:
            first->call(QStringLiteral("offThemeChange"));
            break;
        case Change::UnsubscribeLater:
            second->call(QStringLiteral("offThemeChange"));
            break;
        case Change::SubscribeNew:
            subscribe(*newcomer);
            break;
        case Change::ReplaceLater:
            replacementId = subscribe(*second);
            break;
        case Change::GoneContext:
            handler()->offThemeChange(third->context());
            third.reset();
            break;
        }
    };
    skin.setDarkSkin(true);
    host().invoker().onCall = nullptr;

    std::vector<int> expected;
    // Unsubscribing a page whose turn is still to come takes out its call, and replacing its
    // function makes the new one run. A page that unsubscribes itself has already been called, and
    // the newcomer is not called for the change in progress, so both cases keep the three original
    // calls.
    switch (GetParam()) {
    case Change::UnsubscribeLater:
    case Change::GoneContext:
        expected = {firstId, GetParam() == Change::GoneContext ? secondId : thirdId};
        break;
    case Change::ReplaceLater:
        expected = {firstId, replacementId, thirdId};
        break;
    default:
        expected = {firstId, secondId, thirdId};
    }
    EXPECT_EQ(calledIds(), expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeDuringDelivery,
                         ::testing::Values(Change::None, Change::UnsubscribeSelf,
                                           Change::UnsubscribeLater, Change::SubscribeNew,
                                           Change::ReplaceLater, Change::GoneContext));

// A page that ends without a report leaves its subscription in place, so its function is still
// called with the context {4, 4}.
TEST_F(ThemeChanges, APageWhoseContextIsGoneUnreportedIsNoCrash)
{
    auto page = host().openPage({4, 4});
    page->reportsRelease = false;
    const int id = subscribe(*page);
    page.reset(); // the page's extension object is gone; its function reference stays with us
    skin.setDarkSkin(true);
    EXPECT_EQ(calledIds(), std::vector<int>{id});
    EXPECT_EQ(callbacks().front().context, (HostJsCallContext{4, 4}));
}

} // namespace

TEST_F(ThemeChanges, APageThatGoesAwayTakesItsSubscriptionAndFunctionWithIt)
{
    const int before = fakehost::FakeJsFunction::liveCount();
    auto leaving = host().openPage({7, 7});
    subscribe(*leaving);
    const int staying = subscribe(host().page());
    // Each of the two subscriptions keeps one function alive; the test's own references ended when
    // subscribe() returned.
    EXPECT_EQ(fakehost::FakeJsFunction::liveCount(), before + 2);

    leaving.reset(); // the core reports the context as released
    EXPECT_FALSE(handler()->isSubscribed({7, 7}));
    EXPECT_EQ(fakehost::FakeJsFunction::liveCount(), before + 1);

    skin.setDarkSkin(true);
    EXPECT_EQ(calledIds(), std::vector<int>{staying});
}

TEST_F(ThemeChanges, APageReleasedDuringDeliveryIsNotCalledAfterwards)
{
    auto first = host().openPage({1, 1});
    auto second = host().openPage({2, 2});
    subscribe(*first);
    const int secondId = subscribe(*second);
    host().invoker().onCall = [&](const fakehost::RecordedCallback&) {
        // The release is reported during the first page's call, while the second page is still
        // waiting for its turn and its page object still exists.
        if (second)
            HostJsCore::notifyContextReleased(second->context());
    };
    skin.setDarkSkin(true);
    host().invoker().onCall = nullptr;
    const std::vector<int> ids = calledIds();
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), secondId), 0);
}
