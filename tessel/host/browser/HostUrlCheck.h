#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/base/HostService.h"

class QUrl;

// Decides whether an address may be handed to the system to open. Only web addresses ever pass;
// a host narrows that further with a check of its own.
class SXSDK_EXPORT HostUrlCheck
{
    SX_HOST_SERVICE(HostUrlCheck)

public:
    virtual ~HostUrlCheck();

    // The host's own rule, asked only for web addresses; the base accepts them all.
    virtual bool mayOpen(const QUrl& url) const;

    // A valid http or https address with a host.
    static bool isWebAddress(const QUrl& url);
    // A web address that the installed check (if any) accepts.
    static bool allows(const QUrl& url);
};
