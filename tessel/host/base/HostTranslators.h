#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QTranslator;

// The application's translator registry: catalogues installed per directory.
class SXSDK_EXPORT HostTranslators
{
public:
    HostTranslators();
    virtual ~HostTranslators();

    // Loads each of `files` from `directory` and installs the ones that load.
    virtual void installTranslations(const QString& directory, const QStringList& files);
    virtual void uninstallTranslations(const QString& directory);

    QStringList installedDirectories() const { return m_installed.keys(); }

private:
    QHash<QString, QList<QTranslator*>> m_installed;
};
