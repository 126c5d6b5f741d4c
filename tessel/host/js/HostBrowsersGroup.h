#pragma once

#include "host/base/HostSdkGlobal.h"

#include "platform/WinTypes.h"

#include <QString>

// {699FFAA7-2FB1-4C53-88AE-D0EABF057CD5}
constexpr IID IID_HostBrowsersGroup = {
    0x699FFAA7, 0x2FB1, 0x4C53, {0x88, 0xAE, 0xD0, 0xEA, 0xBF, 0x05, 0x7C, 0xD5}};

// A group of browser views that share the extensions registered for it.
struct SXSDK_EXPORT HostBrowsersGroup : public IUnknown
{
    virtual QString groupName() const = 0;
    virtual QString groupTag() const = 0;
    virtual void* groupData() const = 0;

protected:
    ~HostBrowsersGroup() = default;
};
