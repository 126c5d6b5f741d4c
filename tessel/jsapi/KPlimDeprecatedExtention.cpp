/*
 * Answers interface queries for a browsers group; each success adds a reference that the caller
 * must release.
 */
#include "KPlimDeprecatedExtention.h"

namespace tessel {

HRESULT KPlimDeprecatedExtention::QueryInterface(REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_HostBrowsersGroup) {
        *out = static_cast<HostBrowsersGroup*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

} // namespace tessel
