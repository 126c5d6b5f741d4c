/*
 * Routes the JS core's property and method calls to native callbacks through one function table
 * per derived class. `define` has to come first: it compiles the table and binds its entries, and
 * the identifiers assigned there are what later come back in `getProperty`, `setProperty` and
 * `invoke`. Each of those looks the entry up, tells the filter if there is one, runs the callback
 * behind an exception barrier and, where a result is due, has the registrar finish it. The table
 * and the class identifier are static per `Derived`, while the reference count, handle and flags
 * belong to one object.
 */
#pragma once

#include "host/js/HostJsClassIds.h"
#include "host/js/HostJsCore.h"
#include "host/js/HostJsExtensionObject.h"
#include "host/js/HostJsFunctionFilter.h"
#include "host/js/HostJsFunctionRegistrar.h"

#include <QString>

#include <atomic>

// The protocol of a native extension class, shared by every object of `Derived`: a thread-safe
// reference count, the class identifier and one function table compiled once per process from
// `Derived::registerFunctions(HostJsFunctionRegistrar&, HostJsRegistrationList&)`.
template <class Derived>
class HostJsExtensionBase : public HostJsExtensionObject
{
public:
    // Both accepted identifiers yield the same pointer. The caller owns the reference added here
    // and gives it back through `Release`.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_HostJsExtensionObject) {
            *out = static_cast<HostJsExtensionObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because `this` may be gone by the return: with two
        // holders the calls yield 1, then 0, and the second one deletes.
        const ULONG count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }

    std::int32_t classId() override
    {
        // A negative value means not yet allocated, so a failed attempt is repeated on the next
        // call, while an identifier from 0 up is reused by every object of the class.
        std::int32_t& cached = cachedClassId();
        if (cached >= 0)
            return cached;
        HostJsCore* core = HostJsCore::instance();
        if (!core || !core->classIds())
            return E_FAIL;
        cached = core->classIds()->allocateClassId(0);
        return cached;
    }

    std::int32_t getProperty(HostJsCallContext* context, std::int32_t id, void* finishArg,
                             HostJsValue* value, void* callbackArg) override
    {
        HostJsCore* core = HostJsCore::instance();
        if (!core)
            return E_FAIL;
        const HostJsFunctionEntry* entry =
            lookupAndNotify(*core, HostJsPropertyGetKind, id, context);
        if (!entry)
            return E_INVALIDARG;
        HostJsArgList noArguments;
        const std::int32_t status = callSafely(entry, context, &noArguments, value, callbackArg);
        // `finish` runs after a failed or throwing callback too, though not when the look-up found
        // no entry.
        if (HostJsCore* stillThere = HostJsCore::instance())
            stillThere->registrar()->finish(context, value, finishArg);
        return status;
    }

    std::int32_t setProperty(HostJsCallContext* context, std::int32_t id, HostJsValue* value,
                             void* callbackArg) override
    {
        HostJsCore* core = HostJsCore::instance();
        if (!core)
            return E_FAIL;
        const HostJsFunctionEntry* entry =
            lookupAndNotify(*core, HostJsPropertySetKind, id, context);
        if (!entry)
            return E_INVALIDARG;
        // The new value travels in the callback's `result` parameter. With nothing to hand back to
        // the page, no `finish` follows.
        HostJsArgList noArguments;
        return callSafely(entry, context, &noArguments, value, callbackArg);
    }

    std::int32_t invoke(HostJsCallContext* context, std::int32_t id, HostJsArgList* args,
                        HostJsValue* result, void* finishArg, void* callbackArg) override
    {
        HostJsCore* core = HostJsCore::instance();
        if (!core)
            return E_FAIL;
        // Kind and identifier must both match: the identifier of a getter gives E_INVALIDARG here.
        const HostJsFunctionEntry* entry = lookupAndNotify(*core, HostJsFunctionKind, id, context);
        if (!entry)
            return E_INVALIDARG;
        const std::int32_t status = callSafely(entry, context, args, result, callbackArg);
        // The call may have uninstalled the core (a page closing the last window).
        if (HostJsCore* stillThere = HostJsCore::instance())
            stillThere->registrar()->finish(context, result, finishArg);
        return status;
    }

    HRESULT define(const HostJsDefineSource* source, HostJsBindingTarget* target) override
    {
        HostJsCore* core = HostJsCore::instance();
        if (!core || !core->registrar())
            return E_FAIL;
        HostJsFunctionRegistrar& registrar = *core->registrar();
        HostJsFunctionTable& table = functionTable();
        // Compilation waits for the first `define`, since registration needs the registrar of an
        // installed core. A class that registers nothing keeps an empty table and passes through
        // here each time.
        if (table.isEmpty()) {
            HostJsRegistrationList list;
            Derived::registerFunctions(registrar, list);
            registrar.compile(list, table);
        }
        // Filtering changes only what is bound. Entries kept with `addCompiled` retain their
        // identifiers: if entry 2 of 0 to 2 alone survives, the page's call still arrives with 2
        // and resolves in the full table. `filtered` ends with this block, so the target must copy
        // what it keeps of an entry.
        if (HostJsFunctionFilter* filter = core->functionFilter()) {
            HostJsFunctionTable filtered;
            if (filter->filter(QString(), source, table, filtered))
                return registrar.define(filtered, source, target);
        }
        return registrar.define(table, source, target);
    }

    std::int64_t handle() const override { return m_handle; }
    void reserved() override {}
    void setHandle(std::int64_t handle) override { m_handle = handle; }
    void flags(std::int32_t* out) const override
    {
        if (out)
            *out = m_flags;
    }
    void setFlags(std::int32_t flags) override { m_flags = flags; }

    ULONG refCount() const { return m_refCount.load(); }

    // The class's compiled table; empty until the first define.
    static HostJsFunctionTable& functionTable()
    {
        static HostJsFunctionTable table;
        return table;
    }

protected:
    HostJsExtensionBase() = default;
    ~HostJsExtensionBase() override = default;

private:
    static std::int32_t& cachedClassId()
    {
        static std::int32_t id = -1;
        return id;
    }

    const HostJsFunctionEntry* lookupAndNotify(HostJsCore& core, HostJsEntryKind kind,
                                               std::int32_t id, HostJsCallContext* context)
    {
        HostJsFunctionRegistrar* registrar = core.registrar();
        if (!registrar)
            return nullptr;
        // The full table is searched even if the page was given a filtered one. The result points
        // into that static table, which must not be recompiled while a call still holds the entry.
        const HostJsFunctionEntry* entry = registrar->lookup(functionTable(), kind, id);
        if (entry) {
            // The filter hears of a call before its callback runs, and only when an entry was
            // found.
            if (HostJsFunctionFilter* filter = core.functionFilter())
                filter->notifyCall(QString(), context, entry);
        }
        return entry;
    }

    // No exception may cross into the JS core: a throwing callback answers a failure.
    std::int32_t callSafely(const HostJsFunctionEntry* entry, HostJsCallContext* context,
                            HostJsArgList* args, HostJsValue* result, void* callbackArg)
    {
        try {
            // The callback's own status, 0 for handled or 1 for refused, passes through unchanged.
            return entry->callback(this, context, args, result, callbackArg);
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

    // Starts at 1, the creation reference that the registrar's `adopt` takes over.
    std::atomic<ULONG> m_refCount{1};
    std::int64_t m_handle = 0;
    std::int32_t m_flags = 0;
};
