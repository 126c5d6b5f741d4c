// Which catalogue of the mui folder the instance installs for a locale.

#include "core/TesselInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// One folder content and one locale, with the catalogue name expected for them.
struct CatalogueCase
{
    const char* name;
    QStringList present;
    const char* locale;
    const char* expected;
};

void PrintTo(const CatalogueCase& value, std::ostream* out)
{
    *out << value.name;
}

class TranslationCatalogue : public ::testing::TestWithParam<CatalogueCase>
{};

// Each case gets its own temporary folder, removed with root at the end, so files of one case
// cannot influence another.
TEST_P(TranslationCatalogue, PicksTheLocalesFileElseTheBuiltLanguage)
{
    const CatalogueCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const QString& file : c.present) {
        // The file is created empty, because the choice depends on names and not on contents. It
        // closes at the end of each pass, before the folder is searched.
        QFile touched(QDir(root.path()).filePath(file));
        ASSERT_TRUE(touched.open(QIODevice::WriteOnly));
    }
    // The instance's directory text ends with a separator.
    EXPECT_EQ(tessel::translationCatalogue(root.path() + QDir::separator(),
                                           QLocale(QString::fromLatin1(c.locale))),
              QString::fromLatin1(c.expected));
}

// Has a default file beside two language files, so a case can tell a language match from the
// fallback.
const QStringList kBoth{QStringLiteral("tessel.qm"), QStringLiteral("tessel_de.qm"),
                        QStringLiteral("tessel_en.qm")};

// The search goes from specific to general. For de_CH the file tessel_de_CH.qm wins over
// tessel_de.qm; de_AT has no territory file and takes tessel_de.qm; fr_FR matches nothing and ends
// at tessel.qm. The empty folder still yields tessel.qm, so the fallback name is returned without
// the file having to exist.
INSTANTIATE_TEST_SUITE_P(
    Locales, TranslationCatalogue,
    ::testing::Values(CatalogueCase{"EmptyFolder", {}, "de_DE", "tessel.qm"},
                      CatalogueCase{"LanguageFile", kBoth, "de_DE", "tessel_de.qm"},
                      CatalogueCase{"LanguageOnlyLocale", kBoth, "de", "tessel_de.qm"},
                      CatalogueCase{"OtherTerritory", kBoth, "de_AT", "tessel_de.qm"},
                      CatalogueCase{"EnglishBesideAGermanDefault", kBoth, "en_US", "tessel_en.qm"},
                      CatalogueCase{
                          "TerritoryFileFirst",
                          {QStringLiteral("tessel_de.qm"), QStringLiteral("tessel_de_CH.qm")},
                          "de_CH",
                          "tessel_de_CH.qm"},
                      CatalogueCase{"NoFileForTheLanguage", kBoth, "fr_FR", "tessel.qm"},
                      CatalogueCase{"CLocale", kBoth, "C", "tessel.qm"}));

} // namespace
