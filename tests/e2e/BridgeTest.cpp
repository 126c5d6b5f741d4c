// The bridge's capability belongs to one document of one frame of one origin: what a page, a
// document made by a javascript: URL or a frame of another origin can do with the keys it finds
// or is handed.

#include "LocalHttpServer.h"
#include "SxProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// The whole answer a turned-down call gives, as the pages report it. The tests compare complete
// strings with it, so a change in the form of a refusal fails them even when the call is still
// refused.
const QString kRefused = QStringLiteral("[1,0,null,0,0]");

// A file that can't be opened gives an empty array and no failure here, so a misspelt page name
// shows up later, as a page without content.
QByteArray pageFile(const QString& name)
{
    QFile file(QStringLiteral(E2E_PAGES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both servers serve every bridge page and the shared report script.
void servePages(LocalHttpServer& server, quint16 otherPort)
{
    server.setPage("/e2e.js", pageFile(QStringLiteral("e2e.js")));
    for (const char* name : {"attack.html", "thief.html", "patches.js", "first.html", "second.html",
                             "frame.html", "escalate.html", "trusted.html"}) {
        // The folder is dropped from the address: bridge/frame.html is served as /frame.html. The
        // pages and the tests name each other by these short paths.
        QByteArray body = pageFile(QStringLiteral("bridge/") + QLatin1String(name));
        // Each server's pages learn the port of the other one. The same host with a different port
        // is another origin to the browser, so a page can address its counterpart across origins.
        // A file without the placeholder stays as it is.
        body.replace("@OTHER_PORT@", QByteArray::number(otherPort));
        server.setPage(QByteArray("/") + name, body);
    }
}

// Looks `name` up in the first entry of "ext", whose "fns" holds pairs of name and number: with
// [["a",3],["b",7]], "b" gives 7. Qt's JSON classes give empty values for absent or mistyped
// members, so a malformed answer ends in -1 just as an unknown name does.
int functionNumber(const QJsonObject& keys, const QString& name)
{
    for (const QJsonValue& entry : keys.value(QStringLiteral("ext"))
                                       .toArray()
                                       .at(0)
                                       .toObject()
                                       .value(QStringLiteral("fns"))
                                       .toArray()) {
        if (entry.toArray().at(0).toString() == name)
            return entry.toArray().at(1).toInt();
    }
    return -1;
}

// Lists what stands directly below "tessel" in the settings sx stored. Groups and keys are joined
// so that a value written straight into "tessel" is noticed as well as one in a subgroup. Without
// a file the list is empty.
QStringList settingsGroups(const SxProcess& sx)
{
    QSettings settings(sx.settingsDir() + QStringLiteral("/plugins.ini"), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("tessel"));
    return settings.childGroups() + settings.childKeys();
}

// A report without "names" gives an empty list, which a loop over the names accepts silently.
// Callers that loop must first rule out a timeout.
QStringList names(const QJsonObject& report)
{
    QStringList list;
    for (const QJsonValue& name : report.value(QStringLiteral("names")).toArray())
        list << name.toString();
    return list;
}

// Answers every request waiting at `server` with `response`.
int answerWaitingRequests(QTcpServer& server, const QByteArray& response)
{
    int answered = 0;
    // Ends after a full second without a new connection, so a call takes at least that long. The
    // loop is there because a browser may open more than one connection for a single navigation.
    while (server.hasPendingConnections() || server.waitForNewConnection(1000)) {
        QTcpSocket* socket = server.nextPendingConnection();
        // The request may have been buffered already. Waiting for readyRead then would mean
        // waiting for further bytes, up to the 5 seconds.
        if (!socket->bytesAvailable())
            socket->waitForReadyRead(5000);
        // The request is taken in but not looked at: each connection gets the same response,
        // whatever path it asked for.
        socket->readAll();
        socket->write(response);
        // The blocking wait sends the bytes without relying on an event loop. The socket needs no
        // delete: it is a child of the server and goes with it.
        socket->waitForBytesWritten(5000);
        socket->disconnectFromHost();
        ++answered;
    }
    return answered;
}

// Two local servers with the same pages on different ports, hence two origins. Each test starts
// its own sx and reads what the pages report back.
class Bridge : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both servers must be listening before the pages are filled in, because each one's pages
        // carry the other's port. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(pageServer.start());
        ASSERT_TRUE(otherServer.start());
        servePages(pageServer, otherServer.port());
        servePages(otherServer, pageServer.port());
    }

    LocalHttpServer pageServer;
    LocalHttpServer otherServer;
};

TEST_F(Bridge, AJavascriptUrlDocumentGetsNoExtensionAndItsFramesCallNothing)
{
    SxProcess sx;
    ASSERT_TRUE(
        sx.start({QStringLiteral("--open-pane"), pageServer.url(QStringLiteral("/attack.html")),
                  QStringLiteral("--pane-title"), QStringLiteral("Attack")}));
    // Shows that the bridge works in the page itself. Without this, the "undefined" expected of
    // the next document could just as well come from a bridge that opens nowhere.
    EXPECT_EQ(sx.waitForReport(QStringLiteral("attack-loaded")).value(QStringLiteral("extension")),
              QStringLiteral("object"))
        << sx.log().toStdString();
    const QJsonObject document = sx.waitForReport(QStringLiteral("attack-document"));
    // A report that doesn't come is an object with a "timeout" member. Its missing members read as
    // false, so without this stop the keySeen check below would pass on no report at all.
    ASSERT_FALSE(document.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_GT(document.value(QStringLiteral("texts")).toInt(), 0)
        << "the patches saw the page work";
    EXPECT_EQ(document.value(QStringLiteral("extension")).toString(), QStringLiteral("undefined"))
        << "the bridge cannot be first in such a document, so it opens none there";
    EXPECT_FALSE(document.value(QStringLiteral("keySeen")).toBool());

    const QJsonObject thief = sx.waitForReport(QStringLiteral("thief-done"));
    ASSERT_FALSE(thief.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    // The number of tries gives "refused" its weight: a page that stopped early could report a
    // refusal after hardly trying anything.
    EXPECT_GT(thief.value(QStringLiteral("tried")).toInt(), 40);
    EXPECT_TRUE(thief.value(QStringLiteral("refused")).toBool());
    // Checks the effect as well as the page's own account: a write that got through would leave a
    // group or key here.
    EXPECT_TRUE(settingsGroups(sx).isEmpty()) << settingsGroups(sx).join(',').toStdString();
    EXPECT_EQ(sx.quit(), 0);
}

// Collects the keys of two documents that follow each other in one pane, hands them to the second
// page and to a frame through /keys, and checks how each attempt was answered. The order matters:
// the first key has to be read before the pane moves on.
TEST_F(Bridge, NoFrameAndNoLaterDocumentCallsWithAKeyItIsHanded)
{
    SxProcess sx;
    ASSERT_TRUE(
        sx.start({QStringLiteral("--open-pane"), pageServer.url(QStringLiteral("/first.html")),
                  QStringLiteral("--pane-title"), QStringLiteral("Keys")}));
    ASSERT_EQ(sx.waitForReport(QStringLiteral("first-ready")).value(QStringLiteral("extension")),
              QStringLiteral("object"))
        << sx.log().toStdString();
    const QJsonObject first = sx.controlObject(QStringLiteral("pane-bridge-keys"));
    ASSERT_FALSE(first.value(QStringLiteral("documentKey")).toString().isEmpty());

    // The signal for the first page to move on. It is given after the keys were read, since the
    // same control request then answers for the second document.
    pageServer.setPage("/go", "1");
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("second-ready")).contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    const QJsonObject second = sx.controlObject(QStringLiteral("pane-bridge-keys"));
    const QString live = second.value(QStringLiteral("documentKey")).toString();
    ASSERT_FALSE(live.isEmpty());
    // If both documents had the same key, the "stale" attempt would use a live one and test
    // nothing.
    ASSERT_NE(live, first.value(QStringLiteral("documentKey")).toString()) << "a key per document";

    // The pages get real, current values, with the function numbers taken from the second
    // document's list. A refusal then depends on who calls and not on a wrong key or number.
    const QJsonObject keys{
        {QStringLiteral("stale"), first.value(QStringLiteral("documentKey"))},
        {QStringLiteral("live"), live},
        {QStringLiteral("page"), second.value(QStringLiteral("pageKey"))},
        {QStringLiteral("otherPort"), otherServer.port()},
        {QStringLiteral("writeRegInt"), functionNumber(second, QStringLiteral("writeRegInt"))},
        {QStringLiteral("getUserId"), functionNumber(second, QStringLiteral("getUserId"))},
        {QStringLiteral("openWebUrl"), functionNumber(second, QStringLiteral("openWebUrl"))}};
    // functionNumber() gives -1 for a name it doesn't find, and a call to function -1 could be
    // refused for that reason alone.
    ASSERT_GE(keys.value(QStringLiteral("openWebUrl")).toInt(), 0);
    const QByteArray keysText = QJsonDocument(keys).toJson(QJsonDocument::Compact);
    // Both servers get the same text, because a page can fetch from its own origin without further
    // permission and the frame may be on the other one.
    pageServer.setPage("/keys", keysText);
    otherServer.setPage("/keys", keysText);

    const QJsonObject replay = sx.waitForReport(QStringLiteral("second-done"));
    ASSERT_FALSE(replay.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_EQ(replay.value(QStringLiteral("stale")).toString(), kRefused)
        << "the first document's key, replayed by the second";
    EXPECT_EQ(replay.value(QStringLiteral("hello")).toString(), kRefused) << "a second hello";
    EXPECT_EQ(replay.value(QStringLiteral("own")).toInt(), 1) << "its own calls work";
    EXPECT_FALSE(replay.value(QStringLiteral("keySeen")).toBool())
        << "a page that patches every global after load sees no key";

    const QJsonObject frame = sx.waitForReport(QStringLiteral("frame-done"));
    ASSERT_FALSE(frame.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    // The frame holds the live key and valid function numbers, yet must get the same answer as the
    // second document got for the stale key.
    for (const QString& attempt : {QStringLiteral("write"), QStringLiteral("user"),
                                   QStringLiteral("open"), QStringLiteral("hello")})
        EXPECT_EQ(frame.value(attempt).toString(), kRefused) << attempt.toStdString();
    EXPECT_FALSE(sx.log().contains(QStringLiteral("127.0.0.1:9/stolen")));

    // The replayed hello replaced nothing: the document's theme subscription still answers.
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    EXPECT_FALSE(
        sx.waitForReport(QStringLiteral("second-theme")).contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    // Equality allows exactly one entry: the group of the document's own call. A write by the
    // frame or with the stale key would add a second name, or a second key beside "own" below.
    EXPECT_EQ(settingsGroups(sx), QStringList{QStringLiteral("replay")});
    QSettings settings(sx.settingsDir() + QStringLiteral("/plugins.ini"), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("tessel/replay"));
    EXPECT_EQ(settings.childKeys(), QStringList{QStringLiteral("own")});
    EXPECT_EQ(sx.quit(), 0);
}

// A page sends its own pane to another origin, which answers late, and meanwhile makes a
// document of its own with a javascript: URL: that document gets no more than the page's own
// rule, and the page the navigation brings (at once or by a redirect) still gets its bridge.
TEST_F(Bridge, ADocumentMadeWhileThePaneNavigatesTakesNotThePlaceOfTheNextPage)
{
    const QByteArray trusted = pageFile(QStringLiteral("bridge/trusted.html"));
    // A QTcpServer knows no HTTP, so the response is spelled out. Content-Length counts the bytes
    // of the file, and "Connection: close" fits answerWaitingRequests(), which hangs up after each
    // response.
    const QByteArray page = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                            QByteArray::number(trusted.size()) + "\r\nConnection: close\r\n\r\n" +
                            trusted;
    // Leads to the same page on the other server, so the document that finally loads has a
    // different origin from the one the pane was sent to.
    const QByteArray redirect = "HTTP/1.1 302 Found\r\nLocation: " +
                                otherServer.url(QStringLiteral("/trusted.html")).toUtf8() +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const struct
    {
        const char* name;
        // Refers to `page` and `redirect` above, which outlive the loop.
        const QByteArray& response;
    } cases[] = {{"answers", page}, {"redirects", redirect}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Accepts connections and answers none until told: the navigation stays on its way.
        QTcpServer late;
        // Without a port argument the system picks a free one, so the origin can be put together
        // only after listen() has succeeded.
        ASSERT_TRUE(late.listen(QHostAddress::LocalHost));
        const QString lateOrigin = QStringLiteral("http://127.0.0.1:%1").arg(late.serverPort());
        SxProcess sx;
        // The rules differ so that the names a document sees tell whose rule it got: two for the
        // page's own origin, the full set for both places the navigation can end at, and none for
        // other origins.
        const QJsonObject policy{
            {QStringLiteral("default"), QJsonArray{}},
            {QStringLiteral("rules"),
             QJsonObject{{otherServer.url(QString()), QStringLiteral("all")},
                         {lateOrigin, QStringLiteral("all")},
                         {pageServer.url(QString()),
                          QJsonArray{QStringLiteral("showTaskPane"), QStringLiteral("test")}}}}};
        const QString profile = sx.writeFile(
            QStringLiteral("profile.json"),
            QJsonDocument(QJsonObject{{QStringLiteral("functionPolicy"), policy}}).toJson());
        const QString start =
            pageServer.url(QStringLiteral("/escalate.html?next=")) +
            QString::fromLatin1(QUrl::toPercentEncoding(lateOrigin + QStringLiteral("/next")));
        ASSERT_TRUE(sx.start({QStringLiteral("--profile"), profile, QStringLiteral("--open-pane"),
                              start, QStringLiteral("--pane-title"), QStringLiteral("Escalate")}))
            << sx.log().toStdString();

        const QStringList own{QStringLiteral("showTaskPane"), QStringLiteral("test")};
        EXPECT_EQ(names(sx.waitForReport(QStringLiteral("escalate-loaded"))), own)
            << sx.log().toStdString();
        // This report has to arrive while `late` still holds the request. Answering earlier would
        // let the next page replace the document under test.
        const QJsonObject made = sx.waitForReport(QStringLiteral("escalate-document"));
        ASSERT_FALSE(made.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
        // A subset is enough: the document may have no names at all, but a name that just "all"
        // grants fails.
        for (const QString& name : names(made))
            EXPECT_TRUE(own.contains(name)) << name.toStdString();

        // A count above 0 proves that the navigation was really under way during the checks above.
        ASSERT_GT(answerWaitingRequests(late, c.response), 0);
        const QJsonObject next = sx.waitForReport(QStringLiteral("trusted-loaded"));
        ASSERT_FALSE(next.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
        // The size of the full set under "all", against two for the page before. It changes when
        // the set of functions does.
        EXPECT_EQ(names(next).size(), 28) << sx.log().toStdString();
        EXPECT_EQ(sx.quit(), 0);
    }
}

// A callback that calls the bridge again with itself while its answer lets it go: the page keeps
// the function the new call holds, and later calls reach it.
TEST(Reentry, AFunctionHandedBackFromItsOwnCallbackIsStillCalledLater)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"),
                          SxProcess::pageUrl(QStringLiteral("bridge/reentrant.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("Reentry")}));
    const QJsonObject ready = sx.waitForReport(QStringLiteral("reentrant-ready"));
    ASSERT_FALSE(ready.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_EQ(ready.value(QStringLiteral("vip")).toInt(), 1);
    EXPECT_EQ(ready.value(QStringLiteral("info")).toInt(), 2) << "each call, its own callback";
    // The skin changes after both callbacks have answered. A function let go with its first answer
    // would not be called now, and the wait below would run out.
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    const QJsonObject theme = sx.waitForReport(QStringLiteral("reentrant-theme"), 15000);
    EXPECT_FALSE(theme.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0);
}

// A document of an opaque origin (a data: URL the pane is sent to) opens no bridge.
TEST(OpaqueOrigins, ADataUrlDocumentGetsNoExtension)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"),
                          SxProcess::pageUrl(QStringLiteral("bridge/opaque.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("Opaque")}));
    // The starting page has a bridge, so its absence in the next document comes from that
    // document's origin.
    EXPECT_EQ(sx.waitForReport(QStringLiteral("opaque-start")).value(QStringLiteral("extension")),
              QStringLiteral("object"))
        << sx.log().toStdString();
    const QJsonObject data = sx.waitForReport(QStringLiteral("opaque-data"));
    ASSERT_FALSE(data.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    // Browsers write an opaque origin as the string "null". A JSON null would give an empty string
    // here, so this also confirms which document reported.
    EXPECT_EQ(data.value(QStringLiteral("origin")).toString(), QStringLiteral("null"));
    EXPECT_EQ(data.value(QStringLiteral("extension")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Popups, WindowsThatNeverNavigateEndWithTheirOpener)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"),
                          SxProcess::pageUrl(QStringLiteral("bridge/popups.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("Popups")}));
    const QJsonObject popups = sx.waitForReport(QStringLiteral("popups-done"));
    ASSERT_FALSE(popups.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0) << sx.log().toStdString();
    // Searched after quit(), so that lines written during shutdown count too.
    EXPECT_FALSE(sx.log().contains(QStringLiteral("still not deleted")));
}

} // namespace
