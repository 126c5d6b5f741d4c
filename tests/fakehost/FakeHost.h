#pragma once

// A recording host for unit tests: it installs every service a page call needs, lets a test
// call "Extension" functions the way a page would, and records what the add-in hands back.

#include "host/base/HostApplication.h"
#include "host/base/HostRuntime.h"
#include "host/js/HostBrowsersGroup.h"
#include "host/js/HostDeprecatedExtensionMgr.h"
#include "host/js/HostExtensionApiMgr.h"
#include "host/js/HostJsCallbackInvoker.h"
#include "host/js/HostJsClassIds.h"
#include "host/js/HostJsCore.h"
#include "host/js/HostJsExtensionObject.h"
#include "host/js/HostJsFunctionFilter.h"
#include "host/js/HostJsFunctionRegistrar.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace fakehost {

// A page's JavaScript function, as the JS core hands it to native code (VT_UNKNOWN).
class FakeJsFunction final : public IUnknown
{
public:
    explicit FakeJsFunction(int id);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    int id() const { return m_id; }
    static int liveCount();

private:
    ~FakeJsFunction();
    int m_id;
    ULONG m_refCount = 1;
};

struct RecordedCallback
{
    HostJsCallContext context;
    int functionId = -1;
    QString jsonText;
    int flags = 0;
};

// Records every call-back; one into a page context the core reported released fails the test.
class FakeInvoker final : public HostJsCallbackInvoker
{
public:
    HRESULT invoke(const HostJsCallContext* context, const HostJsValue* function,
                   const std::vector<HostJsValue>& arguments, int flags) override;
    std::vector<RecordedCallback> calls;
    // Contexts of pages that went away and were not opened again.
    std::set<HostJsCallContext> releasedContexts;
    // Runs inside every call-back, after it was recorded (re-entrancy tests).
    std::function<void(const RecordedCallback&)> onCall;
};

class FakeRegistrar final : public HostJsFunctionRegistrar
{
public:
    HRESULT adopt(HostJsExtensionObject* object, void* a, void* b, int flags) override;
    void finish(HostJsCallContext* context, HostJsValue* result, void* finishArg) override;
    int adoptCount = 0;
    int finishCount = 0;
    // Objects adopted without a page slot to put them in; released by the host at teardown.
    std::vector<HostJsExtensionObject*> orphans;
};

class FakeClassIds final : public HostJsClassIds
{
public:
    int allocateClassId(int) override;
    int nextId = 7;
    int allocations = 0;
};

class FakeFilter final : public HostJsFunctionFilter
{
public:
    bool filter(const QString& name, const HostJsDefineSource* source,
                const HostJsFunctionTable& full, HostJsFunctionTable& filtered) override;
    void notifyCall(const QString& name, const HostJsCallContext* context,
                    const HostJsFunctionEntry* entry) override;
    bool answer = true;
    QStringList keepOnly; // names kept in the filtered table
    int filterCalls = 0;
    int notifiedCalls = 0;
};

class FakeJsCore final : public HostJsCore
{
public:
    HostJsFunctionRegistrar* registrar() override { return &registrarImpl; }
    HostJsClassIds* classIds() override { return &classIdsImpl; }
    HostJsFunctionFilter* functionFilter() override
    {
        return filterEnabled ? &filterImpl : nullptr;
    }
    HostJsCallbackInvoker* callbackInvoker() override { return &invokerImpl; }

    FakeRegistrar registrarImpl;
    FakeClassIds classIdsImpl;
    FakeFilter filterImpl;
    FakeInvoker invokerImpl;
    bool filterEnabled = false;
};

struct Registration
{
    QString name;
    HostExtensionFactory factory = nullptr;
    HostBrowsersGroup* group = nullptr;
};

// Records registrations and holds a reference on each group, as a host's manager does.
class FakeExtensionApiMgr final : public HostExtensionApiMgr
{
public:
    ~FakeExtensionApiMgr() override;
    void registerExtension(const QString& name, HostExtensionFactory factory,
                           HostBrowsersGroup* group) override;
    std::vector<Registration> registrations;
};

class FakeDeprecatedExtensionMgr final : public HostDeprecatedExtensionMgr
{
public:
    ~FakeDeprecatedExtensionMgr() override;
    void registerExtension(const QString& name, HostExtensionFactory factory,
                           HostBrowsersGroup* group) override;
    QStringList deprecatedExtensionNames() const override { return deprecatedNames; }
    std::vector<Registration> registrations;
    QStringList deprecatedNames;
};

// The application object with every part a test may set; null parts answer null.
class FakeApplication final : public HostApplication
{
public:
    HostTranslators* translators() override { return translatorsObject; }
    HostSkin* skin() override { return skinObject; }
    HostMainWindow* currentMainWindow() override { return mainWindow; }
    HostPluginManager* pluginManager() override { return pluginManagerObject; }
    HostAccountSdk* accountSdk() override { return accountSdkObject; }
    HostAccountService* accountService() override { return accountServiceObject; }
    HostAppCenterDelegate* appCenterDelegate() override { return appCenterDelegateObject; }
    QColor colorByName(const QColor& fallback, const QString& name, bool flag) override;

    HostTranslators* translatorsObject = nullptr;
    HostSkin* skinObject = nullptr;
    HostMainWindow* mainWindow = nullptr;
    HostPluginManager* pluginManagerObject = nullptr;
    HostAccountSdk* accountSdkObject = nullptr;
    HostAccountService* accountServiceObject = nullptr;
    HostAppCenterDelegate* appCenterDelegateObject = nullptr;
    QColor color; // invalid: the fallback answers
};

struct CallResult
{
    int status = -1;
    HostJsValue value;

    QString text() const { return value.text(); }
    bool isBool() const { return value.type() == VT_BOOL; }
    bool boolean() const { return value.variant().boolVal != 0; }
    int integer() const { return value.variant().lVal; }
};

class FakeHost;

// One page context with its own "Extension" object.
class FakePage
{
public:
    FakePage(FakeHost& host, HostJsCallContext context);
    ~FakePage();
    FakePage(const FakePage&) = delete;
    FakePage& operator=(const FakePage&) = delete;

    const HostJsCallContext& context() const { return m_context; }
    HostJsExtensionObject* extension() const { return m_extension; }
    bool hasFunction(const QString& name) const { return m_binding.ids.count(name) > 0; }
    std::size_t functionCount() const { return m_binding.ids.size(); }
    std::int32_t functionId(const QString& name) const;

    // Calls the named function with `arguments` as the page would.
    CallResult call(const QString& name, std::vector<HostJsValue> arguments = {});
    // A fresh page function; its id identifies it in the invoker's records.
    HostJsValue function();

    // Where the factory's object lands (the `a` argument of the factory).
    HostJsExtensionObject* adoptSlot = nullptr;
    // Whether the core reports the context as released when the page goes away; a core that
    // does not is a case modules must survive too.
    bool reportsRelease = true;

private:
    struct Binding final : HostJsBindingTarget
    {
        void bindFunction(const HostJsFunctionEntry& entry) override;
        std::map<QString, std::int32_t> ids;
    };

    FakeHost& m_host;
    HostJsCallContext m_context;
    HostJsExtensionObject* m_extension = nullptr;
    Binding m_binding;
};

class FakeHost
{
public:
    FakeHost();
    // Fails the running test when the test left page function references or top-level widgets
    // behind.
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // The default page context {1, 100}, created on first use.
    FakePage& page();
    std::unique_ptr<FakePage> openPage(HostJsCallContext context);

    FakeJsCore& jsCore() { return m_jsCore; }
    FakeInvoker& invoker() { return m_jsCore.invokerImpl; }
    FakeApplication& application() { return m_application; }
    FakeExtensionApiMgr& extensionApiMgr() { return m_extensionApiMgr; }
    FakeDeprecatedExtensionMgr& deprecatedExtensionMgr() { return m_deprecatedMgr; }

    // Uninstalls the JS core (calls then meet "no JS core") until restoreJsCore().
    void removeJsCore();
    void restoreJsCore();

    static HostJsValue str(const QString& text);
    static HostJsValue num(int value);
    static HostJsValue flag(bool value);
    static HostJsValue null();
    int nextFunctionId() { return m_nextFunctionId++; }

private:
    struct ServiceScopes;

    HostRuntime m_runtime;
    FakeJsCore m_jsCore;
    FakeExtensionApiMgr m_extensionApiMgr;
    FakeDeprecatedExtensionMgr m_deprecatedMgr;
    FakeApplication m_application;
    std::unique_ptr<ServiceScopes> m_scopes;
    std::unique_ptr<FakePage> m_page;
    int m_nextFunctionId = 1;
    int m_liveFunctionsAtStart = 0;
    int m_topLevelWidgetsAtStart = 0;
};

} // namespace fakehost
