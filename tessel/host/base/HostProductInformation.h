#pragma once

#include "host/base/HostSdkGlobal.h"

#include "platform/OleAuto.h"

// The product information object that HostProductInfo hands out; the receiver releases it.
struct SXSDK_EXPORT HostProductInformation : IUnknown
{
    // Sets *version to a new host-allocated text that the caller frees with SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE productVersion(BSTR* version) = 0;

protected:
    ~HostProductInformation() = default;
};
