#pragma once

#include <host/js/HostBrowsersGroup.h>
#include <host/js/HostExtensionApiMgr.h>
#include <host/js/HostJsClassIds.h>
#include <host/js/HostJsCore.h>
#include <host/js/HostJsFunctionRegistrar.h>
#include <host/js/HostJsValue.h>

#include <QJsonValue>
#include <QString>

#include <map>

// The least JS core a host needs to hold the module's "Extension" object: a registrar that keeps
// the object it is given and hands each call's result back as JSON, class ids from a counter, no
// filter, no callbacks (a page's function argument reaches the module as null).
class ExampleJsCore final : public HostJsCore, public HostJsFunctionRegistrar, public HostJsClassIds
{
public:
    HostJsFunctionRegistrar* registrar() override { return this; }
    HostJsClassIds* classIds() override { return this; }
    HostJsFunctionFilter* functionFilter() override { return nullptr; }
    HostJsCallbackInvoker* callbackInvoker() override { return nullptr; }

    HRESULT adopt(HostJsExtensionObject* object, void* a, void* b, int flags) override;
    // `finishArg` is the QJsonValue the caller of invoke reads; it stays undefined for functions
    // without a result.
    void finish(HostJsCallContext* context, HostJsValue* result, void* finishArg) override;
    int allocateClassId(int reserved) override;

private:
    int m_nextClassId = 1;
};

// Which factory the module registered for which name of which group.
class ExampleExtensionApiMgr final : public HostExtensionApiMgr
{
public:
    void registerExtension(const QString& name, HostExtensionFactory factory,
                           HostBrowsersGroup* group) override;
    HostExtensionFactory factoryFor(const QString& name, HostBrowsersGroup* group) const;

private:
    std::map<std::pair<QString, HostBrowsersGroup*>, HostExtensionFactory> m_factories;
};

// One group of views; it lives as long as the host, so its count is not used to free it.
class ExampleBrowsersGroup final : public HostBrowsersGroup
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    QString groupName() const override { return QStringLiteral("example"); }
    QString groupTag() const override { return QStringLiteral("example"); }
    void* groupData() const override { return nullptr; }
};

// The functions an extension object binds for a page, by name.
class FunctionCollector final : public HostJsBindingTarget
{
public:
    void bindFunction(const HostJsFunctionEntry& entry) override;
    std::map<QString, HostJsFunctionEntry> functions;
};
