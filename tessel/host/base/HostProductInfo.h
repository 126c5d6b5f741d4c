#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

#include "platform/OleAuto.h"

struct HostProductInformation;

// The office suite's product information: its version, channel and device details.
class SXSDK_EXPORT HostProductInfo
{
    SX_HOST_SERVICE(HostProductInfo)

public:
    // Ids of the collect-detail query.
    enum Detail
    {
        ChannelDetail = 2,
        DeviceKeyDetail = 5
    };

    virtual ~HostProductInfo();

    // 0 and an information object that the caller releases, or another status and null.
    virtual int productInformation(HostProductInformation** information) = 0;
    // A host-allocated text that the caller frees with SysFreeString; null when the host has none.
    virtual BSTR collectDetail(int id) = 0;
};
