// Settings in sx's pane: a written value is read back, survives a restart, and shares its layout
// in plugins.ini with a program that uses plain QSettings.

#include "EveryFunctionPage.h"

#include <QSettings>

// Values are checked from both ends: as a page reports them and as they lie in plugins.ini. The
// first test compares two readings in the fixture's report, while the others start sx themselves.
// One of them passes the first process's settings directory to a second process; the other writes
// the file before sx starts and opens it again after sx has quit.
TEST_F(EveryFunction, ASettingIsReadBackOnceWritten)
{
    EXPECT_EQ(direct.value(QStringLiteral("readBefore")).toInt(), 5);
    EXPECT_EQ(direct.value(QStringLiteral("readAfter")).toInt(), 77);
}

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
    // This URL has no ?write, so 4321 can only come from what the first process stored.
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
        // The inner scope matters: QSettings writes pending changes when it is destroyed, so the
        // entries are on disk before sx starts.
        QSettings other(file, QSettings::IniFormat);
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
    // The file does hold 5 under tessel/a/b/c, yet the page gets -1 for the name with a slash.
    EXPECT_EQ(r.value(QStringLiteral("slash")).toInt(), -1);
    EXPECT_EQ(r.value(QStringLiteral("written")).toInt(), 7);
    EXPECT_GE(sx.waitForLine(QStringLiteral("tessel.settings")), 0);
    EXPECT_EQ(sx.quit(), 0);

    const QSettings after(file, QSettings::IniFormat);
    EXPECT_EQ(after.value(QString::fromUtf8("tessel/g \xc3\xbc/k \xe2\x9c\x93")).toInt(), 7);
    EXPECT_EQ(after.value(QStringLiteral("tessel/a/b/c")).toInt(), 5);
    // Three entries written above plus the page's one make 4; a larger count would mean that the
    // page left a stray key.
    EXPECT_EQ(after.allKeys().size(), 4) << after.allKeys().join(' ').toStdString();
}
