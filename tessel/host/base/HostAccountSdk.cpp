/*
 * Defines the destructors of the four abstract account interfaces out of line, so their code is
 * emitted here in the SDK library.
 */
#include "host/base/HostAccountSdk.h"

#include "host/base/HostAccount.h"
#include "host/base/HostAccountService.h"
#include "host/base/HostPrivileges.h"

HostAccountSdk::~HostAccountSdk() = default;
HostAccount::~HostAccount() = default;
HostPrivileges::~HostPrivileges() = default;
HostAccountService::~HostAccountService() = default;
