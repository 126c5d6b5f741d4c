#include "FakeHost.h"

#include "jsapi/JsCallback.h"
#include "jsapi/JsFunctionRegistry.h"
#include "jsapi/KFinanceToolBoxJsApi.h"

#include <gtest/gtest.h>

using fakehost::FakeHost;

namespace {

constexpr VARTYPE S = VT_BSTR, I = VT_INT, B = VT_BOOL, F = VT_UNKNOWN;

struct DeclaredRow
{
    const char16_t* name;
    int result;
    std::vector<VARTYPE> arguments;
};

// The declared shape of every "Extension" function, in registration order.
const std::vector<DeclaredRow> kDeclared = {
    {u"test", S, {}},
    {u"getColor", S, {}},
    {u"calculateFormula", S, {S}},
    {u"getAppStatus", S, {S}},
    {u"runApp", S, {S}},
    {u"runAppByCallChain", S, {S}},
    {u"msgBox", 0, {I, I, S, S, S}},
    {u"readRegInt", I, {S, S, I}},
    {u"writeRegInt", 0, {S, S, I}},
    {u"getUserId", S, {}},
    {u"isLogin", B, {}},
    {u"login", 0, {S, B}},
    {u"isVip", 0, {F}},
    {u"getPurchaseSkuInfo", 0, {F}},
    {u"buyVaroVip", 0, {S, S, S}},
    {u"buyPlimVip", 0, {S, S, S}},
    {u"getSystemInfo", 0, {F}},
    {u"onThemeChange", 0, {F}},
    {u"offThemeChange", 0, {}},
    {u"openWebUrl", 0, {S}},
    {u"showDialog", B, {S, S, I, I, B}},
    {u"hideDialog", 0, {}},
    {u"reshowDialog", 0, {}},
    {u"showTaskPane", B, {S, S}},
    {u"dataCollect", 0, {S, S}},
    {u"closeRibbon", B, {S}},
    {u"feedback", 0, {S}},
    {u"setAppName", 0, {S}},
};

std::vector<HostJsValue> argumentsOfTypes(FakeHost& host, const std::vector<VARTYPE>& types,
                                          std::size_t count)
{
    std::vector<HostJsValue> values;
    for (std::size_t i = 0; i < count; ++i) {
        const VARTYPE vt = i < types.size() ? types[i] : S;
        if (vt == S)
            values.push_back(FakeHost::str(QStringLiteral("x")));
        else if (vt == I)
            values.push_back(FakeHost::num(1));
        else if (vt == B)
            values.push_back(FakeHost::flag(false));
        else
            values.push_back(host.page().function());
    }
    return values;
}

} // namespace

TEST(FunctionTable, RegistersTheTwentyEightFunctionsWithTheirDeclaredTypes)
{
    FakeHost host;
    host.page(); // the first define compiles the table
    const auto& entries = tessel::KFinanceToolBoxJsApi::functionTable().entries();
    ASSERT_EQ(entries.size(), kDeclared.size());
    for (std::size_t i = 0; i < kDeclared.size(); ++i) {
        const DeclaredRow& declared = kDeclared[i];
        const HostJsFunctionEntry& entry = entries[i];
        SCOPED_TRACE(QString::fromStdU16String(declared.name).toStdString());
        EXPECT_EQ(entry.name, std::u16string(declared.name));
        EXPECT_EQ(entry.kind, HostJsFunctionKind);
        EXPECT_EQ(entry.resultType, declared.result);
        ASSERT_EQ(entry.argumentTypes.size(), declared.arguments.size());
        for (std::size_t a = 0; a < declared.arguments.size(); ++a) {
            const VARIANT& descriptor = entry.argumentTypes[a];
            EXPECT_EQ(descriptor.vt, declared.arguments[a]);
            EXPECT_EQ(descriptor.wReserved1, 0);
            EXPECT_EQ(descriptor.wReserved2, declared.arguments[a] == F ? 2 : 0);
            EXPECT_EQ(descriptor.wReserved3, 0);
            EXPECT_EQ(descriptor.llVal, 0);
        }
    }
}

TEST(FunctionTable, WrongArgumentCountsAreRefusedWithoutTouchingTheResult)
{
    FakeHost host;
    for (const DeclaredRow& declared : kDeclared) {
        const QString name = QString::fromStdU16String(declared.name);
        SCOPED_TRACE(name.toStdString());
        const std::size_t expected = declared.arguments.size();
        if (expected == 0)
            continue; // functions without arguments ignore the list
        const bool atLeastOne = name == QLatin1String("getAppStatus") ||
                                name == QLatin1String("runApp") ||
                                name == QLatin1String("runAppByCallChain");
        std::vector<std::size_t> wrongCounts{0};
        if (!atLeastOne) {
            wrongCounts.push_back(expected - 1);
            wrongCounts.push_back(expected + 1);
        }
        for (std::size_t count : wrongCounts) {
            if (count == expected)
                continue;
            const auto answer = host.page().call(name, argumentsOfTypes(host, declared.arguments, count));
            EXPECT_EQ(answer.status, HostJsCallRefused) << count << " arguments";
            EXPECT_EQ(answer.value.type(), VT_EMPTY);
        }
    }
    EXPECT_TRUE(host.invoker().calls.empty());
}

TEST(FunctionTable, FunctionsWithoutArgumentsIgnoreExtraArguments)
{
    FakeHost host;
    const auto answer = host.page().call(QStringLiteral("test"), {FakeHost::num(1), FakeHost::str({})});
    EXPECT_EQ(answer.status, HostJsCallHandled);
    EXPECT_EQ(answer.text(), QStringLiteral("OK"));
}

TEST(FunctionTable, ResultsAreWrittenInTheirDeclaredForm)
{
    FakeHost host;
    const auto text = host.page().call(QStringLiteral("test"));
    EXPECT_EQ(text.value.type(), VT_BSTR);
    EXPECT_EQ(SysStringLen(text.value.variant().bstrVal), 2u);

    const auto integer = host.page().call(QStringLiteral("readRegInt"),
        {FakeHost::str(QStringLiteral("g")), FakeHost::str(QStringLiteral("never-written")), FakeHost::num(7)});
    EXPECT_EQ(integer.status, HostJsCallHandled);
    EXPECT_EQ(integer.value.type(), VT_I4);
}

TEST(PageCallback, NullAndEmptyFunctionsAreNotCalled)
{
    FakeHost host;
    const QString json = QStringLiteral("{\"code\":0}");
    EXPECT_FALSE(tessel::callPageFunction(tessel::KJSCallbackRef({1, 100}, FakeHost::null()), json));
    EXPECT_FALSE(tessel::callPageFunction(tessel::KJSCallbackRef({1, 100}, HostJsValue()), json));
    EXPECT_FALSE(tessel::callPageFunction(tessel::KJSCallbackRef(), json));
    EXPECT_TRUE(host.invoker().calls.empty());
}

TEST(PageCallback, AFunctionIsCalledWithOneJsonTextInItsContext)
{
    FakeHost host;
    const tessel::KJSCallbackRef callback({3, 42}, host.page().function());
    EXPECT_TRUE(tessel::callPageFunction(callback, QStringLiteral("{\"code\":0}")));
    ASSERT_EQ(host.invoker().calls.size(), 1u);
    const auto& call = host.invoker().calls.front();
    EXPECT_EQ(call.context, (HostJsCallContext{3, 42}));
    EXPECT_EQ(call.jsonText, QStringLiteral("{\"code\":0}"));
    EXPECT_EQ(call.flags, 1);
    EXPECT_GE(call.functionId, 1);
}

TEST(PageCallback, WithoutJsCoreNothingIsCalled)
{
    FakeHost host;
    const tessel::KJSCallbackRef callback({3, 42}, host.page().function());
    host.removeJsCore();
    EXPECT_FALSE(tessel::callPageFunction(callback, QStringLiteral("{}")));
    host.restoreJsCore();
    EXPECT_TRUE(host.invoker().calls.empty());
}

TEST(PageCallback, HoldersKeepThePageFunctionAliveUntilReset)
{
    const int before = fakehost::FakeJsFunction::liveCount();
    {
        FakeHost host;
        tessel::KJSCallbackRef callback({1, 1}, host.page().function());
        tessel::KJSCallbackRef copy = callback;
        EXPECT_EQ(fakehost::FakeJsFunction::liveCount(), before + 1);
        callback.reset();
        EXPECT_TRUE(copy.isCallable());
        EXPECT_FALSE(callback.isCallable());
        EXPECT_EQ(callback.context(), HostJsCallContext());
        copy.reset();
        EXPECT_EQ(fakehost::FakeJsFunction::liveCount(), before);
    }
}
