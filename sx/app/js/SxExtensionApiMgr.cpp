/*
 * Keeps a flat list of name, factory and group, and owns one group reference for each entry.
 * Registering adds a reference; clear() and forgetUnusedGroups() give it back after the entry has
 * left the list. Lookups walk the list in registration order.
 */
#include "SxExtensionApiMgr.h"

#include "host/js/HostBrowsersGroup.h"

#include <algorithm>
#include <map>

SxExtensionApiMgr::SxExtensionApiMgr(const QStringList& deprecatedNames)
    : m_deprecatedNames(deprecatedNames)
{}

SxExtensionApiMgr::~SxExtensionApiMgr()
{
    clear();
}

void SxExtensionApiMgr::clear()
{
    // The list is emptied before the first Release(), so a group destroyed here cannot lead back
    // to entries whose references are already gone.
    std::vector<Registration> registrations;
    registrations.swap(m_registrations);
    for (Registration& registration : registrations)
        registration.group->Release();
}

void SxExtensionApiMgr::registerExtension(const QString& name, HostExtensionFactory factory,
                                          HostBrowsersGroup* group)
{
    if (!group || !factory || name.isEmpty())
        return;
    for (const Registration& registration : m_registrations) {
        if (registration.group == group && registration.name == name &&
            registration.factory == factory)
            return;
    }
    group->AddRef();
    m_registrations.push_back({name, factory, group});
}

std::vector<SxExtensionApiMgr::Extension>
SxExtensionApiMgr::extensionsFor(const HostBrowsersGroup* group) const
{
    std::vector<Extension> extensions;
    for (const Registration& registration : m_registrations) {
        if (registration.group != group)
            continue;
        // When a name was registered with two factories, the earlier one wins.
        const bool known =
            std::any_of(extensions.begin(), extensions.end(),
                        [&](const Extension& e) { return e.first == registration.name; });
        if (!known)
            extensions.emplace_back(registration.name, registration.factory);
    }
    return extensions;
}

void SxExtensionApiMgr::forgetUnusedGroups()
{
    // Counts this registry's own references for each group. With two registrations and no other
    // holder, AddRef() answers 3, which is 2 + 1; one more holder makes it 4, and the count is set
    // to 0 as the mark to keep the group.
    std::map<HostBrowsersGroup*, ULONG> held;
    for (const Registration& registration : m_registrations)
        ++held[registration.group];
    for (auto& [group, count] : held) {
        // AddRef answers the new count: ours plus one means nobody else holds the group.
        const ULONG total = group->AddRef();
        group->Release();
        if (total != count + 1)
            count = 0;
    }
    std::vector<HostBrowsersGroup*> unused;
    auto end = std::remove_if(m_registrations.begin(), m_registrations.end(),
                              [&](const Registration& registration) {
                                  if (held[registration.group] == 0)
                                      return false;
                                  // A group is listed once for every entry removed, so the loop
                                  // below releases exactly the references those entries held.
                                  unused.push_back(registration.group);
                                  return true;
                              });
    m_registrations.erase(end, m_registrations.end());
    for (HostBrowsersGroup* group : unused)
        group->Release();
}
