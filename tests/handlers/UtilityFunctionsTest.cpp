#include "HandlerFakes.h"

#include "host/HostMainWindow.h"
#include "host/HostMessageDialog.h"
#include "host/HostStyle.h"
#include "host/HostUrlCheck.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

#include <climits>

using fakehost::FakeHost;
using handlerfakes::HandlerTest;
using handlerfakes::keysOf;
using handlerfakes::parseObject;

namespace {

TEST_F(HandlerTest, TestAnswersOK)
{
    EXPECT_EQ(call("test").text(), QStringLiteral("OK"));
}

TEST_F(HandlerTest, GetColorAnswersTheApplicationsColourComponents)
{
    application().color = QColor(10, 20, 30, 40);
    const QJsonObject colour = parseObject(call("getColor").text());
    EXPECT_EQ(keysOf(colour), QStringList({"a", "b", "g", "r"}));
    EXPECT_EQ(colour.value(QStringLiteral("a")), 40);
    EXPECT_EQ(colour.value(QStringLiteral("b")), 30);
    EXPECT_EQ(colour.value(QStringLiteral("g")), 20);
    EXPECT_EQ(colour.value(QStringLiteral("r")), 10);
    application().color = QColor();
    const QJsonObject fallback = parseObject(call("getColor").text());
    for (const QString& key : keysOf(fallback))
        EXPECT_EQ(fallback.value(key), 255) << key.toStdString(); // white
}

class MessageBox : public HandlerTest
{
protected:
    void TearDown() override
    {
        HostStyle::setScaleFactor(1.0);
        application().mainWindow = nullptr;
        HandlerTest::TearDown();
    }

    static HostMessageDialog* openedDialog()
    {
        HostMessageDialog* found = nullptr;
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget* widget : widgets) {
            if (auto* dialog = qobject_cast<HostMessageDialog*>(widget)) {
                EXPECT_EQ(found, nullptr) << "more than one message box";
                found = dialog;
            }
        }
        return found;
    }

    fakehost::CallResult msgBox(int width, int height, const QString& title = QStringLiteral("T"),
                                const QString& content = QStringLiteral("C"),
                                const QString& button = QStringLiteral("Fine"))
    {
        return call("msgBox", {FakeHost::num(width), FakeHost::num(height), FakeHost::str(title),
                               FakeHost::str(content), FakeHost::str(button)});
    }
};

struct MessageBoxCase
{
    double factor;
    QSize size;
};

void PrintTo(const MessageBoxCase& c, std::ostream* os)
{
    *os << "at " << c.factor;
}

class MessageBoxScaling : public MessageBox, public ::testing::WithParamInterface<MessageBoxCase>
{};

TEST_P(MessageBoxScaling, OpensAWindowModalBoxOfTheScaledSizeWithOneButton)
{
    HostStyle::setScaleFactor(GetParam().factor);
    HostMainWindow window;
    application().mainWindow = &window;
    const auto answer = msgBox(400, 200, QStringLiteral("Title"), QStringLiteral("Content"),
                               QStringLiteral("Got it"));
    EXPECT_EQ(answer.status, HostJsCallHandled);
    EXPECT_EQ(answer.value.type(), VT_EMPTY);
    HostMessageDialog* dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible()); // the call returned while the box is open
    EXPECT_EQ(dialog->size(), GetParam().size);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(dialog->titleHitTest());
    EXPECT_EQ(dialog->iconType(), 0);
    EXPECT_EQ(dialog->title(), QStringLiteral("Title"));
    EXPECT_EQ(dialog->content(), QStringLiteral("Content"));
    EXPECT_EQ(dialog->visibleButtons(), QList<int>{HostMessageDialog::PrimaryButton});
    EXPECT_EQ(dialog->button(HostMessageDialog::PrimaryButton)->text(), QStringLiteral("Got it"));

    dialog->button(HostMessageDialog::PrimaryButton)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openedDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Factors, MessageBoxScaling,
                         ::testing::Values(MessageBoxCase{1.0, QSize(400, 200)},
                                           MessageBoxCase{1.25, QSize(500, 250)},
                                           MessageBoxCase{1.5, QSize(600, 300)}));

TEST_F(MessageBox, PageTextsAreShownAsTheyAre)
{
    const QString markup = QStringLiteral("<b>bold</b> & <img src=\"http://x/y.png\">");
    msgBox(300, 150, markup, markup, markup);
    HostMessageDialog* dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->text() == markup) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_EQ(dialog->title(), markup);
    EXPECT_EQ(dialog->content(), markup);
}

TEST_F(MessageBox, HugeTextsOpenTheBoxWithTheirTexts)
{
    const QString huge = QStringLiteral("word ").repeated(1 << 18);
    msgBox(400, 200, huge, huge, huge);
    HostMessageDialog* dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), huge);
    EXPECT_EQ(dialog->content(), huge);
    EXPECT_EQ(dialog->button(HostMessageDialog::PrimaryButton)->text(), huge);
}

struct SizeCase
{
    int width;
    int height;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class MessageBoxSizes : public MessageBox, public ::testing::WithParamInterface<SizeCase>
{};

TEST_P(MessageBoxSizes, StayWithinTheScreen)
{
    HostStyle::setScaleFactor(1.5);
    msgBox(GetParam().width, GetParam().height);
    HostMessageDialog* dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    const QSize screen = dialog->screen()->availableGeometry().size();
    EXPECT_LE(dialog->width(), screen.width());
    EXPECT_LE(dialog->height(), screen.height());
    EXPECT_GE(dialog->width(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hostile, MessageBoxSizes,
                         ::testing::Values(SizeCase{INT_MAX, INT_MAX}, SizeCase{-5, -1},
                                           SizeCase{INT_MIN, 200}, SizeCase{0, 0}));

class Settings : public HandlerTest
{
protected:
    HostJsCallStatus write(const QString& group, const QString& key, int value)
    {
        return HostJsCallStatus(
            call("writeRegInt", {FakeHost::str(group), FakeHost::str(key), FakeHost::num(value)})
                .status);
    }
    int read(const QString& group, const QString& key, int defaultValue)
    {
        const auto answer = call(
            "readRegInt", {FakeHost::str(group), FakeHost::str(key), FakeHost::num(defaultValue)});
        EXPECT_EQ(answer.status, HostJsCallHandled);
        EXPECT_EQ(answer.value.type(), VT_I4);
        return answer.integer();
    }
    // What another reader of the store sees.
    QStringList storedKeys()
    {
        QSettings store(settings.registry().fileName(), QSettings::IniFormat);
        return store.allKeys();
    }
};

TEST_F(Settings, AWrittenValueIsReadBackFromAFreshStore)
{
    EXPECT_EQ(write(QStringLiteral("a"), QStringLiteral("b"), 5), HostJsCallHandled);
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("b"), 0), 5);
    EXPECT_EQ(storedKeys(), QStringList({QStringLiteral("tessel/a/b")}));
    HostRegistry another(settings.folder());
    HostRegistry::install(&another);
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("b"), 0), 5);
    HostRegistry::install(&settings.registry());
}

TEST_F(Settings, AnEmptyGroupStoresDirectlyUnderTessel)
{
    write(QString(), QStringLiteral("k"), -7);
    EXPECT_EQ(read(QString(), QStringLiteral("k"), 0), -7);
    EXPECT_EQ(storedKeys(), QStringList({QStringLiteral("tessel/k")}));
}

TEST_F(Settings, NeverWrittenOrUnreadableValuesGiveTheDefaultOrZero)
{
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("never"), 7), 7);
    EXPECT_EQ(read(QStringLiteral("a"), QString(), 7), 7);
    {
        std::unique_ptr<QSettings> store = settings.registry().openPluginSettings();
        store->setValue(QStringLiteral("tessel/a/text"), QStringLiteral("not a number"));
    }
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("text"), 7), 0);
    HostRegistry::install(nullptr);
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("text"), 3), 3);
    EXPECT_EQ(write(QStringLiteral("a"), QStringLiteral("b"), 1), HostJsCallHandled);
    HostRegistry::install(&settings.registry());
}

TEST_F(Settings, AnEmptyKeyIsRefusedAndStoresNothing)
{
    EXPECT_EQ(write(QStringLiteral("a"), QString(), 5), HostJsCallRefused);
    EXPECT_TRUE(storedKeys().isEmpty());
}

struct SettingsName
{
    const char* what;
    QString name;
};

class HostileSettingsName : public Settings, public ::testing::WithParamInterface<SettingsName>
{};

TEST_P(HostileSettingsName, StaysOneNameInsideTheTesselGroup)
{
    const QString name = GetParam().name;
    write(name, QStringLiteral("key"), 1);
    write(QStringLiteral("group"), name, 2);
    write(QString(), name, 3);
    EXPECT_EQ(read(name, QStringLiteral("key"), 0), 1);
    EXPECT_EQ(read(QStringLiteral("group"), name, 0), 2);
    EXPECT_EQ(read(QString(), name, 0), 3);
    const QStringList keys = storedKeys();
    EXPECT_EQ(keys.size(), 3) << keys.join(' ').toStdString();
    for (const QString& key : keys) {
        const QStringList parts = key.split(QLatin1Char('/'));
        EXPECT_EQ(parts.front(), QStringLiteral("tessel")) << key.toStdString();
        EXPECT_LE(parts.size(), 3) << key.toStdString();
    }
    QSettings store(settings.registry().fileName(), QSettings::IniFormat);
    EXPECT_EQ(store.childGroups(), QStringList({QStringLiteral("tessel")}));
    EXPECT_TRUE(store.childKeys().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileSettingsName,
    ::testing::Values(SettingsName{"slash", QStringLiteral("a/b")},
                      SettingsName{"only_slash", QStringLiteral("/")},
                      SettingsName{"backslashes", QStringLiteral("\\x\\y")},
                      SettingsName{"dot_dot", QStringLiteral("..")},
                      SettingsName{"climbing", QStringLiteral("../../General")},
                      SettingsName{"equals", QStringLiteral("k=v")},
                      SettingsName{"section", QStringLiteral("[General]")},
                      SettingsName{"encoded", QStringLiteral("%2F%25")},
                      SettingsName{"non_ascii", QString::fromUtf8("\xe8\xae\xbe\xe7\xbd\xae")},
                      SettingsName{"quoted", QStringLiteral("semi;colon \"quoted\"")}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(Settings, NamesThatQSettingsWouldMergeStayApart)
{
    write(QStringLiteral("a/b"), QStringLiteral("c"), 1);
    write(QStringLiteral("a"), QStringLiteral("b/c"), 2);
    write(QString(), QStringLiteral("a/b/c"), 3);
    write(QStringLiteral("/"), QStringLiteral("k"), 4);
    EXPECT_EQ(read(QStringLiteral("a/b"), QStringLiteral("c"), 0), 1);
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("b/c"), 0), 2);
    EXPECT_EQ(read(QString(), QStringLiteral("a/b/c"), 0), 3);
    EXPECT_EQ(read(QString(), QStringLiteral("k"), 0), 0);
}

TEST_F(Settings, AValueSurvivesANewProcess)
{
    QProcess writer;
    writer.start(
        QStringLiteral(TESSEL_REGISTRY_WRITER),
        {settings.folder(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("5")});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(writer.exitCode(), HostJsCallHandled) << writer.readAllStandardError().toStdString();
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("b"), 0), 5);
}

struct UrlCase
{
    const char* url;
    bool opened;
};

void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << "'" << c.url << "'";
}

class OpenWebUrl : public HandlerTest, public ::testing::WithParamInterface<UrlCase>
{};

TEST_P(OpenWebUrl, OpensOnlyWebAddresses)
{
    const QString text = QString::fromUtf8(GetParam().url);
    const auto answer = call("openWebUrl", {FakeHost::str(text)});
    EXPECT_EQ(answer.status, HostJsCallHandled);
    EXPECT_EQ(answer.value.type(), VT_EMPTY);
    if (!GetParam().opened) {
        EXPECT_TRUE(urls.opened.empty()) << urls.opened.front().toString().toStdString();
        return;
    }
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened.front(), QUrl(text, QUrl::TolerantMode));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenWebUrl,
    ::testing::Values(UrlCase{"https://example.org/a?b=c#d", true},
                      UrlCase{"http://example.org", true}, UrlCase{"HTTPS://Example.org/x", true},
                      UrlCase{"https://example.org/with space", true},
                      UrlCase{"javascript:alert(1)", false},
                      UrlCase{"JavaScript:alert(document.cookie)", false},
                      UrlCase{"file:///etc/passwd", false}, UrlCase{"file://host/share", false},
                      UrlCase{"data:text/html,<script>alert(1)</script>", false},
                      UrlCase{"ftp://example.org", false}, UrlCase{"mailto:a@example.org", false},
                      UrlCase{"", false}, UrlCase{"not a url", false}, UrlCase{"http://", false},
                      UrlCase{"https:///path-only", false}, UrlCase{"://example.org", false},
                      UrlCase{"http://[::1", false}, UrlCase{"//example.org/path", false},
                      UrlCase{"example.org", false}));

class RefuseEverything final : public HostUrlCheck
{
public:
    bool mayOpen(const QUrl&) const override { return false; }
};

class AllowEverything final : public HostUrlCheck
{
public:
    bool mayOpen(const QUrl&) const override { return true; }
};

TEST_F(HandlerTest, AHostsUrlCheckCanNarrowButNotWidenWhatOpens)
{
    RefuseEverything narrow;
    HostUrlCheck::install(&narrow);
    call("openWebUrl", {FakeHost::str(QStringLiteral("https://example.org"))});
    EXPECT_TRUE(urls.opened.empty());
    AllowEverything wide;
    HostUrlCheck::install(&wide);
    call("openWebUrl", {FakeHost::str(QStringLiteral("file:///etc/passwd"))});
    call("openWebUrl", {FakeHost::str(QStringLiteral("javascript:alert(1)"))});
    HostUrlCheck::install(nullptr);
    EXPECT_TRUE(urls.opened.empty());
}

TEST_F(HandlerTest, AVeryLongWebAddressOpensWhole)
{
    const QString url = QStringLiteral("https://example.org/") + QString(1 << 20, QLatin1Char('a'));
    call("openWebUrl", {FakeHost::str(url)});
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened.front().toString(), url);
}

} // namespace
