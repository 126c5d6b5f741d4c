#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QString>

// The account service's record of the signed-in user; empty when nobody is signed in.
class SXSDK_EXPORT HostUserInfo
{
public:
    QString userId;
    QString userName;
    QString avatarUrl;
};
