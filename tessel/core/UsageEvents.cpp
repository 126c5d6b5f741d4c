/*
 * Assembles usage events and hands them to the host's service. postUsageEvent starts from the
 * common version parameters, lays the caller's pairs over them and passes the result to
 * sendUsageEvent. The module version is read from the module file in the install folder and
 * cached, so the folder has to be recorded before the first event is posted.
 */
#include "UsageEvents.h"

#include "InstallFolder.h"
#include "UiHelpers.h"

#include "host/base/HostUsageEvents.h"
#include "platform/Version.h"

#include <vector>

namespace tessel {

namespace {
// This platform's name of the module file.
constexpr char moduleFileName[] = "libtessel.so";

QString versionText(const VS_FIXEDFILEINFO& info)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(info.dwFileVersionMS >> 16)
        .arg(info.dwFileVersionMS & 0xFFFF)
        .arg(info.dwFileVersionLS >> 16)
        .arg(info.dwFileVersionLS & 0xFFFF);
}
} // namespace

void setCommonEventParameters(QHash<QString, QString>& parameters)
{
    parameters.insert(QStringLiteral("dll_ver"), moduleVersion());
    parameters.insert(QStringLiteral("plg_ver"), QString::fromLatin1(pluginVersion));
}

void sendUsageEvent(const QString& eventName, const QHash<QString, QString>& parameters)
{
    if (HostUsageEvents* events = HostUsageEvents::instance())
        events->postGeneralEvent(eventName, parameters, 0, 0, 1, true);
}

void postUsageEvent(const char* eventName, const char* key1, const QString& value1,
                    const char* key2, const QString& value2, const char* key3,
                    const QString& value3)
{
    // Tested before any work, so no version file is read for an event that nobody takes.
    if (!HostUsageEvents::instance())
        return;
    QHash<QString, QString> parameters;
    // Has to come before the caller's pairs, since a later insert replaces the value under the
    // same key.
    setCommonEventParameters(parameters);
    const std::pair<const char*, const QString*> pairs[] = {
        {key1, &value1}, {key2, &value2}, {key3, &value3}};
    for (const auto& [key, value] : pairs) {
        if (key)
            parameters.insert(QString::fromUtf8(key), *value);
    }
    sendUsageEvent(QString::fromUtf8(eventName), parameters);
}

QString fileVersionText(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const auto* widePath = reinterpret_cast<LPCWSTR>(path.utf16());
    DWORD handle = 0;
    // Size 0 means there is no version information to read, so the file counts as having no
    // version.
    const DWORD size = GetFileVersionInfoSizeW(widePath, &handle);
    if (size == 0)
        return QString();
    std::vector<BYTE> block(size, 0);
    if (!GetFileVersionInfoW(widePath, handle, size, block.data()))
        return QString();
    LPVOID fixedInfo = nullptr;
    UINT length = 0;
    // The root query returns a pointer into `block`: nothing to free, but the block has to live
    // until the text is made.
    if (!VerQueryValueW(block.data(), u"\\", &fixedInfo, &length) || length == 0 || !fixedInfo)
        return QString();
    return versionText(*static_cast<const VS_FIXEDFILEINFO*>(fixedInfo));
}

QString moduleVersion()
{
    // Read once: a failed read leaves "unknown", which is not retried.
    static QString cache;
    if (!cache.isEmpty())
        return cache;
    // Stored before the attempt, so each early return below leaves a non-empty cache and later
    // calls stop at the first check.
    cache = QStringLiteral("unknown");
    const QString folder = installFolder();
    if (folder.isEmpty())
        return cache;
    const QString version =
        fileVersionText(folder + QLatin1Char('/') + QLatin1String(moduleFileName));
    if (!version.isEmpty())
        cache = version;
    return cache;
}

} // namespace tessel
