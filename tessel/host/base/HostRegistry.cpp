/*
 * Turns a folder into the path of one INI file and opens a new QSettings on it at each request.
 * The path is built at that moment, so a later setFolder affects only settings opened afterwards.
 */
#include "host/base/HostRegistry.h"

#include <QSettings>
#include <QStandardPaths>

SX_DEFINE_HOST_SERVICE(HostRegistry)

namespace {
QString defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/sx");
}
} // namespace

HostRegistry::HostRegistry(const QString& folder)
{
    setFolder(folder);
}

HostRegistry::~HostRegistry() = default;

void HostRegistry::setFolder(const QString& folder)
{
    m_folder = folder.isEmpty() ? defaultFolder() : folder;
}

QString HostRegistry::fileName() const
{
    return m_folder + QStringLiteral("/plugins.ini");
}

std::unique_ptr<QSettings> HostRegistry::openPluginSettings() const
{
    return std::make_unique<QSettings>(fileName(), QSettings::IniFormat);
}
