#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QString>
#include <QVariantMap>

class HostAccount;

// The proxy of the host's account SDK.
class SXSDK_EXPORT HostAccountSdk
{
public:
    virtual ~HostAccountSdk();
    // The account of that name ("" for the current one); null when there is none. The SDK keeps
    // ownership.
    virtual HostAccount* account(const QString& name) = 0;
    // Starts the sign-in flow. The request carries "bizSrc", "bAutoLogin" and, for a silent
    // sign-in, "bSlient". Answers whether the flow started.
    virtual bool login(const QVariantMap& request) = 0;
};
