#include "SxProductInfo.h"

namespace {
BSTR allocText(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}
} // namespace

SxProductInfo::SxProductInfo(const QString& version, const QString& channel,
                             const QString& deviceKey)
    : m_version(version)
    , m_channel(channel)
    , m_deviceKey(deviceKey)
{}

SxProductInfo::~SxProductInfo() = default;

int SxProductInfo::productInformation(HostProductInformation** information)
{
    if (!information)
        return E_POINTER;
    *information = nullptr;
    if (m_version.isEmpty())
        return E_FAIL;
    AddRef();
    *information = this;
    return S_OK;
}

BSTR SxProductInfo::collectDetail(int id)
{
    switch (id) {
    case ChannelDetail:
        return m_channel.isEmpty() ? nullptr : allocText(m_channel);
    case DeviceKeyDetail:
        return m_deviceKey.isEmpty() ? nullptr : allocText(m_deviceKey);
    default:
        return nullptr;
    }
}

HRESULT SxProductInfo::QueryInterface(REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    if (riid == IID_IUnknown) {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT SxProductInfo::productVersion(BSTR* version)
{
    if (!version)
        return E_POINTER;
    *version = allocText(m_version);
    return *version ? S_OK : E_OUTOFMEMORY;
}
