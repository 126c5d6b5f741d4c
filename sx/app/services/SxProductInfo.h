#pragma once

#include "host/base/HostProductInfo.h"
#include "host/base/HostProductInformation.h"

#include <QString>

// The suite's version, channel and device key from the profile; what the profile lacks is
// missing here too.
class SxProductInfo final : public HostProductInfo, public HostProductInformation
{
public:
    SxProductInfo(const QString& version, const QString& channel, const QString& deviceKey);
    virtual ~SxProductInfo();

    int productInformation(HostProductInformation** information) override;
    BSTR collectDetail(int id) override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    // The object lives as long as sx installs it; the counts only satisfy the protocol.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refCount; }
    HRESULT STDMETHODCALLTYPE productVersion(BSTR* version) override;

private:
    QString m_version;
    QString m_channel;
    QString m_deviceKey;
    ULONG m_refCount = 1;
};
