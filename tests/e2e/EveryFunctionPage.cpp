/*
 * Starts sx for each test with a written profile, a local payment server and a page in its task
 * pane, then steps that page through skin switches. SetUp keeps the page's first report in
 * `direct`; the two walks collect later reports into structs the caller owns. Each skin switch
 * moves the page one step on, so the waits and switches must keep their order. The helpers in e2e
 * decode reports, poll the windows and search the usage log.
 */
#include "EveryFunctionPage.h"

#include <QJsonDocument>
#include <QUrl>

namespace e2e {

// Text that is not a JSON object, or a value that is not a string, gives an empty object.
QJsonObject parsed(const QJsonValue& text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QJsonObject data(const QJsonValue& envelopeText)
{
    const QJsonObject envelope = parsed(envelopeText);
    // A missing code reads as -1 and so fails too; the check is not fatal, so data is still
    // returned.
    EXPECT_EQ(envelope.value(QStringLiteral("code")).toInt(-1), 0)
        << envelopeText.toString().toStdString();
    return envelope.value(QStringLiteral("data")).toObject();
}

bool hasDialog(const QStringList& topLevels)
{
    return topLevels.contains(QStringLiteral("tessel::KJSWebDialog"));
}

bool eventually(SxProcess& sx, const std::function<bool(const QStringList&)>& wanted)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (wanted(sx.topLevels()))
            return true;
        // Serves as a 200 ms pause between polls: 50 attempts make about ten seconds.
        sx.waitForLine(QStringLiteral("never printed"), 0, 200);
    }
    return false;
}

QJsonObject usageEvent(const SxProcess& sx, const QString& name)
{
    for (const QString& line : sx.usageEvents()) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        if (event.value(QStringLiteral("event")).toString() == name)
            return event;
    }
    return QJsonObject();
}

QString samplePageUrl(const QString& page)
{
    // fromLocalFile takes the whole text as a path, so a `?` in `page` would be escaped and not
    // start a query.
    return QUrl::fromLocalFile(QStringLiteral(SAMPLE_PAGES "/") + page).toString();
}

} // namespace e2e

namespace {

const QByteArray kProfile = R"({
  "signedIn": false, "userId": "e2e-user-7", "privileges": ["vip_pro", "sku_a"],
  "version": "12.3.4.5", "channel": "e2e-channel", "deviceKey": "e2e-device",
  "apps": ["budget", "charts"], "plugins": {"budget": {"version": "9.8.7"}}
})";

} // namespace

void EveryFunction::SetUp()
{
    payments.setPage("/vcl_svr/static/varopay/", "<!doctype html><title>pay</title><p>pay page");
    ASSERT_TRUE(payments.start());
    const QString profile = sx.writeFile(QStringLiteral("profile.json"), kProfile);
    // The port is known only once the server has started, and the settings are written before sx
    // starts.
    sx.writeFile(QStringLiteral("settings/plugins.ini"),
                 "[tesselServicePages]\npaymentPageBase=http://127.0.0.1:" +
                     QByteArray::number(payments.port()) + "\n");
    pane = SxProcess::pageUrl(QStringLiteral("functions.html"));
    ASSERT_TRUE(sx.start({QStringLiteral("--profile"), profile, QStringLiteral("--open-pane"), pane,
                          QStringLiteral("--pane-title"), QStringLiteral("E2E")}));

    direct = sx.waitForReport(QStringLiteral("direct"));
    ASSERT_TRUE(direct.value(QStringLiteral("hasExtension")).toBool()) << sx.log().toStdString();
}

void EveryFunction::TearDown()
{
    EXPECT_EQ(sx.quit(), 0) << sx.log().toStdString();
}

void EveryFunction::walkThroughTheTheme(ThemeWalk* walk)
{
    // Switching before the page has subscribed could lose the change it waits for.
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("ready-theme")).contains(QStringLiteral("timeout")));
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    walk->first = sx.waitForReport(QStringLiteral("theme1"));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("ready-theme2")).contains(QStringLiteral("timeout")));
    ASSERT_TRUE(sx.control(QStringLiteral("skin light")));
    walk->second = sx.waitForReport(QStringLiteral("theme2"));
}

void EveryFunction::walkThroughTheDialog(DialogWalk* walk)
{
    ThemeWalk theme;
    walkThroughTheTheme(&theme);
    // A failed ASSERT in the theme walk returns only from that function, so this one must stop
    // itself.
    if (HasFatalFailure())
        return;
    walk->opened = sx.waitForReport(QStringLiteral("dialog-opened"));
    walk->loaded = sx.waitForReport(QStringLiteral("dialog-loaded"));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("dialog-hidden")).contains(QStringLiteral("timeout")));
    // Polled, because the window may still be listed when the page's report arrives.
    walk->goneWhileHidden =
        e2e::eventually(sx, [](const QStringList& t) { return !e2e::hasDialog(t); });
    // The theme walk ended on light, so dark is a real change here.
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("dialog-reshown")).contains(QStringLiteral("timeout")));
    walk->backWhenReshown = e2e::eventually(sx, e2e::hasDialog);
    ASSERT_TRUE(sx.control(QStringLiteral("skin light")));
    walk->closing = sx.waitForReport(QStringLiteral("dialog-closing"));
    walk->closeLine = sx.waitForLine(QStringLiteral("window.close()"));
    walk->goneWhenClosed =
        e2e::eventually(sx, [](const QStringList& t) { return !e2e::hasDialog(t); });
}
