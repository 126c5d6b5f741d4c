// A mini program in sx's task pane calls every Extension function against a profile the test
// writes; the answers, callbacks, theme events, settings, usage events and windows are checked.

#include "LocalHttpServer.h"
#include "SxProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The first test expects these values back, so a change here must be made there too. signedIn is
// false although a user ID is given: the test sees isLogin and the user ID change when the silent
// sign-in happens.
const QByteArray kProfile = R"({
  "signedIn": false, "userId": "e2e-user-7", "privileges": ["vip_pro", "sku_a"],
  "version": "12.3.4.5", "channel": "e2e-channel", "deviceKey": "e2e-device",
  "apps": ["budget", "charts"], "plugins": {"budget": {"version": "9.8.7"}}
})";

// The functions answer with JSON as text inside the JSON report, so their answers need a second
// parse. A missing value or text that is no JSON object gives an empty object, and lookups in it
// fall back to their defaults.
QJsonObject parsed(const QJsonValue& text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

// Unwraps an answer of the form {"code": 0, "data": {...}}. A missing code reads as -1 and not as
// 0, so an answer without an envelope fails here with its text shown. The test still goes on, with
// an empty object if there is no data.
QJsonObject data(const QJsonValue& envelopeText)
{
    const QJsonObject envelope = parsed(envelopeText);
    EXPECT_EQ(envelope.value(QStringLiteral("code")).toInt(-1), 0)
        << envelopeText.toString().toStdString();
    return envelope.value(QStringLiteral("data")).toObject();
}

// Compares whole class names, not parts of them. It can be handed to eventually() as it is.
bool hasDialog(const QStringList& topLevels)
{
    return topLevels.contains(QStringLiteral("tessel::KJSWebDialog"));
}

// Asks until `wanted` answers true or ten seconds passed.
bool eventually(SxProcess& sx, const std::function<bool(const QStringList&)>& wanted)
{
    // 50 rounds of 200 ms make the ten seconds. The condition is asked before each pause, so one
    // that already holds costs no waiting.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (wanted(sx.topLevels()))
            return true;
        // Waiting for a line that is not expected to come serves as the pause between two looks at
        // the windows.
        sx.waitForLine(QStringLiteral("never printed"), 0, 200);
    }
    return false;
}

// The log holds one JSON object per line, and the first with the wanted name is returned. A line
// that does not parse has an empty name and is passed over. Without a match the result is empty,
// so the checks on its params fail.
QJsonObject usageEvent(const SxProcess& sx, const QString& name)
{
    for (const QString& line : sx.usageEvents()) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        if (event.value(QStringLiteral("event")).toString() == name)
            return event;
    }
    return QJsonObject();
}

// SAMPLE_PAGES has to be a string literal set by the build, since it is joined to "/" at compile
// time.
QString samplePageUrl(const QString& page)
{
    return QUrl::fromLocalFile(QStringLiteral(SAMPLE_PAGES "/") + page).toString();
}

} // namespace

// The page and the test take turns: the page reports under a label, and the test lets it go on
// with a skin switch. The waits therefore have to stay in the order in which the page reports, and
// a switch must not be sent before the report that announces it.
TEST(MiniProgram, CallsEveryFunctionAgainstTheProfile)
{
    // Declared before sx and so destroyed after it: the payment page is still served when sx is
    // asked for it at the end of the test.
    LocalHttpServer payments;
    payments.setPage("/vcl_svr/static/varopay/", "<!doctype html><title>pay</title><p>pay page");
    ASSERT_TRUE(payments.start());
    SxProcess sx;
    const QString profile = sx.writeFile(QStringLiteral("profile.json"), kProfile);
    // The port is known only after payments.start(), and sx must find the file when it launches,
    // so this stands between the two starts. It points the payment pages at the local server.
    sx.writeFile(QStringLiteral("settings/plugins.ini"),
                 "[tesselServicePages]\npaymentPageBase=http://127.0.0.1:" +
                     QByteArray::number(payments.port()) + "\n");
    const QString pane = SxProcess::pageUrl(QStringLiteral("functions.html"));
    ASSERT_TRUE(sx.start({QStringLiteral("--profile"), profile, QStringLiteral("--open-pane"), pane,
                          QStringLiteral("--pane-title"), QStringLiteral("E2E")}));

    const QJsonObject r = sx.waitForReport(QStringLiteral("direct"));
    // Without the Extension object none of the answers below would exist, so the test stops here
    // and shows the log.
    ASSERT_TRUE(r.value(QStringLiteral("hasExtension")).toBool()) << sx.log().toStdString();
    // PolicyTest.cpp expects the same number for an origin that may call everything; a function
    // added to Extension changes both.
    EXPECT_EQ(r.value(QStringLiteral("functionNames")).toArray().size(), 28);
    EXPECT_EQ(r.value(QStringLiteral("test")).toString(), QStringLiteral("OK"));
    const QJsonObject color = parsed(r.value(QStringLiteral("getColor")));
    EXPECT_EQ(color.value(QStringLiteral("r")).toInt(), 29);
    EXPECT_EQ(color.value(QStringLiteral("g")).toInt(), 111);
    EXPECT_EQ(color.value(QStringLiteral("b")).toInt(), 66);
    // Only the type matters here; the values of formulas are checked in the tests with a workbook.
    EXPECT_TRUE(r.value(QStringLiteral("calculateFormula")).isString());
    EXPECT_TRUE(parsed(r.value(QStringLiteral("getAppStatusKnown")))
                    .value(QStringLiteral("appStatus"))
                    .toBool());
    // The default true makes a missing appStatus fail; with the usual default false it would pass
    // for a correct answer. The other expectations of false below do the same.
    EXPECT_FALSE(parsed(r.value(QStringLiteral("getAppStatusUnknown")))
                     .value(QStringLiteral("appStatus"))
                     .toBool(true));
    EXPECT_TRUE(
        parsed(r.value(QStringLiteral("runApp"))).value(QStringLiteral("appRunStatus")).toBool());
    EXPECT_TRUE(parsed(r.value(QStringLiteral("runAppByCallChain")))
                    .value(QStringLiteral("appRunStatus"))
                    .toBool());
    // JSON has no undefined, so the report carries it as a word.
    EXPECT_EQ(r.value(QStringLiteral("msgBoxRefused")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(r.value(QStringLiteral("readBefore")).toInt(), 5);
    EXPECT_EQ(r.value(QStringLiteral("readAfter")).toInt(), 77);
    // The profile starts signed out, so isLogin goes from false to true and the user ID from empty
    // to e2e-user-7 between the two pairs of answers.
    EXPECT_FALSE(r.value(QStringLiteral("isLoginBefore")).toBool(true));
    EXPECT_EQ(r.value(QStringLiteral("userIdBefore")).toString(), QString());
    EXPECT_TRUE(r.value(QStringLiteral("isLoginAfter")).toBool())
        << "silent sign-in from the profile";
    EXPECT_EQ(r.value(QStringLiteral("userIdAfter")).toString(), QStringLiteral("e2e-user-7"));
    // These are the JavaScript types of the results as the page saw them. A page that compares
    // with === would notice 1 in place of true, which the checks of the values alone might not
    // show.
    const QJsonObject types = r.value(QStringLiteral("types")).toObject();
    EXPECT_EQ(types.value(QStringLiteral("test")).toString(), QStringLiteral("string"));
    EXPECT_EQ(types.value(QStringLiteral("readRegInt")).toString(), QStringLiteral("number"));
    EXPECT_EQ(types.value(QStringLiteral("isLogin")).toString(), QStringLiteral("boolean"));
    EXPECT_EQ(types.value(QStringLiteral("showTaskPaneOnEmptyTitle")).toString(),
              QStringLiteral("boolean"));
    // The callback ran inside the call, before it returned.
    EXPECT_EQ(r.value(QStringLiteral("order")).toArray(),
              (QJsonArray{QStringLiteral("isVip"), QStringLiteral("returned")}));
    EXPECT_TRUE(data(r.value(QStringLiteral("isVip"))).value(QStringLiteral("is_vip")).toBool());
    // The profile lists vip_pro before sku_a; the answer has them in alphabetical order, joined by
    // a bar.
    EXPECT_EQ(data(r.value(QStringLiteral("getPurchaseSkuInfo")))
                  .value(QStringLiteral("purchase_sku"))
                  .toString(),
              QStringLiteral("sku_a|vip_pro"));
    const QJsonObject system = data(r.value(QStringLiteral("getSystemInfo")));
    EXPECT_EQ(system.value(QStringLiteral("channel")).toString(), QStringLiteral("e2e-channel"));
    EXPECT_EQ(system.value(QStringLiteral("version")).toString(), QStringLiteral("12.3.4.5"));
    EXPECT_EQ(system.value(QStringLiteral("deviceKey")).toString(), QStringLiteral("e2e-device"));
    // No --skin was given, so light is the theme at the start, and the switch to dark further down
    // is a real change.
    EXPECT_EQ(system.value(QStringLiteral("theme")).toString(), QStringLiteral("light"));
    EXPECT_TRUE(r.value(QStringLiteral("closeRibbon")).toBool());
    EXPECT_FALSE(r.value(QStringLiteral("closeRibbonUnknown")).toBool(true));
    // These effects happen outside the page, so they are looked for in the output of sx. A result
    // of 0 or more means that the line was found.
    EXPECT_GE(sx.waitForLine(QStringLiteral("ribbon tab CT_app_charts closed")), 0);
    EXPECT_GE(sx.waitForLine(QStringLiteral("open url https://example.org/e2e")), 0);
    EXPECT_GE(sx.waitForLine(QStringLiteral("open url https://feedback.tessel.example")), 0);
    EXPECT_GE(sx.waitForLine(QStringLiteral("purchase ")), 0)
        << "buyPlimVip starts the purchase flow";

    const QJsonObject event = usageEvent(sx, QStringLiteral("e2e_event"));
    const QJsonObject params = event.value(QStringLiteral("params")).toObject();
    EXPECT_EQ(params.value(QStringLiteral("k")).toString(), QStringLiteral("v"));
    // The number arrives as text: toString() on a JSON number would give an empty string and fail.
    EXPECT_EQ(params.value(QStringLiteral("n")).toString(), QStringLiteral("3"));
    // 9.8.7 is the version that kProfile gives the plug-in "budget". dll_ver has no counterpart in
    // the profile, so it only has to be there.
    EXPECT_EQ(params.value(QStringLiteral("plugin_version")).toString(), QStringLiteral("9.8.7"));
    EXPECT_FALSE(params.value(QStringLiteral("dll_ver")).toString().isEmpty());

    // The subscription fires on a skin switch; a replaced subscription no longer does.
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("ready-theme")).contains(QStringLiteral("timeout")));
    // Sent before ready-theme, the switch could come ahead of the subscription, and theme1 would
    // then never be reported.
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    const QJsonObject theme1 = sx.waitForReport(QStringLiteral("theme1"));
    EXPECT_EQ(data(theme1.value(QStringLiteral("text"))).value(QStringLiteral("theme")).toString(),
              QStringLiteral("dark"));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("ready-theme2")).contains(QStringLiteral("timeout")));
    ASSERT_TRUE(sx.control(QStringLiteral("skin light")));
    const QJsonObject theme2 = sx.waitForReport(QStringLiteral("theme2"));
    EXPECT_EQ(data(theme2.value(QStringLiteral("text"))).value(QStringLiteral("theme")).toString(),
              QStringLiteral("light"));
    // The first callback ran for dark only. It had been replaced by the time of the switch to
    // light, so its count stays at 1 while the second callback reports.
    EXPECT_EQ(theme2.value(QStringLiteral("firstCalls")).toInt(), 1);

    // A page inside the dialog hides it, shows it again and closes it with window.close().
    EXPECT_TRUE(
        sx.waitForReport(QStringLiteral("dialog-opened")).value(QStringLiteral("result")).toBool());
    EXPECT_TRUE(sx.waitForReport(QStringLiteral("dialog-loaded"))
                    .value(QStringLiteral("hasExtension"))
                    .toBool());
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("dialog-hidden")).contains(QStringLiteral("timeout")));
    // The window list may lag behind the page's report, so it is polled and not read once.
    EXPECT_TRUE(eventually(sx, [](const QStringList& t) { return !hasDialog(t); }));
    // The switch is the page's cue to show the dialog again. It is given only after the hidden
    // state was seen; otherwise the dialog could be back between two looks at the window list.
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("dialog-reshown")).contains(QStringLiteral("timeout")));
    EXPECT_TRUE(eventually(sx, hasDialog));
    // The cue for the next step, the closing, held back in the same way until the dialog was seen
    // again.
    ASSERT_TRUE(sx.control(QStringLiteral("skin light")));
    EXPECT_TRUE(sx.waitForReport(QStringLiteral("dialog-closing"))
                    .value(QStringLiteral("showTaskPane"))
                    .toBool());
    // The request to close comes from the page itself and is logged; the next line checks that the
    // window really goes away.
    EXPECT_GE(sx.waitForLine(QStringLiteral("window.close()")), 0);
    EXPECT_TRUE(eventually(sx, [](const QStringList& t) { return !hasDialog(t); }));

    // showTaskPane reused the window's pane: the second page runs in the same page.
    const QJsonObject second = sx.waitForReport(QStringLiteral("second-loaded"));
    EXPECT_EQ(second.value(QStringLiteral("test")).toString(), QStringLiteral("OK"));
    const int panePage = sx.pageNumberOf(pane);
    // Keeps the comparison below from passing with two lookups that both found nothing.
    EXPECT_GT(panePage, 0);
    // The query belongs to the URL that is looked up: "?last" picks out this load of second.html.
    EXPECT_EQ(sx.pageNumberOf(SxProcess::pageUrl(QStringLiteral("second.html")) +
                              QStringLiteral("?last")),
              panePage);
    EXPECT_EQ(second.value(QStringLiteral("msgBox")).toString(), QStringLiteral("undefined"));
    // The URL is put together from the port of the local server and the path registered at the
    // top, so it shows that the base from plugins.ini was used.
    EXPECT_GE(sx.waitForLine(QStringLiteral("payment page load finished http://127.0.0.1:") +
                             QString::number(payments.port()) +
                             QStringLiteral("/vcl_svr/static/varopay/")),
              0)
        << "buyVaroVip shows the payment page";
    // Both names have to be in the same list, so the two dialogs are open at the same time and
    // neither waits for the other to close.
    EXPECT_TRUE(eventually(sx, [](const QStringList& t) {
        return t.contains(QStringLiteral("HostMessageDialog")) &&
               t.contains(QStringLiteral("HostPayDialog"));
    }));

    // Nothing has closed the two dialogs, so this also checks that sx ends with code 0 while they
    // are open.
    EXPECT_EQ(sx.quit(), 0) << sx.log().toStdString();
}

// The sample's pane and dialog greet each other over a BroadcastChannel, whichever starts first;
// each page shows what it receives and logs it on the console.
TEST(MiniProgram, TheSamplesPaneAndDialogTalkOverABroadcastChannel)
{
    // The texts looked for below are console messages, hence --console. Both pages are opened from
    // the command line, which leaves open which of them is ready first.
    SxProcess sx;
    ASSERT_TRUE(
        sx.start({QStringLiteral("--console"), QStringLiteral("--open-pane"),
                  samplePageUrl(QStringLiteral("index.html")), QStringLiteral("--pane-title"),
                  QStringLiteral("Sample"), QStringLiteral("--open-dialog"),
                  samplePageUrl(QStringLiteral("dialog.html"))}));
    EXPECT_GE(sx.waitForLine(QStringLiteral(
                  "miniprogram: pane received hello from the dialog: The dialog is open.")),
              0)
        << sx.log().toStdString();
    // The count is 0 because nothing in this test clicks in the pane.
    EXPECT_GE(sx.waitForLine(QStringLiteral("miniprogram: dialog received welcome from the pane: "
                                            "Welcome. The pane has counted 0 clicks.")),
              0)
        << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0);
}

// multi.html stays in the first window and asks for a pane at each skin switch. Both requests go
// to the newer window: the first has to create a pane there, the second has to load into that same
// pane.
TEST(MiniProgram, EachMainWindowHasItsOwnPaneAndReusesIt)
{
    SxProcess sx;
    const QString first = SxProcess::pageUrl(QStringLiteral("multi.html"));
    const QString second = SxProcess::pageUrl(QStringLiteral("second.html"));
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"), first, QStringLiteral("--pane-title"),
                          QStringLiteral("One")}));
    // The page has to be running before the switches below, which are what make it ask.
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("multi-loaded")).contains(QStringLiteral("timeout")));
    ASSERT_TRUE(sx.control(QStringLiteral("new-window")));

    // The first window's page asks for a pane: the new window is the current one.
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    EXPECT_TRUE(
        sx.waitForReport(QStringLiteral("multi-asked")).value(QStringLiteral("result")).toBool());
    // The first request is followed to its end before the second is made, so the two loads cannot
    // overlap and the reports with the same labels stay in order.
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("second-loaded")).contains(QStringLiteral("timeout")));
    ASSERT_TRUE(sx.control(QStringLiteral("skin light")));
    EXPECT_TRUE(
        sx.waitForReport(QStringLiteral("multi-asked")).value(QStringLiteral("result")).toBool());
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("second-loaded")).contains(QStringLiteral("timeout")));

    // "?n=1" and "?n=2" tell the two loads of second.html apart, so that each can be traced to the
    // page it ran in.
    const int firstPane = sx.pageNumberOf(first);
    const int secondPane = sx.pageNumberOf(second + QStringLiteral("?n=1"));
    EXPECT_GT(firstPane, 0);
    EXPECT_NE(secondPane, firstPane) << "the new window got a pane of its own";
    EXPECT_EQ(sx.pageNumberOf(second + QStringLiteral("?n=2")), secondPane)
        << "and reused it the second time";
    // The first window and the one from new-window; neither request for a pane added a main
    // window.
    EXPECT_EQ(sx.topLevels().count(QStringLiteral("SxMainWindow")), 2);
    EXPECT_EQ(sx.quit(), 0);
}

// The file gives this sheet: A1 and B1 are empty, A2 is =1+2, B2 is hello, A3 is 4 and B3 is a,b.
// The expected values follow from it, so =A3*2 is 8 and =SUM(A2:A3) is 3 + 4 = 7.
TEST(MiniProgram, FormulasSeeTheWorkbookOpenedFromCsv)
{
    SxProcess sx;
    // Row 1 stays empty: formulas are evaluated at the current cell, A1.
    const QString csv = sx.writeFile(QStringLiteral("book.csv"), ",\n=1+2,hello\n4,\"a,b\"\n");
    ASSERT_TRUE(sx.start({QStringLiteral("--workbook"), csv, QStringLiteral("--open-pane"),
                          SxProcess::pageUrl(QStringLiteral("formula.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("F")}));
    const QJsonObject r = sx.waitForReport(QStringLiteral("formulas"));
    ASSERT_FALSE(r.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    // The report is keyed by the text of each formula, so a formula here must match the one in
    // formula.html letter for letter; one that is not there gives an empty string. Results are
    // text, numbers too.
    const auto value = [&](const char* formula) {
        return r.value(QLatin1String(formula))
            .toObject()
            .value(QStringLiteral("calculateValue"))
            .toString();
    };
    EXPECT_EQ(value("=A3*2"), QStringLiteral("8"));
    // Text results come with quotation marks around them: the cell holds a,b and the answer is
    // "a,b" with the marks.
    EXPECT_EQ(value("=B3"), QStringLiteral("\"a,b\"")) << "a quoted field keeps its comma";
    EXPECT_EQ(value("=SUM(A2:A3)"), QStringLiteral("7")) << "A2 holds the formula =1+2";
    EXPECT_EQ(value("=B2&\"!\""), QStringLiteral("\"hello!\""));
    EXPECT_EQ(value("=SUM(A1:A3)"), QStringLiteral("7")) << "a range that holds the current cell";
    EXPECT_EQ(value("=A1+A3"), QStringLiteral("4")) << "the current cell itself";
    // Counted from 1970 the same day would be smaller by 25569, so 46000 would be only 20431. Text
    // that is no number reads as 0 and fails as well.
    EXPECT_GT(value("=NOW()").toDouble(), 46000) << "a serial date, not days since 1970";
    // Formulas that cannot be used still get a complete answer, with a false result and an error
    // as the value. The first ends in a number one above the largest signed 32-bit integer.
    for (const char* refused : {"+1:2147483648", "=1+$", "SUM(A:XFD)"}) {
        const QJsonObject answer = r.value(QLatin1String(refused)).toObject();
        // Compared as a QJsonValue, a missing entry differs from false; toBool() would turn it
        // into false and let it pass.
        EXPECT_EQ(answer.value(QStringLiteral("calculateResult")), QJsonValue(false)) << refused;
        EXPECT_EQ(answer.value(QStringLiteral("calculateValue")).toString(),
                  QStringLiteral("#VALUE"))
            << refused;
    }
    EXPECT_EQ(sx.quit(), 0);
}

#ifdef SX_HAVE_CALC_ENGINE
// The same workbook and page as in the test before, with the calc engine chosen on the command
// line. The formulas common to both tests have the same expected values, so pages get the same
// answers from either engine. Built only with SX_HAVE_CALC_ENGINE.
TEST(MiniProgram, FormulasOnTheOfficeEngineSeeTheWorkbookOpenedFromCsv)
{
    SxProcess sx;
    const QString csv = sx.writeFile(QStringLiteral("book.csv"), ",\n=1+2,hello\n4,\"a,b\"\n");
    ASSERT_TRUE(sx.start({QStringLiteral("--formula-engine"), QStringLiteral("calc"),
                          QStringLiteral("--workbook"), csv, QStringLiteral("--open-pane"),
                          SxProcess::pageUrl(QStringLiteral("formula.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("F")}));
    const QJsonObject r = sx.waitForReport(QStringLiteral("formulas"));
    ASSERT_FALSE(r.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    const auto value = [&](const char* formula) {
        return r.value(QLatin1String(formula))
            .toObject()
            .value(QStringLiteral("calculateValue"))
            .toString();
    };
    EXPECT_EQ(value("=A3*2"), QStringLiteral("8")) << sx.log().toStdString();
    EXPECT_EQ(value("=B3"), QStringLiteral("\"a,b\""));
    EXPECT_EQ(value("=SUM(A2:A3)"), QStringLiteral("7")) << "A2 holds the formula =1+2";
    EXPECT_EQ(value("=SUM(A1:A3)"), QStringLiteral("7")) << "a range that holds the current cell";
    // A3 is 4, and 4 / 3 = 1.333... is rounded to two places.
    EXPECT_EQ(value("=ROUND(A3/3,2)"), QStringLiteral("1.33")) << "a function ixion lacks";
    EXPECT_GT(value("=NOW()").toDouble(), 46000) << "a serial date";
    // Only the refusal is compared here, not the error text that goes with it.
    EXPECT_EQ(r.value(QStringLiteral("=1+$")).toObject().value(QStringLiteral("calculateResult")),
              QJsonValue(false));
    EXPECT_EQ(sx.quit(), 0);
}
#endif

// One-cell files like these made ixion throw out of sx at start (exit code 134).
TEST(MiniProgram, FormulasTheWorkbookRefusesLoadAsErrorValues)
{
    // Four cells, each with a formula whose reference is malformed. The report arriving at all
    // shows that sx started with such a file and still evaluates what the page asks for.
    SxProcess sx;
    const QString csv =
        sx.writeFile(QStringLiteral("refused.csv"), "=$8,=+1:2147483648\n=S1:Z,=D:2\n");
    ASSERT_TRUE(sx.start({QStringLiteral("--workbook"), csv, QStringLiteral("--open-pane"),
                          SxProcess::pageUrl(QStringLiteral("formula.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("F")}));
    const QJsonObject r = sx.waitForReport(QStringLiteral("formulas"));
    ASSERT_FALSE(r.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    // A1 holds =$8: ixion answers its general error for arithmetic on an error value.
    const QJsonObject sum = r.value(QStringLiteral("=A1+A3")).toObject();
    // The result is true although the value is an error: =A1+A3 is itself well formed, and the
    // error comes from the cell it reads. A formula that is refused gives false and #VALUE
    // instead.
    EXPECT_EQ(sum.value(QStringLiteral("calculateResult")).toBool(false), true);
    EXPECT_EQ(sum.value(QStringLiteral("calculateValue")).toString(), QStringLiteral("#ERR!"));
    EXPECT_EQ(sx.quit(), 0);
}

// Checked before anything starts, like the profile: no display is needed.
TEST(SxCommandLine, WorkbookThatIsNotTextIsRefusedWithExitCode2)
{
    // A zero byte in the middle, the bytes of a binary file, and a letter in Latin-1 that is not
    // valid UTF-8. The lengths 14 and 12 are needed because a QByteArray made from a plain literal
    // ends at the first zero byte. The literal is split after \x7F because the E of ELF would be
    // read as one more hex digit.
    const std::vector<std::pair<const char*, QByteArray>> workbooks = {
        {"nul.csv", QByteArray("1,2\n\0junk\n3,4\n", 14)},
        {"binary.csv", QByteArray("\x7F"
                                  "ELF\x02\x01\x01\0\0\0\xff\xfe",
                                  12)},
        {"latin1.csv", "caf\xE9\n"}};
    for (const auto& [name, content] : workbooks) {
        // This object only writes the file. sx runs in a plain QProcess, whose exit code and
        // standard error can be read directly.
        SxProcess files;
        QProcess sx;
        sx.start(QStringLiteral(SX_BINARY),
                 {QStringLiteral("--workbook"), files.writeFile(QLatin1String(name), content)});
        // The exit code means something only once the process has ended. An sx that is still
        // running after 20 seconds fails here.
        ASSERT_TRUE(sx.waitForFinished(20000)) << name;
        EXPECT_EQ(sx.exitCode(), 2) << name;
        const QString error = QString::fromUtf8(sx.readAllStandardError());
        EXPECT_TRUE(error.startsWith(QStringLiteral("sx: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("not a text file"))) << error.toStdString();
    }
}

// The first run stores the value and quits. The second is given the same settings folder but opens
// the page without "?write=4321", so the 4321 it reports can only come from that folder.
TEST(MiniProgram, SettingSurvivesARestart)
{
    SxProcess first;
    ASSERT_TRUE(first.start(
        {QStringLiteral("--open-pane"),
         SxProcess::pageUrl(QStringLiteral("setting.html")) + QStringLiteral("?write=4321"),
         QStringLiteral("--pane-title"), QStringLiteral("Setting")}));
    EXPECT_EQ(first.waitForReport(QStringLiteral("setting")).value(QStringLiteral("value")).toInt(),
              4321);
    EXPECT_EQ(first.quit(), 0);

    SxProcess second(first.settingsDir());
    ASSERT_TRUE(second.start({QStringLiteral("--open-pane"),
                              SxProcess::pageUrl(QStringLiteral("setting.html")),
                              QStringLiteral("--pane-title"), QStringLiteral("Setting")}));
    EXPECT_EQ(
        second.waitForReport(QStringLiteral("setting")).value(QStringLiteral("value")).toInt(),
        4321);
    EXPECT_EQ(second.quit(), 0);
}

// The page and another program that uses plain QSettings share plugins.ini's layout.
TEST(MiniProgram, SettingsShareTheLayoutWithAPlainWriter)
{
    SxProcess sx;
    const QString file = sx.settingsDir() + QStringLiteral("/plugins.ini");
    {
        // The inner scope matters: the destructor of QSettings writes what is still pending, so
        // the file is complete before sx starts.
        QSettings other(file, QSettings::IniFormat);
        // The three keys differ in kind: a space in the name, names outside ASCII, and a name with
        // a further slash.
        other.setValue(QStringLiteral("tessel/other app/k"), 9);
        other.setValue(QString::fromUtf8("tessel/\xe8\xae\xbe\xe7\xbd\xae/"
                                         "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87"),
                       8);
        other.setValue(QStringLiteral("tessel/a/b/c"), 5);
    }
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"),
                          SxProcess::pageUrl(QStringLiteral("setting-names.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("Names")}));
    const QJsonObject r = sx.waitForReport(QStringLiteral("names"));
    EXPECT_EQ(r.value(QStringLiteral("otherApp")).toInt(), 9) << sx.log().toStdString();
    EXPECT_EQ(r.value(QStringLiteral("nonAscii")).toInt(), 8);
    // The page does not reach the 5 stored under tessel/a/b/c and gets -1. The end of the test
    // checks that the 5 is still there.
    EXPECT_EQ(r.value(QStringLiteral("slash")).toInt(), -1);
    EXPECT_EQ(r.value(QStringLiteral("written")).toInt(), 7);
    EXPECT_GE(sx.waitForLine(QStringLiteral("tessel.settings")), 0);
    EXPECT_EQ(sx.quit(), 0);

    // Opened after sx has quit, so it reads what sx left in the file.
    const QSettings after(file, QSettings::IniFormat);
    EXPECT_EQ(after.value(QString::fromUtf8("tessel/g \xc3\xbc/k \xe2\x9c\x93")).toInt(), 7);
    EXPECT_EQ(after.value(QStringLiteral("tessel/a/b/c")).toInt(), 5);
    // The three keys written above and the one the page wrote. A fifth would mean that a name was
    // stored in a second spelling.
    EXPECT_EQ(after.allKeys().size(), 4) << after.allKeys().join(' ').toStdString();
}

// The command line and the profile are checked before anything starts, so no display is needed.
struct RefusedStart
{
    // Becomes the last part of the test's name, so googletest needs it to be unique and made of
    // letters, digits and underscores.
    const char* name;
    QByteArray profile; // empty: no --profile
    QStringList arguments;
    // A part of the expected error, not the whole text.
    const char* message;
};

class SxRefusesToStart : public testing::TestWithParam<RefusedStart>
{};

TEST_P(SxRefusesToStart, WithAClearErrorAndExitCode2)
{
    const RefusedStart& c = GetParam();
    SxProcess files;
    QStringList arguments = c.arguments;
    // A row's profile is content, so it has to be written to a file first. MissingProfile leaves
    // it empty and passes --profile itself, with a path that does not exist.
    if (!c.profile.isEmpty())
        arguments << QStringLiteral("--profile")
                  << files.writeFile(QStringLiteral("p.json"), c.profile);
    QProcess sx;
    sx.start(QStringLiteral(SX_BINARY), arguments);
    ASSERT_TRUE(sx.waitForFinished(20000));
    EXPECT_EQ(sx.exitCode(), 2);
    const QString error = QString::fromUtf8(sx.readAllStandardError());
    // The prefix shows that the error is sx's own and not a message of a library.
    EXPECT_TRUE(error.startsWith(QStringLiteral("sx: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
}

// The first six rows have a faulty profile, the others faulty arguments. nan and inf have rows of
// their own because number parsers commonly accept them, and nan compares false with both ends of
// a range, so a check for "too small or too large" does not catch it. "signedln" is spelled with a
// small L in place of the capital I.
INSTANTIATE_TEST_SUITE_P(
    E2e, SxRefusesToStart,
    testing::Values(
        RefusedStart{"NotJson", "{\"signedIn\": tru", {}, "malformed profile"},
        RefusedStart{"NotAnObject", "[1, 2]", {}, "must be a JSON object"},
        RefusedStart{"SignedInNotBoolean",
                     "{\"signedIn\": \"yes\"}",
                     {},
                     "\"signedIn\" must be true or false"},
        RefusedStart{
            "PrivilegesNotAList", "{\"privileges\": \"vip\"}", {}, "\"privileges\" must be a list"},
        RefusedStart{"PluginWithoutVersion", "{\"plugins\": {\"a\": {}}}", {}, "plug-in \"a\""},
        RefusedStart{"UnknownKey", "{\"signedln\": true}", {}, "unknown key \"signedln\""},
        RefusedStart{"MissingProfile",
                     "",
                     {QStringLiteral("--profile"), QStringLiteral("/nonexistent/p.json")},
                     "cannot read the profile"},
        RefusedStart{"BadSkin",
                     "",
                     {QStringLiteral("--skin"), QStringLiteral("blue")},
                     "--skin takes light or dark"},
        RefusedStart{
            "BadScale", "", {QStringLiteral("--scale"), QStringLiteral("9")}, "--scale takes"},
        RefusedStart{"WatchNoFolder",
                     "",
                     {QStringLiteral("--watch"), QStringLiteral("/no/such/folder")},
                     "--watch takes a folder"},
        RefusedStart{
            "ScaleNaN", "", {QStringLiteral("--scale"), QStringLiteral("nan")}, "--scale takes"},
        RefusedStart{
            "ScaleInf", "", {QStringLiteral("--scale"), QStringLiteral("inf")}, "--scale takes"},
        RefusedStart{"ExitAfterNegative",
                     "",
                     {QStringLiteral("--exit-after"), QStringLiteral("-1")},
                     "--exit-after takes"},
        RefusedStart{"ExitAfterBeyondADay",
                     "",
                     {QStringLiteral("--exit-after"), QStringLiteral("3000000")},
                     "--exit-after takes"},
        RefusedStart{"ExitAfterInf",
                     "",
                     {QStringLiteral("--exit-after"), QStringLiteral("inf")},
                     "--exit-after takes"},
        RefusedStart{"ExitAfterNaN",
                     "",
                     {QStringLiteral("--exit-after"), QStringLiteral("nan")},
                     "--exit-after takes"},
        RefusedStart{"ExitAfterNotANumber",
                     "",
                     {QStringLiteral("--exit-after"), QStringLiteral("soon")},
                     "--exit-after takes"},
        RefusedStart{"UnknownLanguage",
                     "",
                     {QStringLiteral("--language"), QStringLiteral("klingon")},
                     "--language takes a locale"},
        RefusedStart{"TitleWithoutPane",
                     "",
                     {QStringLiteral("--pane-title"), QStringLiteral("T")},
                     "--pane-title needs --open-pane"}),
    [](const testing::TestParamInfo<RefusedStart>& row) { return std::string(row.param.name); });

// The list is kept by hand, so a new option is checked only once it is added here. EXPECT lets the
// loop go on, and one run names each option that is absent.
TEST(SxCommandLine, HelpListsEveryOption)
{
    QProcess sx;
    sx.start(QStringLiteral(SX_BINARY), {QStringLiteral("--help")});
    ASSERT_TRUE(sx.waitForFinished(20000));
    EXPECT_EQ(sx.exitCode(), 0);
    // Help that was asked for goes to standard output with code 0, while a refused start writes to
    // standard error and ends with 2.
    const QString help = QString::fromUtf8(sx.readAllStandardOutput());
    for (const char* option :
         {"--profile", "--usage-log", "--settings-dir", "--workbook", "--skin", "--scale",
          "--open-pane", "--pane-title", "--open-dialog", "--screenshot", "--exit-after",
          "--devtools-port", "--console", "--watch", "--version", "--language", "START-PAGE"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

TEST(SxCommandLine, VersionIsTheProjects)
{
    QProcess sx;
    sx.start(QStringLiteral(SX_BINARY), {QStringLiteral("--version")});
    ASSERT_TRUE(sx.waitForFinished(20000));
    EXPECT_EQ(sx.exitCode(), 0);
    // The whole output is compared, line end included, so one more line on standard output fails
    // the test. TESSEL_PROJECT_VERSION has to be a string literal to be joined here.
    EXPECT_EQ(QString::fromUtf8(sx.readAllStandardOutput()),
              QStringLiteral("sx " TESSEL_PROJECT_VERSION "\n"));
}
