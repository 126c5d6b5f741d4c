#include "ExampleJsCore.h"

#include <host/js/HostJsExtensionObject.h>

#include <cstring>

HRESULT ExampleJsCore::adopt(HostJsExtensionObject* object, void* a, void*, int)
{
    auto* slot = static_cast<HostJsExtensionObject**>(a);
    if (!object)
        return E_POINTER;
    if (!slot || *slot) {
        object->Release();
        return E_UNEXPECTED;
    }
    *slot = object;
    return S_OK;
}

void ExampleJsCore::finish(HostJsCallContext*, HostJsValue* result, void* finishArg)
{
    if (auto* text = static_cast<QString*>(finishArg))
        *text = result->text();
}

int ExampleJsCore::allocateClassId(int)
{
    return m_nextClassId++;
}

void ExampleExtensionApiMgr::registerExtension(const QString& name, HostExtensionFactory factory,
                                               HostBrowsersGroup* group)
{
    // A deep copy: the module's literal would be gone with the module after dlclose.
    m_factories[{QString(name.unicode(), name.size()), group}] = factory;
}

HostExtensionFactory ExampleExtensionApiMgr::factoryFor(const QString& name,
                                                        HostBrowsersGroup* group) const
{
    const auto found = m_factories.find({name, group});
    return found == m_factories.end() ? nullptr : found->second;
}

HRESULT ExampleBrowsersGroup::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (std::memcmp(&iid, &IID_HostBrowsersGroup, sizeof(IID)) != 0 &&
        std::memcmp(&iid, &IID_IUnknown, sizeof(IID)) != 0) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = this;
    return S_OK;
}

void NameCollector::bindFunction(const HostJsFunctionEntry& entry)
{
    ids[QString::fromStdU16String(entry.name)] = entry.id;
}
