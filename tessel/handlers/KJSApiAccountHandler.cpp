/*
 * Answers account, purchase and system questions from pages by walking from the host application
 * to the service each call needs, testing the pointers on the way. Callback calls build a success
 * or failure envelope, turn it into JSON and pass it to invokeCallback, which uses up the
 * callback. Purchase and feedback calls take their addresses or query text from ServicePages.
 * Sign-in state comes from two places: isLogin asks the account SDK, while the user id for
 * feedback comes from the account service.
 */
#include "KJSApiAccountHandler.h"

#include "ResultEnvelope.h"
#include "ServicePages.h"

#include "core/KClientInfo.h"
#include "core/UiHelpers.h"
#include "jsapi/JsCallback.h"
#include "jsapi/KJSCallbackRef.h"

#include "host/base/HostAccount.h"
#include "host/base/HostAccountSdk.h"
#include "host/base/HostAccountService.h"
#include "host/base/HostApplication.h"
#include "host/base/HostPrivileges.h"
#include "host/base/HostUserInfo.h"
#include "host/browser/HostUrlCheck.h"
#include "host/js/HostJsonConvert.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/ui/HostPayDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QSet>
#include <QUrl>

namespace tessel {

namespace {
HostAccountSdk* accountSdk()
{
    HostApplication* application = HostApplication::instance();
    return application ? application->accountSdk() : nullptr;
}

HostAccountService* accountService()
{
    HostApplication* application = HostApplication::instance();
    return application ? application->accountService() : nullptr;
}

QWidget* currentMainWindow()
{
    HostApplication* application = HostApplication::instance();
    return application ? application->currentMainWindow() : nullptr;
}

// The whole id must match, case included: "vip_pro" counts, "VIP_PRO" and "120" do not. The set is
// built once, on the first call.
bool isMembershipId(const QString& id)
{
    static const QSet<QString> membershipIds{QStringLiteral("12"), QStringLiteral("20"),
                                             QStringLiteral("40"), QStringLiteral("vip_pro"),
                                             QStringLiteral("vip_pro_plus")};
    return membershipIds.contains(id);
}

// An empty result stands for both no service and nobody signed in; feedback then sends an empty id
// rather than giving up. The user record is read only after isLogined has said yes.
QString signedInUserId()
{
    HostAccountService* service = accountService();
    if (!service || !service->isLogined())
        return QString();
    HostUserInfo info;
    service->userInfo(&info);
    return info.userId;
}
} // namespace

KJSApiAccountHandler* KJSApiAccountHandler::instance()
{
    // A function-local static is built on the first call and lives until the program exits, so
    // callers may keep the pointer but must not delete it.
    static KJSApiAccountHandler handler;
    return &handler;
}

KJSApiAccountHandler::KJSApiAccountHandler() = default;
KJSApiAccountHandler::~KJSApiAccountHandler() = default;

bool KJSApiAccountHandler::isLogin() const
{
    // A missing application, SDK or account all read as not signed in; the caller cannot tell them
    // apart.
    HostAccountSdk* sdk = accountSdk();
    HostAccount* account = sdk ? sdk->account(QString()) : nullptr;
    return account && account->isLogined();
}

void KJSApiAccountHandler::login(const QString& bizSrc, bool silent)
{
    HostAccountSdk* sdk = accountSdk();
    if (!sdk)
        return;
    // Automatic login is requested every time. The silent entry is added only when asked for, so
    // an ordinary request lacks that key instead of carrying false.
    QVariantMap request{{QStringLiteral("bizSrc"), bizSrc}, {QStringLiteral("bAutoLogin"), true}};
    if (silent)
        request.insert(QStringLiteral("bSlient"), true);
    sdk->login(request);
}

// Exactly one of the two outputs is useful: a non-null result leaves the envelope untouched for
// the caller to fill, and null means the envelope already holds the message for the first link
// that was missing. The tests must keep this order, since each pointer comes from the one before.
HostPrivileges* KJSApiAccountHandler::lookUpPrivileges(QVariantMap& envelope) const
{
    HostAccountSdk* sdk = accountSdk();
    if (!sdk) {
        envelope =
            failureEnvelope(QStringLiteral("zemra app or account sdk proxy are not working"));
        return nullptr;
    }
    HostAccount* account = sdk->account(QString());
    if (!account) {
        envelope = failureEnvelope(QStringLiteral("account are not working"));
        return nullptr;
    }
    HostPrivileges* privileges = account->privileges();
    if (!privileges)
        envelope = failureEnvelope(QStringLiteral("account privileges are not working"));
    return privileges;
}

void KJSApiAccountHandler::isVip(KJSCallbackRef& callback)
{
    // Either branch leaves a filled envelope, so the page's callback gets an answer on failure
    // too.
    QVariantMap envelope;
    if (HostPrivileges* privileges = lookUpPrivileges(envelope)) {
        const QStringList ids = privileges->snapshot().privileges.keys();
        // Only the keys decide; the value stored with a privilege is not looked at. Keys "5" and
        // "40" give true, and an empty snapshot gives false.
        const bool member = std::any_of(ids.cbegin(), ids.cend(), isMembershipId);
        envelope = successEnvelope({{QStringLiteral("is_vip"), member}});
    }
    invokeCallback(callback, HostJsonConvert::toJsonText(envelope));
}

void KJSApiAccountHandler::getPurchaseSkuInfo(KJSCallbackRef& callback)
{
    QVariantMap envelope;
    if (HostPrivileges* privileges = lookUpPrivileges(envelope)) {
        const QStringList ids = privileges->snapshot().privileges.keys();
        // Keys "12" and "40" become "12|40" in the order keys() returns them; no privileges give
        // an empty text, which is still a success.
        envelope = successEnvelope({{QStringLiteral("purchase_sku"), ids.join(QLatin1Char('|'))}});
    }
    invokeCallback(callback, HostJsonConvert::toJsonText(envelope));
}

void KJSApiAccountHandler::getSystemInfo(KJSCallbackRef& callback)
{
    KClientInfo* client = KClientInfo::instance();
    // The theme is read at the moment of the call and uses the same two words as the theme
    // handler's notifications, so a page can treat both alike.
    const QVariantMap payload{{QStringLiteral("SDKVersion"), QStringLiteral("1.0.1")},
                              {QStringLiteral("platform"), QStringLiteral("PC")},
                              {QStringLiteral("channel"), client->channel()},
                              {QStringLiteral("version"), client->version()},
                              {QStringLiteral("deviceKey"), client->deviceKey()},
                              {QStringLiteral("theme"), isDarkSkinActive()
                                                            ? QStringLiteral("dark")
                                                            : QStringLiteral("light")}};
    invokeCallback(callback, HostJsonConvert::toJsonText(successEnvelope(payload)));
}

// Needs no account service. Without an application the parent is null and the dialog opens as a
// window of its own.
void KJSApiAccountHandler::buyVaroVip(const QString& csource, const QString& position,
                                      const QString& payconfig)
{
    // The dialog deletes itself when closed; its parent window owns it until then.
    auto* dialog = new HostPayDialog(currentMainWindow(), 780, 500, true, true, 20);
    dialog->showUrl(paymentPageUrl(csource, position, payconfig));
}

void KJSApiAccountHandler::buyPlimVip(const QString& csource, const QString& position,
                                      const QString& payconfig)
{
    HostAccountService* service = accountService();
    if (!service)
        return;
    // This path hands over query text, not a full address, and so uses the membership escaping of
    // ServicePages instead of percent-encoding.
    service->buyMembership(
        membershipPurchaseQuery(csource, position, payconfig, QCoreApplication::applicationName()),
        true, 0);
}

void KJSApiAccountHandler::feedback(const QString& productName)
{
    HostApplication* application = HostApplication::instance();
    if (!application)
        return;
    KClientInfo* client = KClientInfo::instance();
    const QUrl url = feedbackPageUrl({productName, QCoreApplication::applicationName(),
                                      client->version(), client->channel(), signedInUserId()});
    // A refused address is dropped silently. The page opens through the host here, whereas
    // openWebUrl uses the system's browser.
    if (HostUrlCheck::allows(url))
        application->openUrl(url, 0);
}

void KJSApiAccountHandler::openWebUrl(const QString& url)
{
    // The check and the opening see the same parsed address.
    const QUrl address(url, QUrl::TolerantMode);
    if (HostUrlCheck::allows(address))
        QDesktopServices::openUrl(address);
}

void KJSApiAccountHandler::invokeCallback(KJSCallbackRef& callback, const QString& jsonText)
{
    callPageFunction(callback, jsonText);
    // Spending comes after the call, while the holder is still needed to reach the page's
    // function.
    callback.spend();
}

} // namespace tessel
