/*
 * Builds function tables in two stages: entries are first collected in a registration list, then
 * compiled into a table where identifiers lead to entries through a slot index. `define` finally
 * walks a compiled table and binds each entry to a page's target.
 */
#include "host/js/HostJsFunctionRegistrar.h"

HostJsBindingTarget::~HostJsBindingTarget() = default;

HostJsFunctionRegistrar::~HostJsFunctionRegistrar() = default;

void HostJsFunctionTable::addCompiled(const HostJsFunctionEntry& entry)
{
    if (entry.id < 0)
        return;
    // Gaps are filled with -1, which `lookup` reads as absent: adding identifier 2 to an empty
    // table gives the slots -1, -1, 0.
    if (m_slotById.size() <= std::size_t(entry.id))
        m_slotById.resize(std::size_t(entry.id) + 1, -1);
    m_slotById[std::size_t(entry.id)] = std::int32_t(m_entries.size());
    m_entries.push_back(entry);
}

void HostJsFunctionRegistrar::registerFunction(HostJsRegistrationList& list, const char16_t* name,
                                               int, int, int resultType,
                                               HostJsNativeCallback callback,
                                               unsigned argumentCount,
                                               const VARIANT* const* argumentTypes)
{
    HostJsFunctionEntry entry;
    entry.name = name ? std::u16string(name) : std::u16string();
    entry.kind = HostJsFunctionKind;
    entry.resultType = resultType;
    entry.callback = callback;
    // A null `argumentTypes` declares no arguments, whatever the count says. The descriptors are
    // copied, so the caller's array need not outlive the call.
    for (unsigned i = 0; i < argumentCount && argumentTypes; ++i)
        entry.argumentTypes.push_back(*argumentTypes[i]);
    list.entries.push_back(std::move(entry));
}

void HostJsFunctionRegistrar::registerProperty(HostJsRegistrationList& list, const char16_t* name,
                                               HostJsEntryKind kind, HostJsNativeCallback callback)
{
    HostJsFunctionEntry entry;
    entry.name = name ? std::u16string(name) : std::u16string();
    entry.kind = kind;
    entry.callback = callback;
    list.entries.push_back(std::move(entry));
}

void HostJsFunctionRegistrar::compile(const HostJsRegistrationList& list,
                                      HostJsFunctionTable& table) const
{
    table.m_entries = list.entries;
    table.m_slotById.resize(table.m_entries.size());
    for (std::size_t i = 0; i < table.m_entries.size(); ++i) {
        // The list position becomes the identifier, so slot and identifier coincide here; they
        // part only in tables filled by `addCompiled`. Reordering registrations therefore
        // renumbers the entries.
        table.m_entries[i].id = std::int32_t(i);
        table.m_slotById[i] = std::int32_t(i);
    }
}

HRESULT HostJsFunctionRegistrar::define(const HostJsFunctionTable& table, const HostJsDefineSource*,
                                        HostJsBindingTarget* target) const
{
    if (!target)
        return E_POINTER;
    // Property entries go through `bindFunction` as well. An empty table binds nothing and still
    // succeeds.
    for (const HostJsFunctionEntry& entry : table.m_entries)
        target->bindFunction(entry);
    return S_OK;
}
