#pragma once

#include "host/base/HostSdkGlobal.h"

class HostPrivileges;

// One account of the host's account component.
class SXSDK_EXPORT HostAccount
{
public:
    virtual ~HostAccount();
    virtual bool isLogined() const = 0;
    // Null when the account component has no privileges for the account; the account keeps it.
    virtual HostPrivileges* privileges() = 0;
};
