/*
 * Checks that HostTranslators installs Qt catalogues from a directory for the whole application
 * and takes them out again, on request or when it is destroyed. QCoreApplication::translate
 * returns the source text when no installed catalogue has a translation, and that is how removal
 * shows.
 */
#include "host/base/HostTranslators.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

// The fixture catalogue translates "Reload" in the context "Fixture" to "Neu laden".
TEST(Translators, InstallsLoadableCataloguesAndRemovesThem)
{
    const QString directory = QStringLiteral(TESSEL_TEST_TRANSLATIONS) + QDir::separator();
    const char* source = "Reload";
    {
        HostTranslators registry;
        // A missing file beside a loadable one must not spoil the installation.
        registry.installTranslations(directory,
                                     {QStringLiteral("fixture.qm"), QStringLiteral("missing.qm")});
        EXPECT_EQ(registry.installedDirectories(), QStringList{directory});
        EXPECT_EQ(QCoreApplication::translate("Fixture", source), QStringLiteral("Neu laden"));
        registry.uninstallTranslations(directory);
        EXPECT_EQ(QCoreApplication::translate("Fixture", source), QLatin1String(source));

        // Installed again and left in place, so that only the destructor can remove it.
        registry.installTranslations(directory, {QStringLiteral("fixture.qm")});
    }
    // A registry that goes away takes its catalogues with it.
    EXPECT_EQ(QCoreApplication::translate("Fixture", source), QLatin1String(source));
}

TEST(Translators, ADirectoryWithoutCataloguesInstallsNothing)
{
    HostTranslators registry;
    registry.installTranslations(QStringLiteral("/nonexistent/mui/"),
                                 {QStringLiteral("tessel.qm")});
    EXPECT_TRUE(registry.installedDirectories().isEmpty());
    // Nothing was installed from here, so this call must simply do nothing.
    registry.uninstallTranslations(QStringLiteral("/nonexistent/mui/"));
}
