/*
 * Owns the added plug-ins as QObject children and finds them by name through guarded pointers, so
 * a plug-in deleted elsewhere reads as null.
 */
#include "host/base/HostPluginManager.h"

#include "host/base/HostPlugin.h"

HostPluginManager::HostPluginManager(QObject* parent)
    : QObject(parent)
{}

HostPluginManager::~HostPluginManager() = default;

void HostPluginManager::addPlugin(HostPlugin* plugin)
{
    if (!plugin)
        return;
    // A plug-in later replaced under its name stays a child and lives on until the manager is
    // destroyed, unless deleted earlier.
    plugin->setParent(this);
    m_plugins.insert(plugin->name(), plugin);
}

HostPlugin* HostPluginManager::plugin(const QString& name) const
{
    return m_plugins.value(name);
}
