// A profile's function policy: pages of each origin see the functions their rule gives them,
// every other page the default.

#include "LocalHttpServer.h"
#include "SxProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the report. A report without names gives an empty list too, so callers check
// for a timeout before they take an empty list as an answer.
QStringList names(const QJsonObject& report)
{
    QStringList list;
    for (const QJsonValue& name : report.value(QStringLiteral("names")).toArray())
        list << name.toString();
    return list;
}

// One page is shown from three places: two local servers, which are different origins because
// their ports differ, and the test's own pages. Each load leads to the next through "?next=", so
// three reports with the same label arrive in that order.
TEST(FunctionPolicy, EachOriginSeesWhatItsRuleGivesAndOtherPagesTheDefault)
{
    QFile file(QStringLiteral(E2E_PAGES "/policy.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray page = file.readAll();
    LocalHttpServer trusted;
    LocalHttpServer narrow;
    trusted.setPage("/policy.html", page);
    narrow.setPage("/policy.html", page);
    // Both servers must be listening before url() is called below, since the port is part of the
    // page addresses and of the rules.
    ASSERT_TRUE(trusted.start());
    ASSERT_TRUE(narrow.start());

    SxProcess sx;
    const QString third = SxProcess::pageUrl(QStringLiteral("policy.html"));
    // The chain is built from its end. Each inner URL is percent-encoded so that its own query
    // stays inside next; the third is encoded twice in the first, its ":" becoming %3A and then
    // %253A, and each page undoes one level.
    const QString second = narrow.url(QStringLiteral("/policy.html")) + QStringLiteral("?next=") +
                           QString::fromLatin1(QUrl::toPercentEncoding(third));
    const QString first = trusted.url(QStringLiteral("/policy.html")) + QStringLiteral("?next=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(second));
    // An empty path leaves scheme, host and port, the form in which a rule names its origin. A
    // rule is either the word all or a list of functions.
    const QJsonObject policy{
        {QStringLiteral("default"), QJsonArray{}},
        {QStringLiteral("rules"),
         QJsonObject{{trusted.url(QString()), QStringLiteral("all")},
                     {narrow.url(QString()),
                      QJsonArray{QStringLiteral("showTaskPane"), QStringLiteral("test")}}}}};
    const QString profile = sx.writeFile(
        QStringLiteral("profile.json"),
        QJsonDocument(QJsonObject{{QStringLiteral("functionPolicy"), policy}}).toJson());
    ASSERT_TRUE(sx.start({QStringLiteral("--profile"), profile, QStringLiteral("--open-pane"),
                          first, QStringLiteral("--pane-title"), QStringLiteral("Policy")}))
        << sx.log().toStdString();

    const QJsonObject all = sx.waitForReport(QStringLiteral("policy"));
    ASSERT_FALSE(all.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_EQ(names(all).size(), 28) << "the trusted origin sees every function";
    const QJsonObject some = sx.waitForReport(QStringLiteral("policy"));
    ASSERT_FALSE(some.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    // The lists are compared in order, not as sets.
    EXPECT_EQ(names(some), (QStringList{QStringLiteral("showTaskPane"), QStringLiteral("test")}));
    const QJsonObject none = sx.waitForReport(QStringLiteral("policy"));
    ASSERT_FALSE(none.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_TRUE(names(none).isEmpty()) << "a page no rule covers gets the default: nothing";
    EXPECT_EQ(sx.quit(), 0);
}

// --open-pane calls showTaskPane as the start page would, before that page has loaded: a policy
// that keeps the function from the start page keeps the pane closed.
TEST(FunctionPolicy, OpenPaneCallsWithTheStartPagesFunctions)
{
    struct Case
    {
        const char* name;
        QJsonArray defaultFunctions;
        bool opens;
    };
    const Case cases[] = {
        {"given", QJsonArray{QStringLiteral("showTaskPane")}, true},
        {"withheld", QJsonArray{QStringLiteral("test")}, false},
    };
    // Each round has its own sx, because the policy comes from the profile given at the start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SxProcess sx;
        const QString profile = sx.writeFile(
            QStringLiteral("profile.json"),
            QJsonDocument(
                QJsonObject{{QStringLiteral("functionPolicy"),
                             QJsonObject{{QStringLiteral("default"), c.defaultFunctions}}}})
                .toJson());
        const QString pane = SxProcess::pageUrl(QStringLiteral("second.html"));
        ASSERT_TRUE(sx.start({QStringLiteral("--profile"), profile, QStringLiteral("--open-pane"),
                              pane, SxProcess::pageUrl(QStringLiteral("colour.html"))}))
            << sx.log().toStdString();
        // The closed pane is announced by a line of its own, so both cases wait for something that
        // appears and neither relies on silence.
        const QString outcome = c.opens ? QStringLiteral("load finished ") + pane
                                        : QStringLiteral("Extension.showTaskPane was not called");
        EXPECT_GE(sx.waitForLine(outcome), 0) << sx.log().toStdString();
        ASSERT_FALSE(
            sx.waitForReport(QStringLiteral("colour-loaded")).contains(QStringLiteral("timeout")))
            << sx.log().toStdString();
        // Looked up only after the start page has loaded, when a pane opened against the policy
        // would have had time to show.
        EXPECT_EQ(sx.log().contains(QStringLiteral("load finished ") + pane), c.opens);
        EXPECT_EQ(sx.quit(), 0);
    }
}

} // namespace
