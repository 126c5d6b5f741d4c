#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

#include <QString>

#include <memory>

class QSettings;

// The host's plug-in settings store: an INI file in the user scope. Each open gives a fresh view
// of the file; destroying the view writes what changed, so values survive the process.
class SXSDK_EXPORT HostRegistry
{
    SX_HOST_SERVICE(HostRegistry)

public:
    // An empty folder means the user's configuration folder ("<config>/sx").
    explicit HostRegistry(const QString& folder = QString());
    virtual ~HostRegistry();

    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);
    QString fileName() const;

    virtual std::unique_ptr<QSettings> openPluginSettings() const;

private:
    QString m_folder;
};
