#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class HostPrivileges;

namespace tessel {

class KJSCallbackRef;

// The account family of the JavaScript API: sign-in state, membership and purchases, the
// payment and feedback pages, system information. It keeps no state and asks the host afresh on
// every call.
class KJSApiAccountHandler : public QObject
{
    Q_OBJECT

public:
    static KJSApiAccountHandler* instance();

    bool isLogin() const;
    void login(const QString& bizSrc, bool silent);

    void isVip(KJSCallbackRef& callback);
    void getPurchaseSkuInfo(KJSCallbackRef& callback);
    void getSystemInfo(KJSCallbackRef& callback);

    void buyVaroVip(const QString& csource, const QString& position, const QString& payconfig);
    void buyPlimVip(const QString& csource, const QString& position, const QString& payconfig);
    void feedback(const QString& productName);

    void openWebUrl(const QString& url);

    // Hands the JSON text to the page's function, then spends the holder: it runs once.
    void invokeCallback(KJSCallbackRef& callback, const QString& jsonText);

private:
    KJSApiAccountHandler();
    ~KJSApiAccountHandler() override;

    // The current account's privileges; null with the failure envelope set in `envelope`.
    HostPrivileges* lookUpPrivileges(QVariantMap& envelope) const;
};

} // namespace tessel
