/*
 * Asks the host for product version, channel and device key and keeps the answers in one record.
 * Each text arrives as a BSTR that takeHostText copies and frees; a missing service or text ends
 * as an empty string.
 */
#include "KClientInfo.h"

#include "host/base/HostProductInfo.h"
#include "host/base/HostProductInformation.h"

namespace tessel {

namespace {
// Copies a host-allocated text and frees it.
QString takeHostText(BSTR text)
{
    if (!text)
        return QString();
    const QString copy = QString::fromUtf16(text, int(SysStringLen(text)));
    SysFreeString(text);
    return copy;
}

QString productVersion(HostProductInfo* info)
{
    HostProductInformation* information = nullptr;
    // An object can come back together with a non-zero status, so this path releases it too.
    if (info->productInformation(&information) != 0 || !information) {
        if (information)
            information->Release();
        return QString();
    }
    BSTR version = nullptr;
    const HRESULT status = information->productVersion(&version);
    information->Release();
    // Taken before the status is judged, so a text delivered with a failure is freed as well.
    const QString text = takeHostText(version);
    return SUCCEEDED(status) ? text : QString();
}

QString collectDetail(int id)
{
    HostProductInfo* info = HostProductInfo::instance();
    return info ? takeHostText(info->collectDetail(id)) : QString();
}
} // namespace

KClientInfo* KClientInfo::instance()
{
    static KClientInfo record;
    return &record;
}

KClientInfo::KClientInfo()
{
    if (HostProductInfo* info = HostProductInfo::instance())
        m_version = productVersion(info);
    m_channel = collectDetail(HostProductInfo::ChannelDetail);
}

QString KClientInfo::deviceKey()
{
    // An empty answer is not kept as final: the next call asks again.
    if (m_deviceKey.isEmpty())
        m_deviceKey = collectDetail(HostProductInfo::DeviceKeyDetail);
    return m_deviceKey;
}

} // namespace tessel
