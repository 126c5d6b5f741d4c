/*
 * Implements the core's side of an extension object's life: storing the new object, handing out
 * class ids, recording factories by name and group, and turning native results into JSON. The
 * value that finish writes is the one the caller of invoke passed in.
 */
#include "ExampleJsCore.h"

#include <host/js/HostJsExtensionObject.h>

#include <cstring>

HRESULT ExampleJsCore::adopt(HostJsExtensionObject* object, void* a, void*, int)
{
    auto* slot = static_cast<HostJsExtensionObject**>(a);
    if (!object)
        return E_POINTER;
    // The slot must be empty, since overwriting it would lose the object it holds. The reference
    // is taken over even on failure, hence the Release here.
    if (!slot || *slot) {
        object->Release();
        return E_UNEXPECTED;
    }
    *slot = object;
    return S_OK;
}

void ExampleJsCore::finish(HostJsCallContext*, HostJsValue* result, void* finishArg)
{
    auto* answer = static_cast<QJsonValue*>(finishArg);
    if (!answer || !result)
        return;
    // The module answers a string, a boolean, a 32-bit integer or nothing.
    const VARIANT& value = result->variant();
    switch (value.vt) {
    case VT_BSTR:
        *answer = result->text();
        break;
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE, not 1.
    case VT_BOOL:
        *answer = value.boolVal != VARIANT_FALSE;
        break;
    case VT_I4:
        *answer = int(value.lVal);
        break;
    default:
        break;
    }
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
    // Groups are compared by pointer, so a name registered for another group yields null.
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

void FunctionCollector::bindFunction(const HostJsFunctionEntry& entry)
{
    // Keeps a copy of the entry; a later one with the same name replaces it.
    functions[QString::fromStdU16String(entry.name)] = entry;
}
