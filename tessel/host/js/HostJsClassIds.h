#pragma once

#include "host/base/HostSdkGlobal.h"

// The JS core's class-identifier service: one identifier per native class.
class SXSDK_EXPORT HostJsClassIds
{
public:
    virtual ~HostJsClassIds();
    virtual int allocateClassId(int reserved) = 0;
};
