/*
 * Writes small theme files into temporary folders, checks what a HostThemeLoader reads from them,
 * then checks that HostDrawHelper answers colour look-ups through a loader registered as a
 * sub-theme. The loader tests use loaders local to the test, but the helper is reached through
 * static calls, so what is registered there would outlast the test. The last test therefore
 * unregisters its theme before it ends.
 */
#include "host/ui/HostDrawHelper.h"
#include "host/ui/HostThemeLoader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The QFile is destroyed on return, which flushes and closes it, so the loader sees the whole
// text. The folder must outlive every use of the returned path.
QString writeTheme(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// One class name is a prefix of the other, so a look-up that matched loosely would return the
// wrong background. In the font text the second field, 13, is the point size.
const QByteArray kTheme = "[tessel-loading]\n"
                          "background=#1F2430\n"
                          "font=\"DejaVu Sans,13,-1,5,50,0,0,0,0,0\"\n"
                          "[tessel-loading-dark]\n"
                          "background=#000000\n";

} // namespace

TEST(ThemeLoader, ReadsColoursAndFontsByClassAndProperty)
{
    QTemporaryDir dir;
    HostThemeLoader loader;
    ASSERT_TRUE(
        loader.setupFromFile(writeTheme(dir, QStringLiteral("t.kuip"), kTheme), {}, false, false));
    // Red occurs nowhere in the theme, so a fallback cannot pass for a colour that was read.
    EXPECT_EQ(loader.color(QStringLiteral("tessel-loading"), QStringLiteral("background"), Qt::red),
              QColor(0x1F, 0x24, 0x30));
    EXPECT_EQ(
        loader.color(QStringLiteral("tessel-loading-dark"), QStringLiteral("background"), Qt::red),
        QColor(Qt::black));
    EXPECT_EQ(
        loader.font(QStringLiteral("tessel-loading"), QStringLiteral("font"), QFont()).pointSize(),
        13);
    // What the theme lacks, or cannot parse, falls back.
    EXPECT_EQ(loader.color(QStringLiteral("tessel-loading"), QStringLiteral("border"), Qt::red),
              QColor(Qt::red));
    EXPECT_EQ(loader.color(QStringLiteral("other"), QStringLiteral("background"), Qt::red),
              QColor(Qt::red));
}

TEST(ThemeLoader, RefusesFilesThatGiveNoTheme)
{
    QTemporaryDir dir;
    struct Case
    {
        // The label is printed on failure, since all cases share one expectation. The flat file
        // has a valid key but no section above it, and the folder exists but is no file.
        const char* label;
        QString path;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("missing.kuip"))},
        {"empty", writeTheme(dir, QStringLiteral("empty.kuip"), "")},
        {"no class", writeTheme(dir, QStringLiteral("flat.kuip"), "background=#FFFFFF\n")},
        {"folder", dir.path()},
    };
    for (const Case& c : cases) {
        HostThemeLoader loader;
        EXPECT_FALSE(loader.setupFromFile(c.path, {}, false, false)) << c.label;
    }
}

TEST(DrawHelper, SubThemesAnswerLookUpsUntilUnregistered)
{
    QTemporaryDir dir;
    auto loader = QSharedPointer<HostThemeLoader>::create();
    ASSERT_TRUE(
        loader->setupFromFile(writeTheme(dir, QStringLiteral("t.kuip"), kTheme), {}, false, false));
    const QString name = QStringLiteral("test-theme");
    HostDrawHelper::registerSubTheme(name, loader);
    EXPECT_EQ(HostDrawHelper::subTheme(name), loader);
    // The call names no sub-theme, so the colour can only come from the registered loader.
    EXPECT_EQ(HostDrawHelper::themeColor(QStringLiteral("tessel-loading"),
                                         QStringLiteral("background"), Qt::red),
              QColor(0x1F, 0x24, 0x30));

    // Only the registered loader itself is taken away under that name.
    HostDrawHelper::unregisterSubTheme(name, QSharedPointer<HostThemeLoader>::create());
    EXPECT_EQ(HostDrawHelper::subTheme(name), loader);
    HostDrawHelper::unregisterSubTheme(name, loader);
    EXPECT_FALSE(HostDrawHelper::subTheme(name));
    EXPECT_EQ(HostDrawHelper::themeColor(QStringLiteral("tessel-loading"),
                                         QStringLiteral("background"), Qt::red),
              QColor(Qt::red));
}
