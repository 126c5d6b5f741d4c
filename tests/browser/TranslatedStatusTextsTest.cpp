// The loading and failure pages show their texts in the language of the installed catalogue.

#include "FakeHost.h"

#include "browser/KBrowserErrorWidget.h"
#include "browser/KBrowserLoadingWidget.h"
#include "host/ui/HostSkin.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTranslator>

#include <functional>

namespace {

using fakehost::FakeHost;

// Installs a compiled catalogue for the lifetime of the guard.
class InstalledCatalogue
{
public:
    // The catalogue is installed if it could be loaded, and m_loaded is true when both steps
    // worked. The translator has to be declared before the flag, because members are initialised
    // in that order.
    explicit InstalledCatalogue(const QString& path)
        : m_loaded(m_translator.load(path) && QCoreApplication::installTranslator(&m_translator))
    {}
    ~InstalledCatalogue()
    {
        // A catalogue left installed would change the texts seen by later tests.
        if (m_loaded)
            QCoreApplication::removeTranslator(&m_translator);
    }
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded;
};

// The text label of a status page.
template <class Page>
QString textLabelOf()
{
    // A fresh page for each call, so its text is taken while the caller's catalogue is installed.
    Page page;
    auto* label = page.template findChild<QLabel*>(QStringLiteral("textLabel"));
    return label ? label->text() : QStringLiteral("<no text label>");
}

// The text is a function because the table is filled before the tests run; a stored string would
// miss the catalogue they install later.
struct StatusText
{
    const char* name;
    std::function<QString()> text;
    const char* english;
    const char* german;
};

// The link label takes its text when shown; the text it takes is the reload link's.
const StatusText kStatusTexts[] = {
    {"failure text", textLabelOf<tessel::KBrowserErrorWidget>, "Load Failed",
     "Laden fehlgeschlagen"},
    {"failure link", [] { return tessel::KBrowserErrorWidget().reloadLinkHtml(); }, ">ReLoad</a>",
     ">Neu laden</a>"},
    {"loading text", textLabelOf<tessel::KBrowserLoadingWidget>, "Loading", "Wird geladen"},
};

class TranslatedStatusTexts : public ::testing::Test
{
protected:
    void SetUp() override { host.application().skinObject = &skin; }

    FakeHost host;
    HostSkin skin;
};

TEST_F(TranslatedStatusTexts, GermanCatalogueTranslatesEveryStatusText)
{
    InstalledCatalogue german(QStringLiteral(TESSEL_GERMAN_CATALOGUE));
    ASSERT_TRUE(german.loaded()) << TESSEL_GERMAN_CATALOGUE;
    for (const StatusText& entry : kStatusTexts) {
        const QString text = entry.text();
        // Looks for a part of the text, since the link entry returns whole markup. Its pattern
        // ">ReLoad</a>" includes the tags because the link's target also contains "ReLoad" and
        // stays untranslated; the bare word would make the check for leftover English fail.
        EXPECT_TRUE(text.contains(QString::fromUtf8(entry.german)))
            << entry.name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(entry.english)))
            << entry.name << ": " << text.toStdString();
    }
}

TEST_F(TranslatedStatusTexts, EnglishCatalogueLeavesTheSourceTexts)
{
    // The texts in the code are English already, so an entry missing from this catalogue falls
    // back to the same words.
    InstalledCatalogue english(QStringLiteral(TESSEL_ENGLISH_CATALOGUE));
    for (const StatusText& entry : kStatusTexts) {
        const QString text = entry.text();
        EXPECT_TRUE(text.contains(QString::fromUtf8(entry.english)))
            << entry.name << ": " << text.toStdString();
    }
}

} // namespace
