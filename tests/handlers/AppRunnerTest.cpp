/*
 * Checks the page calls getAppStatus, runApp and runAppByCallChain by calling them through the
 * fake page and reading the JSON text they answer. The fixture gives the fake app manager two
 * known ids and a recording runner, so runApp can be followed from the id lookup to the request
 * that arrives. runAppByCallChain goes to the application's delegate instead, and the tests that
 * need one install it and take it out again. The last test stands alone and covers the meta type
 * under which the context pointer travels inside a QVariant.
 */
#include "FakeAppManager.h"
#include "HandlerFakes.h"

#include "functions/AppRunnerFunctions.h"

#include "host/taskpane/HostMainWindow.h"

#include <QMetaType>
#include <QPointer>

using fakehost::FakeAppManager;
using fakehost::FakeAppRunner;
using fakehost::FakeHost;
using handlerfakes::FakeAppCenterDelegate;
using handlerfakes::HandlerTest;
using handlerfakes::keysOf;
using handlerfakes::parseObject;

namespace {

class AppRunner : public HandlerTest
{
protected:
    void SetUp() override
    {
        manager.apps = {QStringLiteral("calc"), QStringLiteral("42")};
        manager.runnerObject = &runner;
    }

    // The one boolean of the JSON answer under `key`.
    bool answer(const char* name, HostJsValue appId, const char* key)
    {
        // The answers come back as JSON text such as {"appStatus":true}, not as a boolean value.
        // The type is checked before toBool because toBool also gives false for a missing or
        // non-boolean member, which would look like a real "no".
        const auto result = call(name, {std::move(appId)});
        EXPECT_EQ(result.status, HostJsCallHandled);
        EXPECT_EQ(result.value.type(), VT_BSTR);
        const QJsonObject object = parseObject(result.text());
        EXPECT_EQ(keysOf(object), QStringList({QLatin1String(key)}));
        EXPECT_TRUE(object.value(QLatin1String(key)).isBool());
        return object.value(QLatin1String(key)).toBool();
    }
    bool status(const QString& appId)
    {
        return answer("getAppStatus", FakeHost::str(appId), "appStatus");
    }
    bool run(const QString& appId)
    {
        return answer("runApp", FakeHost::str(appId), "appRunStatus");
    }
    bool runByCallChain(const QString& appId)
    {
        return answer("runAppByCallChain", FakeHost::str(appId), "appRunStatus");
    }

    // Neither the manager nor the runner knows any app beyond what SetUp enters, so "calc" and
    // "42" are the known ids.
    FakeAppManager manager;
    FakeAppRunner runner;
    FakeAppCenterDelegate delegate;
};

// The lookup is case-sensitive: "Calc" still reaches the manager and counts as the second lookup,
// but finds nothing. With the manager service taken away the answer is false rather than a refused
// call.
TEST_F(AppRunner, GetAppStatusAsksTheAppManager)
{
    EXPECT_TRUE(status(QStringLiteral("calc")));
    EXPECT_FALSE(status(QStringLiteral("Calc")));
    EXPECT_EQ(manager.lookups, 2);
    EXPECT_FALSE(status(QString()));
    EXPECT_EQ(manager.lookups, 2); // an empty id asks nothing
    const fakehost::WithoutService<HostAppManager> noManager;
    EXPECT_FALSE(status(QStringLiteral("calc")));
}

TEST_F(AppRunner, TheAppIdIsReadByTheLenientStringRule)
{
    // The number 42 is read as the text "42", which SetUp listed as an app. An array gives no
    // usable id, yet the call still counts as handled and answers false.
    EXPECT_TRUE(answer("getAppStatus", FakeHost::num(42), "appStatus"));
    HostJsValue array;
    array.variant().vt = VT_ARRAY | VT_I4;
    EXPECT_FALSE(answer("getAppStatus", array, "appStatus"));
}

TEST_F(AppRunner, RunAppHandsAKnownAppWithItsContextToTheRunner)
{
    EXPECT_TRUE(run(QStringLiteral("calc")));
    // This has to be an assertion that stops the test, since front() on an empty vector is
    // undefined.
    ASSERT_EQ(runner.runs.size(), 1u);
    const fakehost::AppRun& request = runner.runs.front();
    EXPECT_EQ(request.appId, QStringLiteral("calc"));
    ASSERT_TRUE(request.context);
    EXPECT_EQ(request.context->mode(), 1);
    EXPECT_EQ(request.context->caller(), QStringLiteral("sx_kfinancetoolboxtab"));
    EXPECT_EQ(request.context->mainWindow(), nullptr);
    // The context has no QObject parent because the shared pointer owns it; a parent would delete
    // it a second time.
    EXPECT_EQ(request.context->parent(), nullptr);
    EXPECT_FALSE(request.extra.isValid());
    EXPECT_EQ(request.flags, 0);
    // The runner holds the last reference.
    QPointer<HostAppContext> context = request.context.data();
    // Clearing the vector also destroys the element that request refers to, so request must not be
    // read from here on. The QPointer was taken before and turns null when the context is deleted.
    runner.runs.clear();
    EXPECT_TRUE(context.isNull());
}

// Four ways to fail, each answering false with no run recorded: an id the manager does not know,
// an empty id, a manager without a runner, and no manager at all.
TEST_F(AppRunner, RunAppRefusesWhatItCannotHandOver)
{
    EXPECT_FALSE(run(QStringLiteral("unknown")));
    EXPECT_FALSE(run(QString()));
    manager.runnerObject = nullptr;
    EXPECT_FALSE(run(QStringLiteral("calc")));
    {
        const fakehost::WithoutService<HostAppManager> noManager;
        EXPECT_FALSE(run(QStringLiteral("calc")));
    }
    EXPECT_TRUE(runner.runs.empty());
}

TEST_F(AppRunner, RunAppByCallChainHandsTheAppIdAndContextToTheDelegate)
{
    HostMainWindow window;
    application().mainWindow = &window;
    application().appCenterDelegateObject = &delegate;
    // "anything" is not among the manager's apps, yet the answer is true: this path does not
    // depend on the app being known there.
    EXPECT_TRUE(runByCallChain(QStringLiteral("anything")));
    ASSERT_EQ(delegate.calls.size(), 1u);
    const handlerfakes::DelegateCall& request = delegate.calls.front();
    EXPECT_EQ(request.name, QStringLiteral("runAppByCallChain"));
    EXPECT_EQ(request.parameters.keys(),
              QStringList({QStringLiteral("appId"), QStringLiteral("context")}));
    EXPECT_EQ(request.parameters.value(QStringLiteral("appId")), QStringLiteral("anything"));
    const QVariant context = request.parameters.value(QStringLiteral("context"));
    // The delegate gets the context as a shared pointer in the variant, so the type name is part
    // of what the receiver relies on.
    EXPECT_STREQ(context.typeName(), "QSharedPointer<HostAppContext>");
    const auto pointer = context.value<QSharedPointer<HostAppContext>>();
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->mode(), 1);
    EXPECT_EQ(pointer->caller(), QStringLiteral("sx_kfinancetoolboxtab"));
    EXPECT_EQ(pointer->mainWindow(), &window);
    // Qt's conversion to a plain object pointer is registered with the type.
    EXPECT_TRUE(context.canConvert<QObject*>());
    EXPECT_EQ(context.value<QObject*>(), pointer.data());
    EXPECT_TRUE(runner.runs.empty());
    // The window is local and is destroyed before TearDown runs, so the application must stop
    // pointing at it here.
    application().mainWindow = nullptr;
    application().appCenterDelegateObject = nullptr;
}

struct DelegateAnswer
{
    QVariant answer;
    bool status;
};

void PrintTo(const DelegateAnswer& c, std::ostream* os)
{
    *os << (c.answer.isValid() ? c.answer.toString().toStdString() : std::string("no answer"));
}

class CallChainAnswer : public AppRunner, public ::testing::WithParamInterface<DelegateAnswer>
{};

// An invalid QVariant would convert to false, yet a delegate that gives no answer counts as
// success, so validity has to be considered apart from the value. A valid answer goes by its
// boolean conversion: 1 is true, while 0 and the text "false" are false.
TEST_P(CallChainAnswer, OnlyAFalseAnswerIsFailure)
{
    delegate.answer = GetParam().answer;
    application().appCenterDelegateObject = &delegate;
    EXPECT_EQ(runByCallChain(QStringLiteral("x")), GetParam().status);
    application().appCenterDelegateObject = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CallChainAnswer,
    ::testing::Values(DelegateAnswer{QVariant(), true}, DelegateAnswer{QVariant(true), true},
                      DelegateAnswer{QVariant(1), true}, DelegateAnswer{QVariant(false), false},
                      DelegateAnswer{QVariant(0), false},
                      DelegateAnswer{QVariant(QStringLiteral("false")), false}));

TEST_F(AppRunner, RunAppByCallChainWithoutDelegateOrIdIsFalse)
{
    EXPECT_FALSE(runByCallChain(QStringLiteral("x")));
    application().appCenterDelegateObject = &delegate;
    EXPECT_FALSE(runByCallChain(QString()));
    EXPECT_TRUE(delegate.calls.empty());
    application().appCenterDelegateObject = nullptr;
}

TEST(AppContextPointerType, IsRegisteredOnceUnderItsSharedPointerName)
{
    const int type = HostAppContext::pointerMetaType();
    EXPECT_EQ(HostAppContext::pointerMetaType(), type);
    EXPECT_STREQ(QMetaType(type).name(), "QSharedPointer<HostAppContext>");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_TRUE(
        (QMetaType::hasRegisteredConverterFunction<QSharedPointer<HostAppContext>, QObject*>()));
}

} // namespace
