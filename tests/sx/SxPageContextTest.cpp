// sx's page contexts with the add-in's real extension object and no browser: calls, callbacks
// during a call, page functions that are released with the call or kept, and contexts that end.

#include "js/SxPageContext.h"
#include "js/SxJsCore.h"

#include "jsapi/ExtensionFactory.h"

#include "host/base/HostApplication.h"
#include "host/base/HostRuntime.h"
#include "host/base/HostServiceScope.h"
#include "host/ui/HostSkin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Supplies the skin whose dark mode the tests switch, which makes the add-in call its theme
// subscribers outside any page call.
class SkinApplication final : public HostApplication
{
public:
    HostSkin* skin() override { return &skinObject; }
    HostSkin skinObject;
};

class PageContextTest : public testing::Test
{
protected:
    PageContextTest()
    {
        core.install();
        // Scripts the context would run in a page are collected in a list, so a test can tell a
        // callback sent later from one carried in an answer.
        context = core.createContext(1, nullptr, QUrl(), QStringLiteral("__sxDeliver"),
                                     [this](const QString& script) { scripts << script; });
        context->addExtension(QStringLiteral("Extension"), &tessel::extensionFactory, QUrl());
    }

    ~PageContextTest() override
    {
        // The context goes before the core that made it is uninstalled, and before the members are
        // destroyed, since its script callback appends to one of them.
        context.reset();
        core.uninstall();
    }

    // The function's number from the context's description of itself.
    int functionId(const QString& name) const
    {
        const std::vector<SxBridgeProtocol::Extension> extensions = context->describe();
        for (const auto& [functionName, id] : extensions.at(0).functions) {
            if (functionName == name)
                return id;
        }
        // No such name. A request with this number would be refused, so a misspelt name fails the
        // test that uses it.
        return -1;
    }

    SxBridgeProtocol::CallAnswer call(const QString& name, const QJsonArray& arguments)
    {
        return context->call({0, functionId(name), arguments});
    }

    // The order of these members matters: each scope follows the object it installs and so ends
    // before that object does, and the core comes after both scopes, so it is destroyed while the
    // runtime and the application are still installed.
    HostRuntime runtime;
    HostServiceScope<HostRuntime> runtimeScope{&runtime};
    SkinApplication application;
    HostServiceScope<HostApplication> applicationScope{&application};
    SxJsCore core;
    std::shared_ptr<SxPageContext> context;
    QStringList scripts;
};

TEST_F(PageContextTest, DescribesTheExtensionsFunctions)
{
    const std::vector<SxBridgeProtocol::Extension> extensions = context->describe();
    ASSERT_EQ(extensions.size(), 1u);
    EXPECT_EQ(extensions[0].name, QStringLiteral("Extension"));
    // The exact count makes a function added to or removed from the extension show up here.
    EXPECT_EQ(extensions[0].functions.size(), 28u);
    EXPECT_GE(functionId(QStringLiteral("test")), 0);
}

TEST_F(PageContextTest, AnswersAResultAndRefusesWhatNoPageShouldSend)
{
    const SxBridgeProtocol::CallAnswer test = call(QStringLiteral("test"), {});
    EXPECT_EQ(test.status, HostJsCallHandled);
    EXPECT_TRUE(test.hasValue);
    EXPECT_EQ(test.value, QJsonValue(QStringLiteral("OK")));
    EXPECT_TRUE(test.callbacks.isEmpty());
    EXPECT_TRUE(test.released.isEmpty());
    // A wrong count is the add-in's refusal; unknown extensions, functions and too many
    // arguments are the core's.
    const SxBridgeProtocol::CallAnswer wrongCount = call(QStringLiteral("msgBox"), {1});
    EXPECT_EQ(wrongCount.status, HostJsCallRefused);
    EXPECT_EQ(wrongCount.refusal, QStringLiteral("refused: expects 5 arguments, got 1"))
        << "the page's console is told why";
    EXPECT_TRUE(test.refusal.isEmpty());
    // The loop includes its bound, so this list holds one argument more than the limit: 65 where
    // the limit is 64.
    QJsonArray tooMany;
    for (int i = 0; i <= SxPageContext::kMaxArguments; ++i)
        tooMany.append(i);
    // With a single extension, index 1 is just past the end and -1 just before the start; the
    // third row names a function id that is not bound, and the last breaks only the argument
    // limit.
    const SxBridgeProtocol::CallRequest refused[] = {
        {1, functionId(QStringLiteral("test")), {}},
        {-1, functionId(QStringLiteral("test")), {}},
        {0, 999, {}},
        {0, functionId(QStringLiteral("test")), tooMany}};
    for (const SxBridgeProtocol::CallRequest& request : refused) {
        const SxBridgeProtocol::CallAnswer answer = context->call(request);
        EXPECT_EQ(answer.status, HostJsCallRefused) << request.extension << " " << request.function;
        EXPECT_FALSE(answer.hasValue);
    }
    EXPECT_TRUE(context->call(refused[3]).refusal.contains(QStringLiteral("more than the 64")));
}

// The add-in calls the page function before its own call returns. That callback is queued in the
// answer instead of being sent as a script, and the function's release travels with it.
TEST_F(PageContextTest, ACallbackDuringTheCallTravelsInItsAnswerWithItsRelease)
{
    const SxBridgeProtocol::CallAnswer answer =
        call(QStringLiteral("isVip"), {QJsonObject{{SxBridgeProtocol::kFunctionTag, 5}}});
    const QJsonArray callbacks = answer.callbacks;
    ASSERT_EQ(callbacks.size(), 1);
    // A queued callback is a pair of function number and argument list, here [5, ["{...}"]]; the
    // argument is JSON kept as a text, not a parsed object.
    EXPECT_EQ(callbacks.at(0).toArray().at(0).toInt(), 5);
    EXPECT_TRUE(callbacks.at(0).toArray().at(1).toArray().at(0).toString().contains(
        QStringLiteral("\"code\"")));
    EXPECT_EQ(answer.released, QJsonArray{5}) << "the one-shot function is let go at once";
    EXPECT_EQ(context->liveFunctionCount(), 0u);
    EXPECT_TRUE(scripts.isEmpty());
}

// A function the page sends where none is taken, or with a call that is refused before it runs:
// no native code holds it, so the answer lets it go, or the page would keep it for ever.
TEST_F(PageContextTest, AFunctionNoNativeCodeTookIsLetGoInTheAnswer)
{
    const auto fn = [](int number) {
        return QJsonObject{{SxBridgeProtocol::kFunctionTag, number}};
    };
    // Function 7 is repeated 65 times, yet it must be released once.
    QJsonArray tooMany;
    for (int i = 0; i <= SxPageContext::kMaxArguments; ++i)
        tooMany.append(fn(7));
    const struct
    {
        const char* name;
        // The number at the end of each row is the one function the answer must let go.
        SxBridgeProtocol::CallRequest request;
        int number;
    } cases[] = {
        {"where a text is declared",
         {0, functionId(QStringLiteral("calculateFormula")), {fn(4)}},
         4},
        {"twice where texts are declared",
         {0, functionId(QStringLiteral("dataCollect")), {fn(5), fn(5)}},
         5},
        {"with too many arguments", {0, functionId(QStringLiteral("isVip")), tooMany}, 7},
        {"to no function", {0, 999999, {fn(8)}}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is compared, so a number released twice, as could happen with function 5,
        // fails as well as one left out.
        EXPECT_EQ(context->call(c.request).released, QJsonArray{c.number});
        EXPECT_EQ(context->liveFunctionCount(), 0u);
    }
}

TEST_F(PageContextTest, AKeptFunctionIsCalledLaterAsDataAndNotAfterTheContextEnds)
{
    const SxBridgeProtocol::CallAnswer answer =
        call(QStringLiteral("onThemeChange"), {QJsonObject{{QStringLiteral("f"), 9}}});
    EXPECT_TRUE(answer.released.isEmpty()) << "the subscription keeps its function";
    EXPECT_EQ(context->liveFunctionCount(), 1u);

    // No call is running now, so there is no answer to carry the callback and it has to go out as
    // a script.
    application.skinObject.setDarkSkin(true);
    ASSERT_EQ(scripts.size(), 1);
    // The delivery names its context by the second part of the id.
    const QString call = QStringLiteral("window.__sxDeliver(%1,").arg(context->id().second);
    const QString script = scripts.first();
    const int start = script.indexOf(call);
    ASSERT_GE(start, 0) << script.toStdString();
    ASSERT_TRUE(script.endsWith(QStringLiteral(");")));
    // The delivery is one string literal: data for the keeper, which hands it on as text.
    const QString literal =
        script.mid(start + call.size(), script.size() - start - call.size() - 2);
    // Two layers are undone here: the first parse turns the script literal into a text, and the
    // second turns that text into the delivery, [9, ["{\"code\":0..."]]. The slice above drops the
    // closing ");".
    const QJsonArray wrapped = QJsonDocument::fromJson(("[" + literal + "]").toUtf8()).array();
    ASSERT_TRUE(wrapped.at(0).isString()) << script.toStdString();
    const QJsonArray delivery = QJsonDocument::fromJson(wrapped.at(0).toString().toUtf8()).array();
    EXPECT_EQ(delivery.at(0).toInt(), 9);
    EXPECT_TRUE(delivery.at(1).toArray().at(0).toString().startsWith(QStringLiteral("{\"code\":0")))
        << "the JSON text arrives as a text: " << script.toStdString();

    context->close();
    EXPECT_EQ(context->liveFunctionCount(), 0u) << "told of the end, the add-in let it go";
    // Switching back is a real change of skin, so a subscription that had survived the close would
    // add a second script.
    application.skinObject.setDarkSkin(false);
    EXPECT_EQ(scripts.size(), 1) << "a late call to an ended context does nothing";
}

// The page's number is the function's identity: the subscription and the later call share one
// entry, which is released only when the last holder lets go.
TEST_F(PageContextTest, TheSameFunctionPassedTwiceIsOneFunction)
{
    call(QStringLiteral("onThemeChange"), {QJsonObject{{QStringLiteral("f"), 3}}});
    const SxBridgeProtocol::CallAnswer answer =
        call(QStringLiteral("isVip"), {QJsonObject{{QStringLiteral("f"), 3}}});
    EXPECT_EQ(answer.callbacks.size(), 1);
    // isVip is done with function 3, but releasing it here would make the page drop a function the
    // subscription still calls.
    EXPECT_TRUE(answer.released.isEmpty()) << "still held by the subscription";
    EXPECT_EQ(context->liveFunctionCount(), 1u);
    const SxBridgeProtocol::CallAnswer off = call(QStringLiteral("offThemeChange"), {});
    // Unsubscribing removes the last holder, so the release comes in the answer to this call.
    EXPECT_EQ(off.released, QJsonArray{3});
}

} // namespace
