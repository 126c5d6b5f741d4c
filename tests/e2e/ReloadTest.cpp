// Reloading for page authors: F5 and Ctrl+R reload the focused pane or dialog, and --watch DIR
// reloads the panes and dialogs whose pages lie under DIR when a file there changes.

#include "SxProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The generated pages log one console line, "E2E", a report name and a JSON object, and the tests
// take a fresh report under that name as proof that the page ran again. Each wait uses up a
// report, so a page's first report is taken before a reload is triggered; left unread, it would
// pass for the reload. That a page did not reload is shown by a one-second wait that has to time
// out.
QByteArray reportingPage(const char* name, int version)
{
    // reportingPage("watched", 2) logs E2E watched {"version":2}. The name goes unescaped into a
    // single-quoted script string, so it must hold no quote or backslash.
    return QByteArray("<!doctype html><meta charset=utf-8><script>console.log('E2E ") + name +
           " {\"version\":" + QByteArray::number(version) + "}');</script>";
}

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

TEST(Reload, AWatchedFolderReloadsItsPagesWhenAFileChangesAndNoOthers)
{
    SxProcess sx;
    // The probe file only reveals the directory that writeFile's relative names resolve to, so
    // that "watched/..." below lands in the folder given to --watch.
    const QString folder =
        QFileInfo(sx.writeFile(QStringLiteral("probe"), "")).path() + QStringLiteral("/watched");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString page =
        sx.writeFile(QStringLiteral("watched/page.html"), reportingPage("watched", 1));
    ASSERT_TRUE(sx.start({QStringLiteral("--watch"), folder, QStringLiteral("--open-pane"),
                          fileUrl(page), QStringLiteral("--pane-title"), QStringLiteral("Watched"),
                          QStringLiteral("--open-dialog"),
                          SxProcess::pageUrl(QStringLiteral("second.html"))}))
        << sx.log().toStdString();
    EXPECT_EQ(sx.waitForReport(QStringLiteral("watched")).value(QStringLiteral("version")).toInt(),
              1)
        << sx.log().toStdString();
    // Taking the dialog's first report here means that another one later can only come from a
    // reload.
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("second-loaded")).contains(QStringLiteral("timeout")));

    // The same path gets new contents, so version 2 proves that the reload read the changed file.
    sx.writeFile(QStringLiteral("watched/page.html"), reportingPage("watched", 2));
    EXPECT_EQ(sx.waitForReport(QStringLiteral("watched")).value(QStringLiteral("version")).toInt(),
              2)
        << sx.log().toStdString();
    // A file in a new folder under the watched one counts too.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/styles")));
    // The page does not refer to this file. Its version stays 2, so the fresh report is the
    // evidence; a timeout would carry no version and read as 0.
    sx.writeFile(QStringLiteral("watched/styles/new.css"), "body{}");
    EXPECT_EQ(sx.waitForReport(QStringLiteral("watched")).value(QStringLiteral("version")).toInt(),
              2)
        << sx.log().toStdString();
    // This wait comes after both changes, so it covers the overwritten page and the new file
    // alike.
    EXPECT_TRUE(
        sx.waitForReport(QStringLiteral("second-loaded"), 1000).contains(QStringLiteral("timeout")))
        << "the dialog's page is not under the folder";
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Reload, F5AndCtrlRReloadTheFocusedPane)
{
    SxProcess sx;
    const QString page = sx.writeFile(QStringLiteral("page.html"), reportingPage("pane", 1));
    ASSERT_TRUE(sx.start({QStringLiteral("--open-pane"), fileUrl(page),
                          QStringLiteral("--pane-title"), QStringLiteral("Keys")}));
    ASSERT_FALSE(sx.waitForReport(QStringLiteral("pane")).contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    for (const QString& key : {QStringLiteral("F5"), QStringLiteral("Ctrl+R")}) {
        // Each pass uses up one report, so the reload by F5 cannot stand in for the one by Ctrl+R.
        ASSERT_TRUE(sx.control(QStringLiteral("key ") + key));
        EXPECT_FALSE(sx.waitForReport(QStringLiteral("pane")).contains(QStringLiteral("timeout")))
            << key.toStdString() << "\n"
            << sx.log().toStdString();
    }
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Reload, TheReloadKeyReloadsTheActiveDialogNotThePaneBehindIt)
{
    SxProcess sx;
    const QString pane = sx.writeFile(QStringLiteral("pane.html"), reportingPage("pane", 1));
    const QString dialog = sx.writeFile(QStringLiteral("dialog.html"), reportingPage("dialog", 1));
    ASSERT_TRUE(
        sx.start({QStringLiteral("--open-pane"), fileUrl(pane), QStringLiteral("--pane-title"),
                  QStringLiteral("Keys"), QStringLiteral("--open-dialog"), fileUrl(dialog)}));
    ASSERT_FALSE(sx.waitForReport(QStringLiteral("pane")).contains(QStringLiteral("timeout")));
    ASSERT_FALSE(sx.waitForReport(QStringLiteral("dialog")).contains(QStringLiteral("timeout")));
    ASSERT_TRUE(sx.control(QStringLiteral("key F5")));
    EXPECT_FALSE(sx.waitForReport(QStringLiteral("dialog")).contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    // The pane is checked once the dialog has reported, when the key has already taken effect.
    EXPECT_TRUE(sx.waitForReport(QStringLiteral("pane"), 1000).contains(QStringLiteral("timeout")));
    EXPECT_EQ(sx.quit(), 0);
}

} // namespace
