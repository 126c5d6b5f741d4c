// Sign-in and membership in sx's pane against the profile: the silent sign-in, the membership
// callbacks, and the two purchase flows.

#include "EveryFunctionPage.h"

#include <QJsonArray>

using e2e::data;

TEST_F(EveryFunction, SignInAndMembershipFollowTheProfile)
{
    const QJsonObject& r = direct;
    EXPECT_FALSE(r.value(QStringLiteral("isLoginBefore")).toBool(true));
    EXPECT_EQ(r.value(QStringLiteral("userIdBefore")).toString(), QString());
    EXPECT_TRUE(r.value(QStringLiteral("isLoginAfter")).toBool())
        << "silent sign-in from the profile";
    EXPECT_EQ(r.value(QStringLiteral("userIdAfter")).toString(), QStringLiteral("e2e-user-7"));
    // The callback ran inside the call, before it returned.
    EXPECT_EQ(r.value(QStringLiteral("order")).toArray(),
              (QJsonArray{QStringLiteral("isVip"), QStringLiteral("returned")}));
    EXPECT_TRUE(data(r.value(QStringLiteral("isVip"))).value(QStringLiteral("is_vip")).toBool());
    EXPECT_EQ(data(r.value(QStringLiteral("getPurchaseSkuInfo")))
                  .value(QStringLiteral("purchase_sku"))
                  .toString(),
              QStringLiteral("sku_a|vip_pro"));
    EXPECT_GE(sx.waitForLine(QStringLiteral("purchase ")), 0)
        << "buyPlimVip starts the purchase flow";
}

// The pane's second page calls buyVaroVip once the dialog closed.
TEST_F(EveryFunction, BuyVaroVipShowsThePaymentPage)
{
    DialogWalk dialog;
    walkThroughTheDialog(&dialog);
    if (HasFatalFailure())
        return;
    EXPECT_GE(sx.waitForLine(QStringLiteral("payment page load finished http://127.0.0.1:") +
                             QString::number(payments.port()) +
                             QStringLiteral("/vcl_svr/static/varopay/")),
              0)
        << "buyVaroVip shows the payment page";
}
