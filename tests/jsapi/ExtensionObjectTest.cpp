/*
 * Checks the life of an extension object from the factory onwards: creation and adoption by the JS
 * core, interface queries, define, dispatch by identifier and the final release. Most tests create
 * the object through extensionFactory and release it themselves, while others go through a page
 * opened by FakeHost, which defines the object and finds functions by name. The function table is
 * shared by all objects, so a later define reuses it. Several tests take the core away to see that
 * calls then fail with E_FAIL.
 */
#include "FakeHost.h"

#include "jsapi/ExtensionFactory.h"
#include "jsapi/KFinanceToolBoxJsApi.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using fakehost::FakeHost;
using tessel::KFinanceToolBoxJsApi;

namespace {

// The caller receives the creation reference and has to release it. EXPECT is used because a fatal
// assertion cannot leave a function that returns a value.
KFinanceToolBoxJsApi* createExtension()
{
    HostJsExtensionObject* object = nullptr;
    EXPECT_EQ(tessel::extensionFactory(&object, nullptr), S_OK);
    return static_cast<KFinanceToolBoxJsApi*>(object);
}

// An identifier the object does not know, for the refusal case below.
constexpr IID kOtherIid = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

} // namespace

TEST(ExtensionFactory, EachCallMakesANewObjectOwnedByTheCore)
{
    FakeHost host;
    KFinanceToolBoxJsApi* first = createExtension();
    KFinanceToolBoxJsApi* second = createExtension();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, second);
    for (KFinanceToolBoxJsApi* object : {first, second}) {
        EXPECT_EQ(object->refCount(), 1u);
        std::int32_t flags = 0;
        object->flags(&flags);
        EXPECT_EQ(flags, 1);
    }
    // One adoption for each of the two objects made above.
    EXPECT_EQ(host.jsCore().registrarImpl.adoptCount, 2);
    // The creation reference was the core's: one release ends each object.
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
}

TEST(ExtensionFactory, WithoutJsCoreFailsAndCreatesNothing)
{
    // The fake core can still be inspected after its removal, which is how the adoption count is
    // read at the end.
    FakeHost host;
    host.removeJsCore();
    HostJsExtensionObject* object = nullptr;
    EXPECT_EQ(tessel::extensionFactory(&object, nullptr), E_FAIL);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(host.jsCore().registrarImpl.adoptCount, 0);
}

TEST(ExtensionFactory, ExportedAddressIsTheFactory)
{
    // The export hands the factory's address out in another type, so it is cast back before the
    // comparison.
    const auto factory = reinterpret_cast<HostExtensionFactory>(GetExtensionJsApiObj());
    EXPECT_EQ(factory, &tessel::extensionFactory);
}

TEST(ExtensionObject, QueryInterfaceAnswersItsTwoInterfacesOnly)
{
    FakeHost host;
    KFinanceToolBoxJsApi* object = createExtension();
    struct Case
    {
        const IID* iid;
        HRESULT expected;
    } cases[] = {{&IID_IUnknown, S_OK},
                 {&IID_HostJsExtensionObject, S_OK},
                 {&IID_HostBrowsersGroup, E_NOINTERFACE},
                 {&kOtherIid, E_NOINTERFACE}};
    for (const Case& c : cases) {
        // Starting from a non-null pointer shows that a refused query writes null instead of
        // leaving the variable alone.
        void* out = reinterpret_cast<void*>(0x1);
        const ULONG before = object->refCount();
        EXPECT_EQ(object->QueryInterface(*c.iid, &out), c.expected);
        if (c.expected == S_OK) {
            // Both accepted identifiers must give this same interface pointer, with one reference
            // added for the caller.
            EXPECT_EQ(out, static_cast<HostJsExtensionObject*>(object));
            EXPECT_EQ(object->refCount(), before + 1);
            object->Release();
        } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(object->refCount(), before);
        }
    }
    object->Release();
}

TEST(ExtensionObject, HandleAndFlagsAreTheCoresStorage)
{
    FakeHost host;
    KFinanceToolBoxJsApi* object = createExtension();
    // This number needs 37 bits, so a handle cut to 32 bits would be noticed.
    object->setHandle(0x123456789ALL);
    EXPECT_EQ(object->handle(), 0x123456789ALL);
    object->setFlags(5);
    std::int32_t flags = 0;
    object->flags(&flags);
    EXPECT_EQ(flags, 5);
    object->flags(nullptr); // nothing happens
    object->Release();
}

TEST(ExtensionObject, ClassIdIsAllocatedOnceAndRetriedWithoutCore)
{
    FakeHost host;
    KFinanceToolBoxJsApi* object = createExtension();
    // The failure must not be remembered as the class id. Once the core is back the next call gets
    // 7, and the one after that answers 7 from storage, so just one allocation is counted.
    host.removeJsCore();
    EXPECT_EQ(object->classId(), E_FAIL);
    host.restoreJsCore();
    EXPECT_EQ(object->classId(), 7);
    EXPECT_EQ(object->classId(), 7);
    EXPECT_EQ(host.jsCore().classIdsImpl.allocations, 1);
    object->Release();
}

TEST(ExtensionObject, FirstDefineBuildsTheTableLaterOnesReuseIt)
{
    FakeHost host;
    auto first = host.openPage({1, 1});
    EXPECT_EQ(first->functionCount(), 28u);
    const HostJsFunctionTable& table = KFinanceToolBoxJsApi::functionTable();
    // The address of the first entry is kept for comparison. A second compilation could double the
    // 28 entries or move them to other storage, and the size and address checks below would show
    // it.
    const HostJsFunctionEntry* firstEntry = table.entries().data();
    auto second = host.openPage({2, 2});
    EXPECT_EQ(second->functionCount(), 28u);
    EXPECT_EQ(table.size(), 28u);
    EXPECT_EQ(table.entries().data(), firstEntry) << "a later define must not compile again";
    EXPECT_EQ(second->functionId(QStringLiteral("isVip")),
              first->functionId(QStringLiteral("isVip")));
}

TEST(ExtensionObject, FunctionFilterDecidesWhichTableIsDefined)
{
    FakeHost host;
    // With the filter on, its answer selects the table: true defines the reduced one, here with
    // only "test" left, and false defines all 28 functions.
    host.jsCore().filterEnabled = true;
    host.jsCore().filterImpl.keepOnly = QStringList{QStringLiteral("test")};

    host.jsCore().filterImpl.answer = true;
    auto filtered = host.openPage({1, 1});
    EXPECT_EQ(filtered->functionCount(), 1u);
    EXPECT_TRUE(filtered->hasFunction(QStringLiteral("test")));
    EXPECT_EQ(filtered->call(QStringLiteral("test")).text(), QStringLiteral("OK"));
    EXPECT_EQ(host.jsCore().filterImpl.notifiedCalls, 1);

    host.jsCore().filterImpl.answer = false;
    auto full = host.openPage({2, 2});
    EXPECT_EQ(full->functionCount(), 28u);
    // The filter is asked at each define, once per page here, so an earlier answer is not reused.
    EXPECT_EQ(host.jsCore().filterImpl.filterCalls, 2);
}

TEST(ExtensionObject, DefineWithoutCoreFails)
{
    FakeHost host;
    // Created before the core goes away, because the factory needs the core as well.
    KFinanceToolBoxJsApi* object = createExtension();
    host.removeJsCore();
    EXPECT_EQ(object->define(nullptr, nullptr), E_FAIL);
    object->Release();
}

TEST(ExtensionObject, UnknownIdentifiersFailWithoutCallingAnything)
{
    FakeHost host;
    HostJsExtensionObject* object = host.page().extension();
    HostJsCallContext context{1, 100};
    HostJsArgList noArguments;
    // With 28 functions the values -1 and 28 lie just outside the valid range, and the two
    // extremes would expose an index calculation that overflows.
    for (std::int32_t id : {-1, 28, 1000, INT32_MIN, INT32_MAX}) {
        HostJsValue result;
        EXPECT_LT(object->invoke(&context, id, &noArguments, &result, nullptr, nullptr), 0) << id;
        EXPECT_LT(object->getProperty(&context, id, nullptr, &result, nullptr), 0) << id;
        EXPECT_LT(object->setProperty(&context, id, &result, nullptr), 0) << id;
        // A failed dispatch must leave the result as empty as it came.
        EXPECT_EQ(result.type(), VT_EMPTY);
    }
    // Functions are no properties.
    HostJsValue value;
    const std::int32_t testId = host.page().functionId(QStringLiteral("test"));
    EXPECT_LT(object->getProperty(&context, testId, nullptr, &value, nullptr), 0);
    EXPECT_LT(object->setProperty(&context, testId, &value, nullptr), 0);
}

TEST(ExtensionObject, InvokeWithoutCoreFails)
{
    FakeHost host;
    HostJsExtensionObject* object = host.page().extension();
    // The identifier is a valid one, looked up while the core is present, so the failures below
    // come from the missing core alone.
    const std::int32_t id = host.page().functionId(QStringLiteral("test"));
    host.removeJsCore();
    HostJsCallContext context{1, 100};
    HostJsArgList noArguments;
    HostJsValue result;
    EXPECT_EQ(object->invoke(&context, id, &noArguments, &result, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(object->getProperty(&context, id, nullptr, &result, nullptr), E_FAIL);
    EXPECT_EQ(object->setProperty(&context, id, &result, nullptr), E_FAIL);
    // The core is put back before the host and its page are destroyed.
    host.restoreJsCore();
}

TEST(ExtensionObject, InvokeCallsTheEntryAndFinishesTheCall)
{
    FakeHost host;
    // Opening the page must not count as a call: the baseline is taken first, and exactly one more
    // is expected after the call.
    const int finishedBefore = host.jsCore().registrarImpl.finishCount;
    const auto answer = host.page().call(QStringLiteral("test"));
    EXPECT_EQ(answer.status, HostJsCallHandled);
    EXPECT_EQ(answer.value.type(), VT_BSTR);
    EXPECT_EQ(answer.text(), QStringLiteral("OK"));
    EXPECT_EQ(host.jsCore().registrarImpl.finishCount, finishedBefore + 1);
}

TEST(ExtensionObject, ConcurrentAddRefReleaseKeepsTheCountAndFreesOnce)
{
    FakeHost host;
    KFinanceToolBoxJsApi* object = createExtension();
    // Each round takes and drops two references, so the 8 threads make 320000 AddRef calls and as
    // many Release calls. A count that was not atomic would very likely lose some of them. The
    // creation reference stays untouched throughout, so the object cannot die while a thread still
    // uses it.
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([object] {
            for (int i = 0; i < kRounds; ++i) {
                object->AddRef();
                object->AddRef();
                object->Release();
                object->Release();
            }
        });
    }
    // All threads must have finished before the count is read and the last reference dropped.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(object->refCount(), 1u);
    EXPECT_EQ(object->Release(), 0u); // the sanitizer build catches a second free
}
