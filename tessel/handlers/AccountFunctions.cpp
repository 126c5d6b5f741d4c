/*
 * Forwards the account calls of pages to the single KJSApiAccountHandler and adds no checks, so
 * missing host services and empty arguments are dealt with there. Functions that take a callback
 * answer through it and return nothing. getUserId goes round the handler and reads the user record
 * from the host's account service itself.
 */
#include "AccountFunctions.h"

#include "KJSApiAccountHandler.h"

#include "host/base/HostAccountService.h"
#include "host/base/HostApplication.h"
#include "host/base/HostUserInfo.h"

namespace tessel {

bool isLogin()
{
    return KJSApiAccountHandler::instance()->isLogin();
}

QString getUserId()
{
    // When the application or its account service is null, info keeps its default-built userId, so
    // no separate failure return is needed.
    HostUserInfo info;
    HostApplication* application = HostApplication::instance();
    if (HostAccountService* service = application ? application->accountService() : nullptr)
        service->userInfo(&info);
    return info.userId;
}

void login(const QString& bizSrc, bool silent)
{
    KJSApiAccountHandler::instance()->login(bizSrc, silent);
}

void isVip(KJSCallbackRef& callback)
{
    KJSApiAccountHandler::instance()->isVip(callback);
}

void getPurchaseSkuInfo(KJSCallbackRef& callback)
{
    KJSApiAccountHandler::instance()->getPurchaseSkuInfo(callback);
}

void buyVaroVip(const QString& csource, const QString& position, const QString& payconfig)
{
    KJSApiAccountHandler::instance()->buyVaroVip(csource, position, payconfig);
}

void buyPlimVip(const QString& csource, const QString& position, const QString& payconfig)
{
    KJSApiAccountHandler::instance()->buyPlimVip(csource, position, payconfig);
}

void feedback(const QString& productName)
{
    KJSApiAccountHandler::instance()->feedback(productName);
}

void getSystemInfo(KJSCallbackRef& callback)
{
    KJSApiAccountHandler::instance()->getSystemInfo(callback);
}

} // namespace tessel
