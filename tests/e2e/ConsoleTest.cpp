// sx --console prints the pages' console messages on standard error: level, page, line, text.

#include "SxProcess.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Serves both as the argument and as part of the expected lines, so the two spell the address
// alike.
QString consolePage()
{
    return SxProcess::pageUrl(QStringLiteral("console.html"));
}

TEST(Console, WithTheOptionPagesMessagesReachStandardErrorWithLevelPageAndLine)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--console"), QStringLiteral("--open-pane"), consolePage(),
                          QStringLiteral("--pane-title"), QStringLiteral("Console")}));
    // The page's messages are looked for once it has reported that it is done; earlier, some might
    // not have been printed.
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("console-done")).contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    const QString page = consolePage();
    // Each text must equal a whole line of the output, since contains() on a string list compares
    // entries. The numbers after the address are lines of console.html, so moving code in that
    // page means changing them here.
    for (const QString& expected :
         {QStringLiteral("console info %1:5: console-info").arg(page),
          QStringLiteral("console warning %1:6: console-warning").arg(page),
          QStringLiteral("console error %1:7: console-error").arg(page),
          // A callback's uncaught error, at the page's line that threw it.
          QStringLiteral("console error %1:9: Uncaught Error: callback-error").arg(page)})
        EXPECT_TRUE(sx.lines().contains(expected)) << expected.toStdString() << "\n"
                                                   << sx.log().toStdString();
    // The bridge's own warning of a refused call.
    const QStringList refusals = sx.lines().filter(QRegularExpression(QStringLiteral(
        "^console warning \\S+: Extension.msgBox: refused: expects 5 arguments, got 1$")));
    // Exactly one: none would mean that the refusal went unexplained, and two that it was printed
    // twice. The pattern is anchored at both ends, so a longer message doesn't count.
    EXPECT_EQ(refusals.size(), 1) << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Console, CallsTheBrowserLetsNoPromptThroughForSayWhy)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--console"), QStringLiteral("--open-pane"),
                          SxProcess::pageUrl(QStringLiteral("unreachable.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("Console")}));
    const QJsonObject rewritten = sx.waitForReport(QStringLiteral("unreachable-rewritten"));
    ASSERT_FALSE(rewritten.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    // In the page such a call just gives undefined, which is why the reason has to appear on the
    // console.
    EXPECT_EQ(rewritten.value(QStringLiteral("answer")).toString(), QStringLiteral("undefined"));
    // Each row makes one complete message, such as "Extension.getUserId: not called: the document
    // lost its bridge (document.open() removes it)".
    const struct
    {
        const char* function;
        const char* reason;
    } cases[] = {
        {"writeRegInt", "the browser takes no calls while the page unloads (beforeunload, "
                        "pagehide, unload)"},
        {"test", "the browser takes no calls while the page unloads (beforeunload, pagehide, "
                 "unload)"},
        {"getUserId", "the document lost its bridge (document.open() removes it)"},
    };
    for (const auto& c : cases) {
        const QString expected = QStringLiteral("Extension.%1: not called: %2")
                                     .arg(QLatin1String(c.function), QLatin1String(c.reason));
        // The reasons contain parentheses and dots, which a regular expression would take as
        // groups and wildcards. escape() makes them match literally, and the pattern around it
        // pins the level and the end of the line.
        const QStringList found =
            sx.lines().filter(QRegularExpression(QStringLiteral("^console warning \\S+: ") +
                                                 QRegularExpression::escape(expected) + '$'));
        EXPECT_EQ(found.size(), 1) << expected.toStdString() << "\n" << sx.log().toStdString();
    }
    // Chromium quotes each prompt it blocks; the document's key in it is blotted out.
    EXPECT_FALSE(sx.lines().filter(QStringLiteral("sx-bridge:(key)")).isEmpty())
        << sx.log().toStdString();
    // The check before this one shows that blocked prompts were logged with the key blotted out;
    // without it, this one would also pass on a log that has no such lines. Eight hex digits after
    // the prefix are enough to count as a key.
    EXPECT_TRUE(
        sx.lines().filter(QRegularExpression(QStringLiteral("sx-bridge:[0-9a-f]{8}"))).isEmpty())
        << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Console, AWindowThePaneRefusesSaysSo)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--console"), QStringLiteral("--open-pane"),
                          SxProcess::pageUrl(QStringLiteral("popup-refused.html")),
                          QStringLiteral("--pane-title"), QStringLiteral("Console")}));
    const QJsonObject opened = sx.waitForReport(QStringLiteral("popup-refused"));
    ASSERT_FALSE(opened.contains(QStringLiteral("timeout"))) << sx.log().toStdString();
    EXPECT_TRUE(opened.value(QStringLiteral("answered")).toBool());
    for (const char* url : {"https://example.org/opened", "https://example.org/linked"}) {
        const QString expected =
            QStringLiteral("no new window for %1: the host opens none for this page "
                           "(Extension.openWebUrl opens a web address in the system's browser)")
                .arg(QLatin1String(url));
        // ": " before the text: the console's line, not sx's own log line of the message.
        const int at = sx.waitForLine(QStringLiteral(": ") + expected, 0, 10000);
        // `at` is an index into lines(), negative when the line didn't come within 10 seconds. The
        // test must stop then, because at() below needs a valid index.
        ASSERT_GE(at, 0) << expected.toStdString() << "\n" << sx.log().toStdString();
        // The page part may be empty here, unlike in the patterns of the tests above, which ask
        // for at least one character.
        const QRegularExpression line(QStringLiteral("^console warning \\S*: ") +
                                      QRegularExpression::escape(expected) + '$');
        EXPECT_TRUE(line.match(sx.lines().at(at)).hasMatch()) << sx.lines().at(at).toStdString();
    }
    EXPECT_EQ(sx.quit(), 0);
}

// Opens the same page as the first test, which does produce warnings when the option is given, so
// the silence here comes from the missing option.
TEST(Console, WithoutTheOptionNothingIsPrinted)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"), consolePage(),
                          QStringLiteral("--pane-title"), QStringLiteral("Console")}));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("console-done")).contains(QStringLiteral("timeout")));
    // Checked after the page has reported that it is done, so the absence doesn't come from
    // looking too early.
    EXPECT_FALSE(sx.log().contains(QStringLiteral("console warning ")));
    EXPECT_EQ(sx.quit(), 0);
}

} // namespace
