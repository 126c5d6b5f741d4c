/*
 * Compares the compiled function table with the list in the declared namespace, then calls
 * functions through a fake page to check argument counts and result types. The second half covers
 * KJSCallbackRef, which holds a page function with its call context, and callPageFunction, which
 * passes it one JSON text. The fake invoker records each call that reaches the page, so an empty
 * record proves that nothing was called.
 */
#include "DeclaredFunctions.h"
#include "FakeHost.h"

#include "jsapi/JsCallback.h"
#include "jsapi/JsFunctionRegistry.h"
#include "jsapi/KFinanceToolBoxJsApi.h"

#include <gtest/gtest.h>

using fakehost::FakeHost;

namespace {

using declared::B;
using declared::F;
using declared::I;
using declared::S;

// Makes one sample value per requested type, in the same order. A type that matches none of the
// first three gets a new page function, so the page must be available.
std::vector<HostJsValue> argumentsOfTypes(FakeHost& host, const std::vector<VARTYPE>& types)
{
    std::vector<HostJsValue> values;
    for (VARTYPE vt : types) {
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
    const std::vector<declared::Function>& functions = declared::functions();
    // Fatal on a mismatch, because the loop uses one index for both lists. Entry i must match
    // declaration i, so the order is checked along with the contents.
    ASSERT_EQ(entries.size(), functions.size());
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const declared::Function& function = functions[i];
        const HostJsFunctionEntry& entry = entries[i];
        SCOPED_TRACE(function.text());
        EXPECT_EQ(entry.name, std::u16string(function.name));
        EXPECT_EQ(entry.kind, HostJsFunctionKind);
        EXPECT_EQ(entry.resultType, function.result);
        ASSERT_EQ(entry.argumentTypes.size(), function.arguments.size());
        for (std::size_t a = 0; a < function.arguments.size(); ++a) {
            const VARIANT& descriptor = entry.argumentTypes[a];
            EXPECT_EQ(descriptor.vt, function.arguments[a]);
            EXPECT_EQ(descriptor.wReserved1, 0);
            // This field is the only mark in a descriptor besides its type: 2 for one of the
            // declared types and 0 for the others. The remaining fields must stay zero.
            EXPECT_EQ(descriptor.wReserved2, function.arguments[a] == F ? 2 : 0);
            EXPECT_EQ(descriptor.wReserved3, 0);
            EXPECT_EQ(descriptor.llVal, 0);
        }
    }
}

TEST(FunctionTable, WrongArgumentCountsAreRefusedWithoutTouchingTheResult)
{
    FakeHost host;
    for (const declared::Function& function : declared::functions()) {
        SCOPED_TRACE(function.text());
        // The arguments have the declared types as far as possible, so that the count is the
        // reason for the refusal.
        for (std::size_t count : declared::wrongArgumentCounts(function)) {
            const auto answer =
                host.page().call(QString::fromStdU16String(function.name),
                                 argumentsOfTypes(host, declared::argumentTypes(function, count)));
            EXPECT_EQ(answer.status, HostJsCallRefused) << count << " arguments";
            EXPECT_EQ(answer.value.type(), VT_EMPTY);
        }
    }
    // Some of the refused calls may have carried page functions, and none of those may have been
    // called either.
    EXPECT_TRUE(host.invoker().calls.empty());
}

TEST(FunctionTable, FunctionsWithoutArgumentsIgnoreExtraArguments)
{
    FakeHost host;
    // A function declared without arguments is not held to a count: two extra values are passed
    // and the call is still handled.
    const auto answer =
        host.page().call(QStringLiteral("test"), {FakeHost::num(1), FakeHost::str({})});
    EXPECT_EQ(answer.status, HostJsCallHandled);
    EXPECT_EQ(answer.text(), QStringLiteral("OK"));
}

TEST(FunctionTable, ResultsAreWrittenInTheirDeclaredForm)
{
    FakeHost host;
    const auto text = host.page().call(QStringLiteral("test"));
    EXPECT_EQ(text.value.type(), VT_BSTR);
    // SysStringLen counts UTF-16 units without the terminator, so "OK" gives 2 and not its 4
    // bytes.
    EXPECT_EQ(SysStringLen(text.value.variant().bstrVal), 2u);

    // Only the status and the result type are checked here, not the number that comes back.
    const auto integer =
        host.page().call(QStringLiteral("readRegInt"),
                         {FakeHost::str(QStringLiteral("g")),
                          FakeHost::str(QStringLiteral("never-written")), FakeHost::num(7)});
    EXPECT_EQ(integer.status, HostJsCallHandled);
    EXPECT_EQ(integer.value.type(), VT_I4);
}

TEST(PageCallback, NullAndEmptyFunctionsAreNotCalled)
{
    FakeHost host;
    const QString json = QStringLiteral("{\"code\":0}");
    // Three ways of having no function: a null value, an empty value and a reference built from
    // nothing. Each returns false before the invoker is reached.
    EXPECT_FALSE(
        tessel::callPageFunction(tessel::KJSCallbackRef({1, 100}, FakeHost::null()), json));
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
    // The context given to the reference must reach the invoker unchanged, as the page function
    // belongs to it.
    EXPECT_EQ(call.context, (HostJsCallContext{3, 42}));
    EXPECT_EQ(call.jsonText, QStringLiteral("{\"code\":0}"));
    EXPECT_EQ(call.flags, 1);
    EXPECT_GE(call.functionId, 1);
}

TEST(PageCallback, WithoutJsCoreNothingIsCalled)
{
    FakeHost host;
    // The reference is built while the core is present, so it does hold a function and only the
    // call itself can fail.
    const tessel::KJSCallbackRef callback({3, 42}, host.page().function());
    host.removeJsCore();
    EXPECT_FALSE(tessel::callPageFunction(callback, QStringLiteral("{}")));
    host.restoreJsCore();
    EXPECT_TRUE(host.invoker().calls.empty());
}

TEST(PageCallback, HoldersKeepThePageFunctionAliveUntilReset)
{
    // The live count is static and shared with other tests, so it is compared with this starting
    // number.
    const int before = fakehost::FakeJsFunction::liveCount();
    {
        FakeHost host;
        tessel::KJSCallbackRef callback({1, 1}, host.page().function());
        tessel::KJSCallbackRef copy = callback;
        // The copy shares the function instead of making another: one more is alive, not two.
        EXPECT_EQ(fakehost::FakeJsFunction::liveCount(), before + 1);
        // Resetting one holder clears its function and context but leaves the copy callable. The
        // function goes only when the copy is reset too.
        callback.reset();
        EXPECT_TRUE(copy.isCallable());
        EXPECT_FALSE(callback.isCallable());
        EXPECT_EQ(callback.context(), HostJsCallContext());
        copy.reset();
        EXPECT_EQ(fakehost::FakeJsFunction::liveCount(), before);
    }
}

TEST(PageCallback, ASpentCallbackHoldsNothingAndResetMakesItFreshAgain)
{
    const int before = fakehost::FakeJsFunction::liveCount();
    FakeHost host;
    tessel::KJSCallbackRef callback({1, 1}, host.page().function());
    EXPECT_FALSE(callback.isSpent());
    // Spending releases the page function at once, although the reference object lives on. The
    // spent mark sets it apart from a reference that is merely empty, and reset removes that mark
    // as well.
    callback.spend();
    EXPECT_TRUE(callback.isSpent());
    EXPECT_FALSE(callback.isCallable());
    EXPECT_EQ(fakehost::FakeJsFunction::liveCount(), before);
    callback.reset();
    EXPECT_FALSE(callback.isSpent());
}
