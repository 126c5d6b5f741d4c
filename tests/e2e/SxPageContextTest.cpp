// sx's page contexts with the add-in's real extension object and no browser: calls, callbacks
// during a call, page functions that are released with the call or kept, and contexts that end.

#include "js/SxPageContext.h"
#include "js/SxJsCore.h"

#include "jsapi/ExtensionFactory.h"

#include "host/HostApplication.h"
#include "host/HostRuntime.h"
#include "host/HostSkin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sends a page context the JSON arrays a page would send and checks the JSON text it answers. The
// fixture installs the host objects and the core, then creates one context with one extension;
// scripts meant for the page are collected in a list. A callback made during a call comes back in
// that call's answer, while a later one, set off here by a skin change, arrives as a script. The
// count of live functions shows which page functions are still held.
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
        HostRuntime::install(&runtime);
        HostApplication::install(&application);
        core.install();
        context = core.createContext(1, nullptr, QUrl(), QStringLiteral("__sxDeliver"),
                                     [this](const QString& script) { scripts << script; });
        context->addExtension(QStringLiteral("Extension"), &tessel::extensionFactory, QUrl());
    }

    ~PageContextTest() override
    {
        // Teardown reverses the constructor's order. The reset also has to happen here because the
        // context's script handler appends to scripts, which is declared after context and so
        // would be destroyed before it.
        context.reset();
        core.uninstall();
        HostApplication::install(nullptr);
        HostRuntime::install(nullptr);
    }

    // The function's number from the context's description of itself.
    int functionId(const QString& name) const
    {
        // Each entry of "fns" is a pair of name and number, and the extension added by the fixture
        // is the first in "ext".
        const QJsonArray functions = context->describe()
                                         .value(QStringLiteral("ext"))
                                         .toArray()
                                         .at(0)
                                         .toObject()
                                         .value(QStringLiteral("fns"))
                                         .toArray();
        for (const QJsonValue& entry : functions) {
            if (entry.toArray().at(0).toString() == name)
                return entry.toArray().at(1).toInt();
        }
        // A request with -1 is refused, so a misspelt name shows up as a refusal and not as a call
        // to another function.
        return -1;
    }

    QJsonArray call(const QString& name, const QJsonArray& arguments)
    {
        // The second element, 0, picks the only extension. The answer has five places; the fourth
        // holds callbacks made during the call and the fifth the numbers of released functions,
        // each 0 when there are none.
        const QString answer = context->call(QJsonArray{1, 0, functionId(name), arguments});
        return QJsonDocument::fromJson(answer.toUtf8()).array();
    }

    HostRuntime runtime;
    SkinApplication application;
    SxJsCore core;
    std::shared_ptr<SxPageContext> context;
    QStringList scripts;
};

TEST_F(PageContextTest, DescribesTheExtensionsFunctions)
{
    const QJsonObject description = context->describe();
    EXPECT_EQ(qint64(description.value(QStringLiteral("doc")).toDouble()), context->id().second);
    EXPECT_EQ(description.value(QStringLiteral("ext"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("fns"))
                  .toArray()
                  .size(),
              28);
    EXPECT_GE(functionId(QStringLiteral("test")), 0);
}

TEST_F(PageContextTest, AnswersAResultAndRefusesWhatNoPageShouldSend)
{
    EXPECT_EQ(call(QStringLiteral("test"), {}), (QJsonArray{0, 1, QStringLiteral("OK"), 0, 0}));
    // A wrong count is the add-in's refusal; malformed requests are the core's.
    EXPECT_EQ(call(QStringLiteral("msgBox"), {1}), (QJsonArray{1, 0, QJsonValue::Null, 0, 0}));
    const QString refused = QStringLiteral("[1,0,null,0,0]");
    QJsonArray tooMany;
    // The <= is deliberate: counting from 0 through kMaxArguments gives one argument more than the
    // limit.
    for (int i = 0; i <= SxPageContext::kMaxArguments; ++i)
        tooMany.append(i);
    // Each request breaks one rule: an extension index out of range, a function number that is
    // unknown, fractional, huge or negative, arguments that are no array or are absent, or too
    // many of them. Cut down to an integer, 0.5 would become 0 and name a real function.
    for (const QJsonArray& request :
         {QJsonArray{1, 5, 0, QJsonArray()}, QJsonArray{1, 0, 999, QJsonArray()},
          QJsonArray{1, 0, 0.5, QJsonArray()}, QJsonArray{1, 0, 1e300, QJsonArray()},
          QJsonArray{1, 0, -1, QJsonArray()}, QJsonArray{1, 0, 0, QJsonObject()},
          QJsonArray{1, -1, 0, QJsonArray()}, QJsonArray{1, 0, 0},
          QJsonArray{1, 0, functionId(QStringLiteral("test")), tooMany}})
        EXPECT_EQ(context->call(request), refused) << QJsonDocument(request).toJson().constData();
}

TEST_F(PageContextTest, ACallbackDuringTheCallTravelsInItsAnswerWithItsRelease)
{
    // {"f": 5} stands for a page function; only its number crosses over.
    const QJsonArray answer =
        call(QStringLiteral("isVip"), {QJsonObject{{QStringLiteral("f"), 5}}});
    ASSERT_EQ(answer.size(), 5);
    const QJsonArray callbacks = answer.at(3).toArray();
    ASSERT_EQ(callbacks.size(), 1);
    // A callback is [number, arguments], here [5, [text]], where the text is itself JSON.
    EXPECT_EQ(callbacks.at(0).toArray().at(0).toInt(), 5);
    EXPECT_TRUE(callbacks.at(0).toArray().at(1).toArray().at(0).toString().contains(
        QStringLiteral("\"code\"")));
    EXPECT_EQ(answer.at(4).toArray(), QJsonArray{5}) << "the one-shot function is let go at once";
    EXPECT_EQ(context->liveFunctionCount(), 0u);
    // The callback went out in the answer, so a script as well would run it twice.
    EXPECT_TRUE(scripts.isEmpty());
}

TEST_F(PageContextTest, AKeptFunctionIsCalledLaterAsDataAndNotAfterTheContextEnds)
{
    const QJsonArray answer =
        call(QStringLiteral("onThemeChange"), {QJsonObject{{QStringLiteral("f"), 9}}});
    EXPECT_EQ(answer.at(4), QJsonValue(0)) << "the subscription keeps its function";
    EXPECT_EQ(context->liveFunctionCount(), 1u);

    // No call is under way now, so the notification has no answer to travel in and becomes a
    // script.
    application.skinObject.setDarkSkin(true);
    ASSERT_EQ(scripts.size(), 1);
    // The script names the document it is meant for, in the form window.__sxDeliver(doc,literal);
    // and the cut below drops this prefix and the final two characters.
    const QString call = QStringLiteral("window.__sxDeliver(%1,").arg(context->id().second);
    const QString script = scripts.first();
    const int start = script.indexOf(call);
    ASSERT_GE(start, 0) << script.toStdString();
    ASSERT_TRUE(script.endsWith(QStringLiteral(");")));
    // The delivery is one string literal: data for the keeper, which hands it on as text.
    const QString literal =
        script.mid(start + call.size(), script.size() - start - call.size() - 2);
    // QJsonDocument takes an array or object at the top level, so the bare literal is put in
    // brackets first. The string inside is then parsed again and gives [9, [text]].
    const QJsonArray wrapped = QJsonDocument::fromJson(("[" + literal + "]").toUtf8()).array();
    ASSERT_TRUE(wrapped.at(0).isString()) << script.toStdString();
    const QJsonArray delivery = QJsonDocument::fromJson(wrapped.at(0).toString().toUtf8()).array();
    EXPECT_EQ(delivery.at(0).toInt(), 9);
    EXPECT_TRUE(delivery.at(1).toArray().at(0).toString().startsWith(QStringLiteral("{\"code\":0")))
        << "the JSON text arrives as a text: " << script.toStdString();

    context->close();
    EXPECT_EQ(context->liveFunctionCount(), 0u) << "told of the end, the add-in let it go";
    application.skinObject.setDarkSkin(false);
    EXPECT_EQ(scripts.size(), 1) << "a late call to an ended context does nothing";
}

TEST_F(PageContextTest, TheSameFunctionPassedTwiceIsOneFunction)
{
    call(QStringLiteral("onThemeChange"), {QJsonObject{{QStringLiteral("f"), 3}}});
    const QJsonArray answer =
        call(QStringLiteral("isVip"), {QJsonObject{{QStringLiteral("f"), 3}}});
    // Function 3 is called back once, but its number is not in the release place, since the
    // earlier subscription still needs it.
    EXPECT_EQ(answer.at(3).toArray().size(), 1);
    EXPECT_EQ(answer.at(4), QJsonValue(0)) << "still held by the subscription";
    EXPECT_EQ(context->liveFunctionCount(), 1u);
    const QJsonArray off = call(QStringLiteral("offThemeChange"), {});
    // Ending the subscription drops the last hold, so only this answer releases 3.
    EXPECT_EQ(off.at(4).toArray(), QJsonArray{3});
}

} // namespace
