// What panes and dialogs end on when there is nothing to load, and what a web dialog looks like
// on the real screen of an X server without a compositor (read from the root window).

#include "SxProcess.h"

#include <QColor>
#include <QImage>
#include <QJsonDocument>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// sx's front pages as "pane P dialogs [D,...]", each page named error, loading or browser.
QString frontPages(SxProcess& sx)
{
    const auto name = [](const QJsonValue& page) {
        const QString type = page.toString();
        if (type == QLatin1String("tessel::KBrowserErrorWidget"))
            return QStringLiteral("error");
        if (type == QLatin1String("tessel::KBrowserLoadingWidget"))
            return QStringLiteral("loading");
        if (type == QLatin1String("tessel::KJSApiBrowserWidget"))
            return QStringLiteral("browser");
        return type;
    };
    const QJsonObject report = sx.controlObject(QStringLiteral("front-pages"));
    QStringList dialogs;
    for (const QJsonValue& dialog : report.value(QStringLiteral("dialogs")).toArray())
        dialogs << name(dialog);
    dialogs.sort();
    return QStringLiteral("pane %1 dialogs [%2]")
        .arg(name(report.value(QStringLiteral("pane"))), dialogs.join(QLatin1Char(',')));
}

// Asks until sx reports `wanted` for its front pages (or ten seconds passed); the last answer.
QString frontPagesReaching(SxProcess& sx, const QString& wanted)
{
    QString answer;
    for (int attempt = 0; attempt < 50 && answer != wanted; ++attempt) {
        if (attempt > 0)
            sx.waitForLine(QStringLiteral("never printed"), 0, 200);
        answer = frontPages(sx);
    }
    return answer;
}

} // namespace

TEST(Views, NothingToLoadAndNoUrlAtAllEndOnTheFailurePageWithTheLoadErrorEvent)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({SxProcess::pageUrl(QStringLiteral("empty-views.html"))}));
    const QJsonObject opened = sx.waitForReport(QStringLiteral("views-opened"));
    ASSERT_TRUE(opened.value(QStringLiteral("hasExtension")).toBool()) << sx.log().toStdString();
    EXPECT_TRUE(opened.value(QStringLiteral("pane")).toBool());
    EXPECT_TRUE(opened.value(QStringLiteral("dialog")).toBool());
    EXPECT_EQ(frontPagesReaching(sx, QStringLiteral("pane error dialogs [error]")).toStdString(),
              "pane error dialogs [error]");
    EXPECT_EQ(sx.usageEventCountReaching(QStringLiteral("vas_taskpane_loaderro"),
                                         QStringLiteral("load_erro"), 1),
              1);
    EXPECT_EQ(sx.usageEventCountReaching(QStringLiteral("vas_popups_loaderro"),
                                         QStringLiteral("load_erro"), 1),
              1);

    // Chromium would load "not a url at all" as an empty URL, a blank page that loaded fine.
    ASSERT_TRUE(sx.control(QStringLiteral("skin dark")));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("views-not-urls")).contains(QStringLiteral("timeout")));
    EXPECT_GE(sx.waitForLine(QStringLiteral("load failed not a url at all (not a URL)")), 0);
    EXPECT_EQ(
        frontPagesReaching(sx, QStringLiteral("pane error dialogs [error,error]")).toStdString(),
        "pane error dialogs [error,error]");
    EXPECT_EQ(sx.usageEventCountReaching(QStringLiteral("vas_taskpane_loaderro"),
                                         QStringLiteral("load_erro"), 2),
              2);
    EXPECT_EQ(sx.usageEventCountReaching(QStringLiteral("vas_popups_loaderro"),
                                         QStringLiteral("load_erro"), 2),
              2);
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Views, WithLanguageDeTheFailurePageReadsGerman)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start({QStringLiteral("--language"), QStringLiteral("de"),
                          SxProcess::pageUrl(QStringLiteral("empty-views.html"))}));
    ASSERT_TRUE(
        sx.waitForReport(QStringLiteral("views-opened")).value(QStringLiteral("pane")).toBool())
        << sx.log().toStdString();
    EXPECT_EQ(frontPagesReaching(sx, QStringLiteral("pane error dialogs [error]")).toStdString(),
              "pane error dialogs [error]");
    EXPECT_EQ(sx.controlObject(QStringLiteral("front-pages"))
                  .value(QStringLiteral("paneText"))
                  .toString()
                  .toStdString(),
              "Laden fehlgeschlagen");
    EXPECT_EQ(sx.quit(), 0);
}

TEST(Views, AWebDialogShowsItsPageOnTheScreenOfAnXServerWithoutCompositor)
{
    SxProcess sx;
    ASSERT_TRUE(sx.start(
        {QStringLiteral("--open-dialog"), SxProcess::pageUrl(QStringLiteral("colour.html"))}));
    ASSERT_FALSE(
        sx.waitForReport(QStringLiteral("colour-loaded")).contains(QStringLiteral("timeout")))
        << sx.log().toStdString();
    const QStringList geometry =
        sx.report(QStringLiteral("dialog-geometry")).split(QLatin1Char(' '));
    ASSERT_EQ(geometry.size(), 4) << sx.log().toStdString();
    const QRect dialog(geometry[0].toInt(), geometry[1].toInt(), geometry[2].toInt(),
                       geometry[3].toInt());
    // The page fills the dialog below its title bar; the title bar is the dialog's white.
    const QPoint page(dialog.center().x(), dialog.top() + dialog.height() * 2 / 3);
    const QPoint titleBar(dialog.center().x(), dialog.top() + 8);
    const QColor pageColour(0x20, 0xA0, 0x40);

    const QString path = sx.writeFile(QStringLiteral("root.png"), QByteArray());
    QImage root;
    // The page paints some time after it loaded: asks until it is on the screen.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (attempt > 0)
            sx.waitForLine(QStringLiteral("never printed"), 0, 200);
        ASSERT_TRUE(sx.control(QStringLiteral("grab-root ") + path));
        ASSERT_TRUE(root.load(path));
        if (root.pixelColor(page) == pageColour)
            break;
    }
    ASSERT_TRUE(root.rect().contains(dialog)) << "the dialog lies off the screen";
    EXPECT_EQ(root.pixelColor(page).name().toStdString(), pageColour.name().toStdString());
    EXPECT_EQ(root.pixelColor(titleBar).name().toStdString(), "#ffffff");
    EXPECT_EQ(sx.quit(), 0);
}
