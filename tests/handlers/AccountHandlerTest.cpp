/*
 * Makes the account and system information calls of a page against a fake host and checks both
 * ways an answer comes back: as the call's own return value, or as a JSON envelope given to the
 * page's function. A test first links the fakes, application to account SDK to account to
 * privileges, then calls and reads what they recorded. A link is cut by setting its pointer to
 * null. A success envelope holds code 0 and data; a failed lookup holds code 1999 and error_msg.
 */
#include "HandlerFakes.h"

#include "host/ui/HostSkin.h"

#include <QJsonArray>

using fakehost::FakeHost;
using handlerfakes::FakeAccount;
using handlerfakes::FakePrivileges;
using handlerfakes::HandlerTest;
using handlerfakes::keysOf;
using handlerfakes::parseObject;

namespace {

class LoginState : public HandlerTest
{
protected:
    FakeAccount account;
};

TEST_F(LoginState, IsLoginAnswersTheCurrentAccountsState)
{
    accountSdk.current = &account;
    EXPECT_FALSE(call("isLogin").boolean());
    account.logined = true;
    // The surplus argument must neither refuse the call nor reach the lookup: both calls ask the
    // SDK for the account with an empty name.
    const auto answer = call("isLogin", {FakeHost::str(QStringLiteral("extra"))});
    EXPECT_EQ(answer.status, HostJsCallHandled);
    ASSERT_TRUE(answer.isBool());
    // VARIANT_TRUE is -1, so a result holding 1 would fail here although it also reads as true.
    EXPECT_EQ(answer.value.variant().boolVal, VARIANT_TRUE);
    EXPECT_EQ(accountSdk.askedNames, QStringList({QString(), QString()}));
}

TEST_F(LoginState, IsLoginIsFalseWhenTheAccountComponentIsMissing)
{
    // Two different links are cut in turn: first the SDK has no current account, then the
    // application has no SDK.
    accountSdk.current = nullptr;
    EXPECT_FALSE(call("isLogin").boolean());
    application().accountSdkObject = nullptr;
    const auto answer = call("isLogin");
    ASSERT_TRUE(answer.isBool());
    EXPECT_EQ(answer.value.variant().boolVal, VARIANT_FALSE);
}

TEST_F(LoginState, GetUserIdAnswersTheSignedInUserOrAnEmptyText)
{
    // The user id is set before anyone is signed in, so the empty answer below must come from the
    // sign-in state and not from a missing id.
    accountService.user.userId = QStringLiteral("u-42");
    const auto nobody = call("getUserId");
    EXPECT_EQ(nobody.value.type(), VT_BSTR);
    EXPECT_NE(nobody.value.variant().bstrVal, nullptr); // "", not null
    EXPECT_EQ(nobody.text(), QString());
    accountService.logined = true;
    EXPECT_EQ(call("getUserId").text(), QStringLiteral("u-42"));
    application().accountServiceObject = nullptr;
    EXPECT_EQ(call("getUserId").text(), QString());
}

TEST_F(LoginState, LoginHandsTheSignInRequest)
{
    call("login", {FakeHost::str(QStringLiteral("x")), FakeHost::flag(false)});
    call("login", {FakeHost::str(QStringLiteral("y")), FakeHost::flag(true)});
    ASSERT_EQ(accountSdk.logins.size(), 2u);
    // bAutoLogin is true whichever flag the page passes; the flag only decides whether bSlient is
    // added. The keys are compared exactly as spelled here.
    EXPECT_EQ(accountSdk.logins[0], (QVariantMap{{QStringLiteral("bizSrc"), QStringLiteral("x")},
                                                 {QStringLiteral("bAutoLogin"), true}}));
    EXPECT_EQ(accountSdk.logins[1], (QVariantMap{{QStringLiteral("bizSrc"), QStringLiteral("y")},
                                                 {QStringLiteral("bAutoLogin"), true},
                                                 {QStringLiteral("bSlient"), true}}));
}

TEST_F(LoginState, LoginWithoutTheAccountSdkDoesNothing)
{
    application().accountSdkObject = nullptr;
    const auto answer = call("login", {FakeHost::str(QStringLiteral("x")), FakeHost::flag(true)});
    EXPECT_EQ(answer.status, HostJsCallHandled);
    // The fake SDK outlives its removal from the application, so its list can still show that no
    // request reached it.
    EXPECT_TRUE(accountSdk.logins.empty());
}

// The one JSON text the page's function received.
QJsonObject deliveredObject(const std::vector<fakehost::RecordedCallback>& calls)
{
    // EXPECT is used because ASSERT can only return from a void function; the check for an empty
    // list below is what keeps front() valid when nothing was delivered.
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? QJsonObject() : parseObject(calls.front().jsonText);
}

// The three flags say which links of the lookup exist, and error is the text expected for the
// missing one.
struct ChainCase
{
    const char* what;
    bool sdk;
    bool account;
    bool privileges;
    const char* error;
};

// GoogleTest finds this function by argument-dependent lookup and prints its output for the
// parameter instead of the struct's raw bytes.
void PrintTo(const ChainCase& c, std::ostream* os)
{
    *os << c.what;
}

class AccountLookupChain : public HandlerTest, public ::testing::WithParamInterface<ChainCase>
{};

TEST_P(AccountLookupChain, FailuresReachTheCallbackAsTheErrorEnvelope)
{
    const ChainCase& c = GetParam();
    FakeAccount account;
    FakePrivileges privileges;
    // Each case leaves out one link and keeps the other two, so the message received identifies
    // the link that was missing.
    account.privilegesObject = c.privileges ? &privileges : nullptr;
    accountSdk.current = c.account ? &account : nullptr;
    if (!c.sdk)
        application().accountSdkObject = nullptr;
    for (const char* name : {"isVip", "getPurchaseSkuInfo"}) {
        // Drops what the previous name delivered, as deliveredObject expects exactly one callback.
        callbacks().clear();
        EXPECT_EQ(call(name, {function()}).status, HostJsCallHandled);
        const QJsonObject envelope = deliveredObject(callbacks());
        EXPECT_EQ(keysOf(envelope),
                  QStringList({QStringLiteral("code"), QStringLiteral("error_msg")}))
            << c.what;
        EXPECT_EQ(envelope.value(QStringLiteral("code")), 1999);
        EXPECT_EQ(envelope.value(QStringLiteral("error_msg")).toString(), QLatin1String(c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, AccountLookupChain,
    ::testing::Values(
        ChainCase{"no sdk", false, true, true, "zemra app or account sdk proxy are not working"},
        ChainCase{"no account", true, false, true, "account are not working"},
        ChainCase{"no privileges", true, true, false, "account privileges are not working"}));

TEST_F(HandlerTest, WithoutTheApplicationTheChainFailsAtItsFirstLink)
{
    {
        // The inner block limits how long the application is withheld to the call itself; the
        // callback is examined afterwards.
        const fakehost::WithoutService<HostApplication> noApplication;
        call("isVip", {function()});
    }
    const QJsonObject envelope = deliveredObject(callbacks());
    EXPECT_EQ(envelope.value(QStringLiteral("error_msg")).toString(),
              QStringLiteral("zemra app or account sdk proxy are not working"));
}

// ids fill the privilege snapshot; member is the is_vip value expected for them, and skus is the
// expected purchase_sku text, the ids sorted and joined with a bar.
struct MembershipCase
{
    QStringList ids;
    bool member;
    QByteArray skus; // UTF-8
};

void PrintTo(const MembershipCase& c, std::ostream* os)
{
    *os << "ids " << c.ids.join(QLatin1Char(',')).toStdString();
}

class Membership : public HandlerTest, public ::testing::WithParamInterface<MembershipCase>
{
protected:
    void SetUp() override
    {
        // Emptied first so that the snapshot holds the case's ids and nothing else, which also
        // makes the case without ids a real empty snapshot.
        privileges.current.privileges.clear();
        // Each id is stored with a default Privilege, so the expected answers depend on the keys
        // alone.
        for (const QString& id : GetParam().ids)
            privileges.current.privileges.insert(id, HostPrivileges::Privilege());
        account.privilegesObject = &privileges;
        accountSdk.current = &account;
    }
    FakeAccount account;
    FakePrivileges privileges;
};

// Ids have to match exactly: 20 or vip_pro_plus alone makes a member, while VIP_PRO, vip_pro_x and
// 120 do not, so a looser comparison would fail these cases.
TEST_P(Membership, IsVipLooksForTheFiveMembershipIds)
{
    call("isVip", {function()});
    const QJsonObject envelope = deliveredObject(callbacks());
    EXPECT_EQ(keysOf(envelope), QStringList({QStringLiteral("code"), QStringLiteral("data")}));
    EXPECT_EQ(envelope.value(QStringLiteral("code")), 0);
    const QJsonObject data = envelope.value(QStringLiteral("data")).toObject();
    EXPECT_EQ(keysOf(data), QStringList({QStringLiteral("is_vip")}));
    EXPECT_EQ(data.value(QStringLiteral("is_vip")), QJsonValue(GetParam().member));
}

// The order is that of text, not of numbers: 120 comes before 4, and both come before vip_pro_x.
TEST_P(Membership, GetPurchaseSkuInfoJoinsTheIdsInAscendingOrder)
{
    call("getPurchaseSkuInfo", {function()});
    const QJsonObject envelope = deliveredObject(callbacks());
    EXPECT_EQ(keysOf(envelope), QStringList({QStringLiteral("code"), QStringLiteral("data")}));
    const QJsonObject data = envelope.value(QStringLiteral("data")).toObject();
    EXPECT_EQ(keysOf(data), QStringList({QStringLiteral("purchase_sku")}));
    // The size is passed along because one expected text contains a NUL, where a conversion from
    // the pointer alone would stop.
    EXPECT_EQ(data.value(QStringLiteral("purchase_sku")).toString(),
              QString::fromUtf8(GetParam().skus.constData(), GetParam().skus.size()));
    // The ids must come from a single reading of the privileges per call.
    EXPECT_EQ(privileges.snapshots, 1);
}

// The last case gives explicit lengths because of its embedded NUL: the id is 3 + 1 + 6 = 10
// bytes, and the joined text is 9 + 1 + 5 + 1 + 10 = 26.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, Membership,
    ::testing::Values(
        MembershipCase{{}, false, ""}, MembershipCase{{"20"}, true, "20"},
        MembershipCase{{"vip_pro_plus"}, true, "vip_pro_plus"},
        MembershipCase{{"VIP_PRO"}, false, "VIP_PRO"},
        MembershipCase{{"vip_pro_x", "120", "4", "x12"}, false, "120|4|vip_pro_x|x12"},
        MembershipCase{{"vip_pro", "12", "40"}, true, "12|40|vip_pro"},
        MembershipCase{{"q\"uote", "back\\slash", "\xe4\xbc\x9a\xe5\x91\x98", "tab\t"},
                       false,
                       "back\\slash|q\"uote|tab\t|\xe4\xbc\x9a\xe5\x91\x98"},
        MembershipCase{
            {QString::fromUtf8("nul\0inside", 10), QStringLiteral("ctl\x01\x1f"), "</script>"},
            false,
            QByteArray("</script>|ctl\x01\x1f|nul\0inside", 26)}));

TEST_F(HandlerTest, EachCallbackIsCalledOnceWithItsPagesContext)
{
    FakeAccount account;
    FakePrivileges privileges({QStringLiteral("12")});
    account.privilegesObject = &privileges;
    accountSdk.current = &account;
    // A second page stands beside the default one and passes its own function, so a reply sent to
    // the wrong page shows up as a wrong context below.
    auto other = host().openPage({2, 7});
    other->call(QStringLiteral("isVip"), {other->function()});
    call("getSystemInfo", {function()});
    ASSERT_EQ(callbacks().size(), 2u);
    EXPECT_EQ(callbacks()[0].context, (HostJsCallContext{2, 7}));
    EXPECT_EQ(callbacks()[1].context, host().page().context());
    EXPECT_NE(callbacks()[0].functionId, callbacks()[1].functionId);
    EXPECT_EQ(callbacks()[0].flags, 1);
}

class SystemInfo : public HandlerTest
{
protected:
    // Clears earlier deliveries first, so a test can call it repeatedly and each time get the data
    // object of the newest envelope.
    QJsonObject payload()
    {
        callbacks().clear();
        call("getSystemInfo", {function()});
        const QJsonObject envelope = deliveredObject(callbacks());
        EXPECT_EQ(keysOf(envelope), QStringList({QStringLiteral("code"), QStringLiteral("data")}));
        EXPECT_EQ(envelope.value(QStringLiteral("code")), 0);
        return envelope.value(QStringLiteral("data")).toObject();
    }
};

TEST_F(SystemInfo, CarriesExactlyTheSixClientValues)
{
    const QJsonObject data = payload();
    EXPECT_EQ(keysOf(data),
              QStringList({"SDKVersion", "channel", "deviceKey", "platform", "theme", "version"}));
    EXPECT_EQ(data.value(QStringLiteral("SDKVersion")), QStringLiteral("1.0.1"));
    EXPECT_EQ(data.value(QStringLiteral("platform")), QStringLiteral("PC"));
    EXPECT_EQ(data.value(QStringLiteral("channel")), QLatin1String(handlerfakes::kSuiteChannel));
    EXPECT_EQ(data.value(QStringLiteral("version")), QLatin1String(handlerfakes::kSuiteVersion));
    EXPECT_EQ(data.value(QStringLiteral("deviceKey")), QLatin1String(handlerfakes::kDeviceKey));
    EXPECT_EQ(data.value(QStringLiteral("theme")), QStringLiteral("light")); // no skin
}

TEST_F(SystemInfo, TheThemeIsReadOnEveryCall)
{
    HostSkin skin;
    skin.setDarkSkin(true);
    // The same skin stays linked while its setting changes, so a theme remembered from the first
    // call would fail the second check.
    application().skinObject = &skin;
    EXPECT_EQ(payload().value(QStringLiteral("theme")), QStringLiteral("dark"));
    skin.setDarkSkin(false);
    EXPECT_EQ(payload().value(QStringLiteral("theme")), QStringLiteral("light"));
    // The skin is a local of this test, so the application has to let go of it before it is
    // destroyed.
    application().skinObject = nullptr;
}

} // namespace
