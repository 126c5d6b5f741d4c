#pragma once

#include "host/base/HostProductInfo.h"
#include "host/base/HostProductInformation.h"
#include "host/base/HostServiceScope.h"

#include <QMap>
#include <QString>

namespace fakehost {

// The product information object the host hands out; counts itself in `live` while it exists.
class FakeProductInformation final : public HostProductInformation
{
public:
    explicit FakeProductInformation(const QString& version, int* live);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE productVersion(BSTR* version) override;

private:
    ~FakeProductInformation();
    QString m_version;
    int* m_live;
    ULONG m_refCount = 1;
};

// The host's product information service: answers texts the test sets, a null text answers
// nothing. Installed while it lives.
class FakeProductInfo final : public HostProductInfo
{
public:
    FakeProductInfo() = default;
    FakeProductInfo(const FakeProductInfo&) = delete;
    FakeProductInfo& operator=(const FakeProductInfo&) = delete;

    int productInformation(HostProductInformation** information) override;
    BSTR collectDetail(int id) override;

    int entryStatus = 0;
    QString version;
    QMap<int, QString> details;
    QMap<int, int> detailQueries;
    int liveInformation = 0; // information objects not yet released

private:
    HostServiceScope<HostProductInfo> m_scope{this};
};

} // namespace fakehost
