#pragma once

#include "host/base/HostRegistry.h"
#include "host/base/HostServiceScope.h"

#include <QString>
#include <QTemporaryDir>

namespace fakehost {

// The host's plug-in settings store in a temporary folder, installed while it lives.
class TemporaryRegistry
{
public:
    TemporaryRegistry();
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    HostRegistry& registry() { return m_registry; }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    HostRegistry m_registry;
    HostServiceScope<HostRegistry> m_scope{&m_registry};
};

} // namespace fakehost
