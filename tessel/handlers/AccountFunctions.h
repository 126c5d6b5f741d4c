#pragma once

#include <QString>

namespace tessel {

class KJSCallbackRef;

// JavaScript entries of the account family.
bool isLogin();
// The signed-in user's id; "" when nobody is signed in or the host has no account service.
QString getUserId();
void login(const QString& bizSrc, bool silent);
void isVip(KJSCallbackRef& callback);
void getPurchaseSkuInfo(KJSCallbackRef& callback);
void buyVaroVip(const QString& csource, const QString& position, const QString& payconfig);
void buyPlimVip(const QString& csource, const QString& position, const QString& payconfig);
void feedback(const QString& productName);
void getSystemInfo(KJSCallbackRef& callback);

} // namespace tessel
