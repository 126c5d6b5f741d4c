#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QString>

class HostUserInfo;

// The application's account service: the signed-in user and the suite's purchase flow.
class SXSDK_EXPORT HostAccountService
{
public:
    virtual ~HostAccountService();
    virtual bool isLogined() const = 0;
    // Fills `info` with the signed-in user's record; leaves it as it is when nobody is signed in.
    virtual void userInfo(HostUserInfo* info) const = 0;
    // Starts the membership purchase flow. `query` is the source followed by "&key=value" parts;
    // values keep their own form except '&', '=', '#' and '%', which are percent-encoded. The
    // flag and the number are the host's.
    virtual void buyMembership(const QString& query, bool flag, int number) = 0;
};
