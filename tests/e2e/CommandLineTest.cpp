// sx's command line: options and profiles it refuses before anything starts (no display is
// needed), its help and its version.

#include "SxProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

// Checked before anything starts, like the profile: no display is needed.
TEST(SxCommandLine, WorkbookThatIsNotTextIsRefusedWithExitCode2)
{
    // Three kinds of content that is not text: a NUL between good lines, binary data, and a byte
    // that is not valid UTF-8 where it stands. The lengths 14 and 12 are needed because QByteArray
    // would otherwise stop at the first NUL. The second literal is split after \x7F since the
    // following E would be read as another hex digit.
    const std::vector<std::pair<const char*, QByteArray>> workbooks = {
        {"nul.csv", QByteArray("1,2\n\0junk\n3,4\n", 14)},
        {"binary.csv", QByteArray("\x7F"
                                  "ELF\x02\x01\x01\0\0\0\xff\xfe",
                                  12)},
        {"latin1.csv", "caf\xE9\n"}};
    for (const auto& [name, content] : workbooks) {
        // Used for writeFile() alone. sx itself runs in a plain QProcess, because here it is
        // expected to end by itself and its exit code and output are what counts.
        SxProcess files;
        QProcess sx;
        sx.start(QStringLiteral(SX_BINARY),
                 {QStringLiteral("--workbook"), files.writeFile(QLatin1String(name), content)});
        // An sx that accepts the file would keep running and fail here after 20 seconds. The exit
        // code and the complete error text are there once the process has finished.
        ASSERT_TRUE(sx.waitForFinished(20000)) << name;
        EXPECT_EQ(sx.exitCode(), 2) << name;
        const QString error = QString::fromUtf8(sx.readAllStandardError());
        // The message must be the very first output on standard error, so a warning printed before
        // it fails the test as well.
        EXPECT_TRUE(error.startsWith(QStringLiteral("sx: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("not a text file"))) << error.toStdString();
    }
}

// The command line and the profile are checked before anything starts, so no display is needed.
struct RefusedStart
{
    // Becomes the last part of the test's name, so it must be unique among the rows and consist of
    // ASCII letters and digits.
    const char* name;
    QByteArray profile; // empty: no --profile
    // Passed as they stand, ahead of the --profile that the test adds for a row with profile text.
    QStringList arguments;
    // A part of the expected error, not the whole text, so the wording around it may change.
    const char* message;
};

// Needs no state of its own: it ties the rows below to the test body.
class SxRefusesToStart : public testing::TestWithParam<RefusedStart>
{};

TEST_P(SxRefusesToStart, WithAClearErrorAndExitCode2)
{
    const RefusedStart& c = GetParam();
    SxProcess files;
    QStringList arguments = c.arguments;
    // A row with empty profile text can name a path itself: MissingProfile passes --profile with a
    // file that does not exist, and no second --profile is added.
    if (!c.profile.isEmpty())
        arguments << QStringLiteral("--profile")
                  << files.writeFile(QStringLiteral("p.json"), c.profile);
    QProcess sx;
    sx.start(QStringLiteral(SX_BINARY), arguments);
    ASSERT_TRUE(sx.waitForFinished(20000));
    EXPECT_EQ(sx.exitCode(), 2);
    const QString error = QString::fromUtf8(sx.readAllStandardError());
    EXPECT_TRUE(error.startsWith(QStringLiteral("sx: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
}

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

// The list is kept by hand, so a new option has to be added here to be covered. Help is a success:
// exit code 0 and text on standard output, where the refusals above give 2 and write to standard
// error.
TEST(SxCommandLine, HelpListsEveryOption)
{
    QProcess sx;
    sx.start(QStringLiteral(SX_BINARY), {QStringLiteral("--help")});
    ASSERT_TRUE(sx.waitForFinished(20000));
    EXPECT_EQ(sx.exitCode(), 0);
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
    // Compares the whole output, so an extra line fails. The version comes from the build's macro:
    // with "1.2.3" the output must be "sx 1.2.3" and a newline, and a new version needs no change
    // here.
    EXPECT_EQ(QString::fromUtf8(sx.readAllStandardOutput()),
              QStringLiteral("sx " TESSEL_PROJECT_VERSION "\n"));
}
