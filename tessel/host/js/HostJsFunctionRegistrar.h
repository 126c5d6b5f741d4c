#pragma once

#include "host/js/HostJsTypes.h"

#include <QString>
#include <QUrl>

#include <vector>

// One registered function or property, as a module declares it.
struct SXSDK_EXPORT HostJsFunctionEntry
{
    std::u16string name;
    HostJsEntryKind kind = HostJsFunctionKind;
    int resultType = HostJsResultNone;
    HostJsNativeCallback callback = nullptr;
    std::vector<VARIANT> argumentTypes;
    // Assigned by compile: the identifier the JS core passes back to invoke.
    std::int32_t id = -1;
};

// What a module registers before compilation, in registration order.
class SXSDK_EXPORT HostJsRegistrationList
{
public:
    std::vector<HostJsFunctionEntry> entries;
};

// A compiled function table: entries indexed by identifier, so a lookup costs one bounds check.
class SXSDK_EXPORT HostJsFunctionTable
{
public:
    bool isEmpty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    const std::vector<HostJsFunctionEntry>& entries() const { return m_entries; }
    // Adds a copy of an already compiled entry, keeping its identifier (used by filters).
    void addCompiled(const HostJsFunctionEntry& entry);

private:
    friend class HostJsFunctionRegistrar;
    std::vector<HostJsFunctionEntry> m_entries;
    std::vector<std::int32_t> m_slotById;
};

// Where `define` puts a table's functions: the JS core's object for one page context.
class SXSDK_EXPORT HostJsBindingTarget
{
public:
    virtual ~HostJsBindingTarget();
    virtual void bindFunction(const HostJsFunctionEntry& entry) = 0;
};

// Who asks for the definition: the page the object is created for.
struct SXSDK_EXPORT HostJsDefineSource
{
    QUrl pageUrl;
};

struct HostJsExtensionObject;

// The JS core's registrar. Registration, compilation, look-up and definition are the SDK's own
// work; adopting new objects and finishing calls belong to the JS core that derives from it.
class SXSDK_EXPORT HostJsFunctionRegistrar
{
public:
    virtual ~HostJsFunctionRegistrar();

    // Appends one entry; `argumentTypes` points at `argumentCount` descriptors.
    void registerFunction(HostJsRegistrationList& list, const char16_t* name, int reserved1,
                          int reserved2, int resultType, HostJsNativeCallback callback,
                          unsigned argumentCount, const VARIANT* const* argumentTypes);
    void registerProperty(HostJsRegistrationList& list, const char16_t* name, HostJsEntryKind kind,
                          HostJsNativeCallback callback);

    // Replaces `table` with the compiled entries of `list`, numbered from 0 in list order.
    void compile(const HostJsRegistrationList& list, HostJsFunctionTable& table) const;
    // The entry of `kind` with `id`, or null when the table has none. Inline: it is on every
    // call's path.
    const HostJsFunctionEntry* lookup(const HostJsFunctionTable& table, HostJsEntryKind kind,
                                      std::int32_t id) const
    {
        if (id < 0 || std::size_t(id) >= table.m_slotById.size())
            return nullptr;
        const std::int32_t slot = table.m_slotById[std::size_t(id)];
        if (slot < 0)
            return nullptr;
        const HostJsFunctionEntry& entry = table.m_entries[std::size_t(slot)];
        return entry.kind == kind && entry.callback ? &entry : nullptr;
    }
    // Binds every function of `table` on `target`.
    HRESULT define(const HostJsFunctionTable& table, const HostJsDefineSource* source,
                   HostJsBindingTarget* target) const;

    // Takes over the creation reference of a new object; `a` and `b` are what the core passed
    // to the factory.
    virtual HRESULT adopt(HostJsExtensionObject* object, void* a, void* b, int flags) = 0;
    // Ends a call: the core turns `result` into the page's value.
    virtual void finish(HostJsCallContext* context, HostJsValue* result, void* finishArg) = 0;
};
