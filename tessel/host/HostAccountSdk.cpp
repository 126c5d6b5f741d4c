/*
 * Defines the destructors of the four account classes out of line, so their code is emitted in
 * this one translation unit.
 */
#include "HostAccountSdk.h"

#include "HostAccount.h"
#include "HostAccountService.h"
#include "HostPrivileges.h"

HostAccountSdk::~HostAccountSdk() = default;
HostAccount::~HostAccount() = default;
HostPrivileges::~HostPrivileges() = default;
HostAccountService::~HostAccountService() = default;
