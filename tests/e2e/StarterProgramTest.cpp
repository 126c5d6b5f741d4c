// The program that scripts/new-miniprogram.sh writes runs in sx: its module script imports the
// wrapper, reads the system information and subscribes to theme changes.

#include "LocalHttpServer.h"
#include "SxProcess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the generator script into a temporary folder, serves the three files it needs from memory
// over HTTP, and opens the index page in sx with the dark skin. A single console line from the
// page then shows that the whole chain worked.
TEST(StarterProgram, RunsInThePaneWhenServed)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString dir = work.filePath(QStringLiteral("starter"));
    QProcess script;
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(NEW_MINIPROGRAM), QStringLiteral("Kit Starter"), dir});
    ASSERT_TRUE(script.waitForFinished(30000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    LocalHttpServer server;
    for (const char* file : {"index.html", "main.js", "tessel/extension-promise.js"}) {
        QFile content(dir + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(content.open(QIODevice::ReadOnly)) << file;
        // The files keep their relative paths under /starter/, so references between them resolve
        // as they do on disk.
        server.setPage(QByteArray("/starter/") + file, content.readAll());
    }
    ASSERT_TRUE(server.start());
    SxProcess sx;
    ASSERT_TRUE(
        sx.start({QStringLiteral("--skin"), QStringLiteral("dark"), QStringLiteral("--open-pane"),
                  server.url(QStringLiteral("/starter/index.html"))}));
    // "Kit Starter" is the title given to the script and "dark" comes from --skin, so the line
    // proves both got through.
    EXPECT_GE(sx.waitForLine(QStringLiteral("Kit Starter ready, theme dark")), 0)
        << sx.log().toStdString();
    EXPECT_EQ(sx.quit(), 0) << sx.log().toStdString();
}
