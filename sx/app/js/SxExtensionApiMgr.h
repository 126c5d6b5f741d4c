#pragma once

#include "host/js/HostDeprecatedExtensionMgr.h"
#include "host/js/HostExtensionApiMgr.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

struct HostBrowsersGroup;

// The extensions registered for browsers groups, under current and deprecated names. Each
// registration holds a reference on its group until the group is forgotten or the registry goes.
class SxExtensionApiMgr final : public HostExtensionApiMgr, public HostDeprecatedExtensionMgr
{
public:
    using Extension = std::pair<QString, HostExtensionFactory>;

    explicit SxExtensionApiMgr(const QStringList& deprecatedNames = {});
    ~SxExtensionApiMgr() override;
    SxExtensionApiMgr(const SxExtensionApiMgr&) = delete;
    SxExtensionApiMgr& operator=(const SxExtensionApiMgr&) = delete;

    // Both registries: a name registered in both is one extension.
    void registerExtension(const QString& name, HostExtensionFactory factory,
                           HostBrowsersGroup* group) override;
    QStringList deprecatedExtensionNames() const override { return m_deprecatedNames; }

    // The extensions of `group`, each name once, in registration order.
    std::vector<Extension> extensionsFor(const HostBrowsersGroup* group) const;
    // Drops the registrations of groups that nobody but this registry holds.
    void forgetUnusedGroups();
    std::size_t registrationCount() const { return m_registrations.size(); }
    void clear();

private:
    struct Registration
    {
        QString name;
        HostExtensionFactory factory = nullptr;
        HostBrowsersGroup* group = nullptr;
    };

    QStringList m_deprecatedNames;
    std::vector<Registration> m_registrations;
};
