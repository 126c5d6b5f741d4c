// The promise wrapper of sdk/js in real Chromium: a page served over loopback HTTP imports it as
// a module and reports how its promises settle against a profile without privileges.

#include "LocalHttpServer.h"
#include "SxProcess.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

TEST(PromiseWrapper, SettlesCallbacksTextsFailuresAndRefusals)
{
    LocalHttpServer server;
    server.setPage("/kit/promise.html", contentOf(QStringLiteral(E2E_PAGES "/promise.html")));
    server.setPage("/kit/extension-promise.js",
                   contentOf(QStringLiteral(SDK_JS "/extension-promise.js")));
    ASSERT_TRUE(server.start());
    SxProcess sx;
    // No "privileges": the account has no privileges object, so isVip fails.
    const QString profile =
        sx.writeFile(QStringLiteral("profile.json"),
                     R"({"signedIn": true, "channel": "kit-channel", "apps": ["budget"]})");
    ASSERT_TRUE(sx.start({QStringLiteral("--profile"), profile, QStringLiteral("--open-pane"),
                          server.url(QStringLiteral("/kit/promise.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("Kit")}));

    const QJsonObject r = sx.waitForReport(QStringLiteral("promise"));
    ASSERT_FALSE(r.contains(QStringLiteral("timeout"))) << sx.log().toStdString();

    const auto resolved = [&r](const char* key) {
        return r.value(QLatin1String(key)).toObject().value(QStringLiteral("resolved"));
    };
    const auto rejected = [&r](const char* key) { return r.value(QLatin1String(key)).toObject(); };

    // A callback function resolves with the envelope's data.
    EXPECT_EQ(text(resolved("systemInfo").toObject(), "channel"), QStringLiteral("kit-channel"));
    EXPECT_EQ(text(resolved("systemInfo").toObject(), "theme"), QStringLiteral("light"));

    // A failure envelope rejects with its error_msg and code.
    const QJsonObject vip = rejected("isVip");
    EXPECT_EQ(text(vip, "rejected"), QStringLiteral("account privileges are not working"));
    EXPECT_EQ(vip.value(QStringLiteral("code")).toInt(), 1999);
    EXPECT_TRUE(vip.value(QStringLiteral("isExtensionError")).toBool());
    EXPECT_EQ(text(vip, "functionName"), QStringLiteral("isVip"));

    // Text results arrive parsed; further arguments of lenient functions are ignored.
    EXPECT_TRUE(resolved("formula").toObject().value(QStringLiteral("calculateResult")).toBool());
    EXPECT_EQ(text(resolved("formula").toObject(), "calculateValue"), QStringLiteral("3"));
    EXPECT_EQ(resolved("color").toObject().value(QStringLiteral("r")).toInt(), 29);
    EXPECT_TRUE(resolved("appStatus").toObject().value(QStringLiteral("appStatus")).toBool());
    EXPECT_EQ(resolved("test").toString(), QStringLiteral("OK"));

    // Calls the native object would refuse in silence reject with what was expected.
    EXPECT_EQ(text(rejected("msgBoxShort"), "rejected"),
              QStringLiteral("Extension.msgBox(width: int, height: int, title: string, content: "
                             "string, buttonText: string) takes 5 arguments, not 4"));
    EXPECT_EQ(text(rejected("appStatusEmpty"), "rejected"),
              QStringLiteral("Extension.getAppStatus(appId: string) takes at least 1 argument, "
                             "not 0"));
    EXPECT_EQ(text(rejected("isVipWithCallback"), "rejected"),
              QStringLiteral("Extension.isVip() takes 0 arguments, not 1"));
    EXPECT_EQ(text(rejected("emptyKey"), "rejected"),
              QStringLiteral("Extension.writeRegInt refuses an empty key"));
    EXPECT_FALSE(rejected("msgBoxShort").contains(QStringLiteral("code")));
    EXPECT_EQ(resolved("read").toInt(), 3);

    // Calls the native object refuses with only a console warning reject as well.
    const struct
    {
        const char* call;
        const char* message;
    } refusals[] = {
        {"slashKey", "Extension.writeRegInt refuses a key name that holds a \"/\" or \"\\\""},
        {"backslashGroup",
         "Extension.writeRegInt refuses a group name that holds a \"/\" or \"\\\""},
        {"longKey",
         "Extension.writeRegInt refuses a key name that is longer than 128 UTF-16 units"},
        {"loneSurrogateKey",
         "Extension.writeRegInt refuses a key name that is not valid UTF-16 text (a lone "
         "surrogate)"},
        {"objectKey", "Extension.writeRegInt refuses an empty key"},
        {"test65", "Extension.test takes at most 64 arguments, not 65"},
        {"hugeTitle", "Extension.showTaskPane was refused by the host (the console says why)"},
        {"withheld", "Extension.isVip is missing: the host gives this page no such function"},
    };
    for (const auto& refusal : refusals)
        EXPECT_EQ(text(rejected(refusal.call), "rejected").toStdString(), refusal.message)
            << refusal.call;
    // The longest name the store keeps is no refusal (a resolved undefined reports as {}).
    ASSERT_TRUE(r.value(QStringLiteral("longestKey")).isObject());
    EXPECT_FALSE(rejected("longestKey").contains(QStringLiteral("rejected")));

    // The theme listener receives each notification's data.
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("promise-subscribed")).contains(QStringLiteral("timeout")));
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    EXPECT_EQ(text(sx.waitForReport(QStringLiteral("promise-theme")), "theme"),
              QStringLiteral("dark"));

    EXPECT_EQ(sx.quit(), 0) << sx.log().toStdString();
}
