/*
 * Sets up a full set of host services for one test and plays the page that calls into the add-in.
 * FakeHost installs the services and opens pages; a FakePage runs the extension factory, takes the
 * object left in its slot and lets it bind its function names to ids, which later calls look up.
 * Call-backs end in FakeInvoker, which records them and checks their context against the pages
 * already released. Teardown runs the other way: page, orphans and groups go while the services
 * are still installed, and only then are leftover function references and widgets counted.
 */
#include "FakeHost.h"

#include "host/base/HostServiceScope.h"
#include "jsapi/ExtensionFactory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace fakehost {

namespace {
// One count for the whole process, which is why FakeHost compares it with the value at its own
// start and not with zero.
std::atomic<int> liveFunctions{0};
}

FakeJsFunction::FakeJsFunction(int id)
    : m_id(id)
{
    ++liveFunctions;
}

FakeJsFunction::~FakeJsFunction()
{
    --liveFunctions;
}

HRESULT FakeJsFunction::QueryInterface(REFIID riid, void** out)
{
    // Only IUnknown is answered, and the caller owes a Release for the reference added here.
    if (riid == IID_IUnknown) {
        *out = this;
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeJsFunction::AddRef()
{
    return ++m_refCount;
}

ULONG FakeJsFunction::Release()
{
    // The count is kept in a local because the member is gone after the delete. A new object
    // starts at 1, so a single Release without an AddRef destroys it.
    const ULONG count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

int FakeJsFunction::liveCount()
{
    return liveFunctions.load();
}

HRESULT FakeInvoker::invoke(const HostJsCallContext* context, const HostJsValue* function,
                            const std::vector<HostJsValue>& arguments, int flags)
{
    RecordedCallback call;
    if (context)
        call.context = *context;
    // The cast relies on every VT_UNKNOWN value being a FakeJsFunction made by
    // FakePage::function(). Any other value leaves functionId at -1.
    if (function && function->type() == VT_UNKNOWN && function->variant().punkVal)
        call.functionId = static_cast<FakeJsFunction*>(function->variant().punkVal)->id();
    // Only the first argument is recorded; a call without arguments leaves jsonText null.
    if (!arguments.empty())
        call.jsonText = arguments.front().text();
    call.flags = flags;
    // EXPECT does not stop the call, so one into a released context is still recorded and passed
    // to onCall.
    EXPECT_EQ(releasedContexts.count(call.context), 0u)
        << "a page function was called in the released context " << call.context.first << ","
        << call.context.second;
    // Recording comes before the handler, so call-backs made from inside onCall follow their outer
    // call in the list.
    calls.push_back(call);
    if (onCall)
        onCall(calls.back());
    return S_OK;
}

HRESULT FakeRegistrar::adopt(HostJsExtensionObject* object, void* a, void*, int)
{
    ++adoptCount;
    // The first pointer is taken as the address of a page's slot, as FakePage passes it. Without
    // one the object is kept as an orphan until ~FakeHost releases it.
    if (auto* slot = static_cast<HostJsExtensionObject**>(a))
        *slot = object;
    else
        orphans.push_back(object);
    return S_OK;
}

void FakeRegistrar::finish(HostJsCallContext*, HostJsValue*, void*)
{
    ++finishCount;
}

int FakeClassIds::allocateClassId(int)
{
    ++allocations;
    // The id does not advance: repeated requests all get 7 unless the test changes nextId.
    return nextId;
}

bool FakeFilter::filter(const QString&, const HostJsDefineSource*, const HostJsFunctionTable& full,
                        HostJsFunctionTable& filtered)
{
    ++filterCalls;
    // Kept entries stay in the order of the full table. An empty keepOnly adds nothing, and the
    // returned answer does not depend on what was kept.
    for (const HostJsFunctionEntry& entry : full.entries()) {
        if (keepOnly.contains(QString::fromStdU16String(entry.name)))
            filtered.addCompiled(entry);
    }
    return answer;
}

void FakeFilter::notifyCall(const QString&, const HostJsCallContext*, const HostJsFunctionEntry*)
{
    ++notifiedCalls;
}

namespace {
void releaseGroups(std::vector<Registration>& registrations)
{
    for (Registration& registration : registrations) {
        if (registration.group)
            registration.group->Release();
    }
    // Clearing makes a second run harmless: ~FakeHost empties the managers first, and their own
    // destructors then find nothing to release.
    registrations.clear();
}

// A manager holds a reference on each group it was given, as a host's does.
void record(std::vector<Registration>& registrations, const QString& name,
            HostExtensionFactory factory, HostBrowsersGroup* group)
{
    if (group)
        group->AddRef();
    registrations.push_back({name, factory, group});
}
} // namespace

FakeExtensionApiMgr::~FakeExtensionApiMgr()
{
    releaseGroups(registrations);
}

void FakeExtensionApiMgr::registerExtension(const QString& name, HostExtensionFactory factory,
                                            HostBrowsersGroup* group)
{
    record(registrations, name, factory, group);
}

FakeDeprecatedExtensionMgr::~FakeDeprecatedExtensionMgr()
{
    releaseGroups(registrations);
}

void FakeDeprecatedExtensionMgr::registerExtension(const QString& name,
                                                   HostExtensionFactory factory,
                                                   HostBrowsersGroup* group)
{
    record(registrations, name, factory, group);
}

QColor FakeApplication::colorByName(const QColor& fallback, const QString&, bool)
{
    return color.isValid() ? color : fallback;
}

FakePage::FakePage(FakeHost& host, HostJsCallContext context)
    : m_host(host)
    , m_context(context)
{
    // A context opened again counts as live again. This comes before the factory runs, so
    // call-backs from then on pass the invoker's check.
    m_host.invoker().releasedContexts.erase(context);
    tessel::extensionFactory(&adoptSlot, nullptr);
    // The slot is public and a test may change it, so the page keeps its own pointer for the
    // Release in the destructor.
    m_extension = adoptSlot;
    if (m_extension)
        m_extension->define(nullptr, &m_binding);
}

FakePage::~FakePage()
{
    // The context joins the released set only after the notification returns, so call-backs made
    // during it still pass. Those made later, even while the extension object is being released,
    // fail the test.
    if (reportsRelease) {
        HostJsCore::notifyContextReleased(m_context);
        m_host.invoker().releasedContexts.insert(m_context);
    }
    if (m_extension)
        m_extension->Release();
}

std::int32_t FakePage::functionId(const QString& name) const
{
    const auto it = m_binding.ids.find(name);
    return it == m_binding.ids.end() ? -1 : it->second;
}

CallResult FakePage::call(const QString& name, std::vector<HostJsValue> arguments)
{
    // Without an extension object the status keeps its initial -1.
    CallResult result;
    if (!m_extension)
        return result;
    HostJsArgList list;
    // The list only points into the arguments vector, so it is valid no longer than this call.
    list.count = std::uint32_t(arguments.size());
    list.items = arguments.empty() ? nullptr : arguments.data();
    HostJsCallContext context = m_context;
    // An unknown name goes through as id -1, so the test sees how the extension itself reacts to
    // it.
    result.status =
        m_extension->invoke(&context, functionId(name), &list, &result.value, nullptr, nullptr);
    return result;
}

HostJsValue FakePage::function()
{
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_UNKNOWN;
    variant.wReserved2 = HostJsFunctionArgMarker;
    // The new function starts with one reference, the copy makes it two and VariantClear brings it
    // back to one, so the returned value is the sole owner.
    variant.punkVal = new FakeJsFunction(m_host.nextFunctionId());
    HostJsValue value(variant); // the copy takes its own reference
    VariantClear(&variant);
    return value;
}

void FakePage::Binding::bindFunction(const HostJsFunctionEntry& entry)
{
    // A name bound twice keeps the last id and counts once in functionCount().
    ids[QString::fromStdU16String(entry.name)] = entry.id;
}

namespace {
int topLevelWidgetCount()
{
    // The cast gives null when there is no application or only a QCoreApplication, and the count
    // is then 0.
    return qobject_cast<QApplication*>(QCoreApplication::instance())
               ? QApplication::topLevelWidgets().size()
               : 0;
}
} // namespace

// Installed in member order and uninstalled in reverse: the runtime is there until the end.
struct FakeHost::ServiceScopes
{
    explicit ServiceScopes(FakeHost& host)
        : runtime(&host.m_runtime)
        , jsCore(std::in_place, &host.m_jsCore)
        , extensionApiMgr(&host.m_extensionApiMgr)
        , deprecatedMgr(&host.m_deprecatedMgr)
        , application(&host.m_application)
    {}

    HostServiceScope<HostRuntime> runtime;
    // Optional because this service alone can be taken away and put back while the others stay
    // installed.
    std::optional<HostServiceScope<HostJsCore>> jsCore;
    HostServiceScope<HostExtensionApiMgr> extensionApiMgr;
    HostServiceScope<HostDeprecatedExtensionMgr> deprecatedMgr;
    HostServiceScope<HostApplication> application;
};

FakeHost::FakeHost()
    : m_scopes(std::make_unique<ServiceScopes>(*this))
    , m_liveFunctionsAtStart(FakeJsFunction::liveCount())
    , m_topLevelWidgetsAtStart(topLevelWidgetCount())
{}

FakeHost::~FakeHost()
{
    // The page goes first, while the JS core it notifies can still be installed. Pages from
    // openPage() belong to the test and refer to this host, so they must be gone before it.
    m_page.reset();
    for (HostJsExtensionObject* orphan : m_jsCore.registrarImpl.orphans)
        orphan->Release();
    m_jsCore.registrarImpl.orphans.clear();
    // Groups go back to the runtime's allocator, so they are released while it is installed.
    releaseGroups(m_extensionApiMgr.registrations);
    releaseGroups(m_deprecatedMgr.registrations);
    m_scopes.reset();

    // Widgets given to deleteLater() still exist until this event is delivered; without it they
    // would count as left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FakeJsFunction::liveCount(), m_liveFunctionsAtStart)
        << "the test left page function references behind";
    EXPECT_EQ(topLevelWidgetCount(), m_topLevelWidgetsAtStart)
        << "the test left top-level widgets behind";
}

FakePage& FakeHost::page()
{
    // Opening the page runs the factory, so whatever the services should answer at that moment has
    // to be set before the first use.
    if (!m_page)
        m_page = openPage({1, 100});
    return *m_page;
}

std::unique_ptr<FakePage> FakeHost::openPage(HostJsCallContext context)
{
    return std::make_unique<FakePage>(*this, context);
}

void FakeHost::removeJsCore()
{
    // Only the installation ends. The fake core and its records stay, so earlier calls remain
    // readable.
    m_scopes->jsCore.reset();
}

void FakeHost::restoreJsCore()
{
    m_scopes->jsCore.emplace(&m_jsCore);
}

HostJsValue FakeHost::str(const QString& text)
{
    return HostJsValue::fromString(text);
}

HostJsValue FakeHost::num(int value)
{
    HostJsValue result;
    result.variant().vt = VT_INT;
    result.variant().intVal = value;
    return result;
}

HostJsValue FakeHost::flag(bool value)
{
    return HostJsValue::fromBool(value);
}

HostJsValue FakeHost::null()
{
    HostJsValue result;
    result.variant().vt = VT_NULL;
    return result;
}

} // namespace fakehost
