/*
 * Answers product information from texts the test sets, and counts both the queries and the
 * information objects still alive. Each object reports its birth and death through a pointer to
 * the service's counter, so it must be released before the service goes.
 */
#include "FakeProductInfo.h"

namespace fakehost {

namespace {
BSTR hostText(const QString& text)
{
    // A null text becomes a null BSTR, while an empty one still gets an allocated string of length
    // 0.
    return text.isNull() ? nullptr
                         : SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()),
                                             UINT(text.size()));
}
} // namespace

FakeProductInformation::FakeProductInformation(const QString& version, int* live)
    : m_version(version)
    , m_live(live)
{
    ++*m_live;
}

FakeProductInformation::~FakeProductInformation()
{
    --*m_live;
}

HRESULT FakeProductInformation::QueryInterface(REFIID riid, void** out)
{
    if (riid == IID_IUnknown) {
        *out = this;
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeProductInformation::Release()
{
    const ULONG count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT FakeProductInformation::productVersion(BSTR* version)
{
    *version = hostText(m_version);
    return S_OK;
}

int FakeProductInfo::productInformation(HostProductInformation** information)
{
    *information =
        entryStatus == 0 ? new FakeProductInformation(version, &liveInformation) : nullptr;
    return entryStatus;
}

BSTR FakeProductInfo::collectDetail(int id)
{
    // Counted even when the id has no text and the answer is null.
    ++detailQueries[id];
    return hostText(details.value(id));
}

} // namespace fakehost
