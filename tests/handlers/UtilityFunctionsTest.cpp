/*
 * Tests the small functions a page can call: a fixed answer, the application's colour, a message
 * box, integer settings and the opening of a web address. The calls are checked by their answers
 * and effects: dialogs found among the application's widgets, addresses recorded in urls.opened,
 * and keys in the settings file. For the settings, page calls are compared with plain QSettings
 * access to the same file, in this process and in a helper process, so the stored layout is
 * checked as well as the value read back. MessageRecorder catches the warnings that refused names
 * produce.
 */
#include "FakeUrlCheck.h"
#include "HandlerFakes.h"

#include "functions/UtilityFunctions.h"
#include "host/base/HostServiceScope.h"
#include "host/browser/HostUrlCheck.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/ui/HostMessageDialog.h"
#include "host/ui/HostStyle.h"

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
    // QJsonObject gives its keys in sorted order, so this list is alphabetical and not the order
    // in which components were added.
    EXPECT_EQ(keysOf(colour), QStringList({"a", "b", "g", "r"}));
    EXPECT_EQ(colour.value(QStringLiteral("a")), 40);
    EXPECT_EQ(colour.value(QStringLiteral("b")), 30);
    EXPECT_EQ(colour.value(QStringLiteral("g")), 20);
    EXPECT_EQ(colour.value(QStringLiteral("r")), 10);
    // An invalid colour gives 255 for all four components, alpha included, although QColor()
    // itself reads as black.
    application().color = QColor();
    const QJsonObject fallback = parseObject(call("getColor").text());
    for (const QString& key : keysOf(fallback))
        EXPECT_EQ(fallback.value(key), 255) << key.toStdString(); // white
}

class MessageBox : public HandlerTest
{
protected:
    // The scale factor and the main window are shared by the whole process, so a value left here
    // would reach later tests.
    void TearDown() override
    {
        HostStyle::setScaleFactor(1.0);
        application().mainWindow = nullptr;
        HandlerTest::TearDown();
    }

    // Answers null when no box is open, and fails the test when there is more than one. A closed
    // box still counts until its deferred deletion has run.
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
    // The expected size for a request of 400 by 200: at 1.25 that is 500 by 250.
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
    // VT_EMPTY means that the page gets no result: it cannot learn from the return value how the
    // box was closed.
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
    // The click closes the box, and WA_DeleteOnClose leaves the deletion to the event queue, which
    // is flushed here because no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openedDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Factors, MessageBoxScaling,
                         ::testing::Values(MessageBoxCase{1.0, QSize(400, 200)},
                                           MessageBoxCase{1.25, QSize(500, 250)},
                                           MessageBoxCase{1.5, QSize(600, 300)}));

// A page that calls msgBox in a loop: only so many boxes are open at a time, and a closed one
// makes room again.
TEST_F(MessageBox, OnlySoManyBoxesAreOpenAtATime)
{
    const auto openBoxes = [] {
        QList<HostMessageDialog*> boxes;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* dialog = qobject_cast<HostMessageDialog*>(widget))
                boxes << dialog;
        }
        return boxes;
    };
    for (int i = 0; i < tessel::messageBoxLimit; ++i)
        EXPECT_EQ(msgBox(400, 200).status, HostJsCallHandled);
    EXPECT_EQ(msgBox(400, 200).status, HostJsCallRefused) << "the page's console says so";
    EXPECT_EQ(openBoxes().size(), tessel::messageBoxLimit);

    openBoxes().front()->button(HostMessageDialog::PrimaryButton)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(msgBox(400, 200).status, HostJsCallHandled) << "a closed box makes room";
    EXPECT_EQ(openBoxes().size(), tessel::messageBoxLimit);
    // The range is evaluated once, and closing only schedules a deletion, so neither the list nor
    // its pointers change during the loop.
    for (HostMessageDialog* box : openBoxes())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openBoxes().isEmpty());
}

TEST_F(MessageBox, PageTextsAreShownAsTheyAre)
{
    const QString markup = QStringLiteral("<b>bold</b> & <img src=\"http://x/y.png\">");
    msgBox(300, 150, markup, markup, markup);
    HostMessageDialog* dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        // With Qt's automatic format, a label would take this text for rich text and interpret the
        // tags, so a label that shows it must be set to plain text.
        if (label->text() == markup) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_EQ(dialog->title(), markup);
    EXPECT_EQ(dialog->content(), markup);
}

TEST_F(MessageBox, HugeTextsOpenTheBoxWithTheirTexts)
{
    // Five characters repeated 262144 times, or 1310720 characters in each of the three texts.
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

// At a factor of 1.5, INT_MAX becomes about 3.2 billion, more than an int can hold, so a plain
// conversion back would overflow. The box is expected to fit the available part of the screen
// whatever the page asks for.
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

// Every Qt message while it lives, so a test can see what the add-in logged.
class MessageRecorder
{
public:
    struct Message
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    // The pointer is set before the handler is installed, because record() follows it without a
    // check. Messages are not passed on to the previous handler. Recorders must not be nested,
    // since the inner one's destructor clears the shared pointer.
    MessageRecorder()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageRecorder::record);
    }
    ~MessageRecorder()
    {
        // Taken down in the reverse order, so that a message does not reach record() when
        // s_current is already null.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    // The warnings of the add-in's settings category.
    std::vector<Message> settingsWarnings() const
    {
        std::vector<Message> found;
        for (const Message& message : messages) {
            if (message.type == QtWarningMsg &&
                message.category == QLatin1String("tessel.settings"))
                found.push_back(message);
        }
        return found;
    }

    std::vector<Message> messages;

private:
    // Qt takes a plain function pointer, so this is static and reaches the recorder through
    // s_current. The category is copied into a QString, so the record does not depend on the
    // context after the call.
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        s_current->messages.push_back({type, QString::fromLatin1(context.category), text});
    }

    static inline MessageRecorder* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// A name's UTF-16 code units as hex digits, the form the second process takes.
QString hex16(const QString& text)
{
    // Two bytes a code unit in the machine's byte order, which the helper on the same machine
    // reads back: "a" becomes "6100" on a little-endian machine.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2).toHex());
}

// The plain QSettings path of a page's group and key.
QString plainPath(const QString& group, const QString& key)
{
    // Joins the parts without checking them, so group "a/b" with key "c" and group "a" with key
    // "b/c" give the same path. The tests use this to place values where a careless split would
    // find them.
    return group.isEmpty() ? QStringLiteral("tessel/") + key
                           : QStringLiteral("tessel/") + group + QLatin1Char('/') + key;
}

struct SecondProcess
{
    int exitCode = -1;
    QString output;
};

// Offers two ways to the same settings file: write() and read() call as a page does, while the
// storing helpers use QSettings directly and so bypass the name checks and limits.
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
    // Stores values the way another writer with plain QSettings does.
    void storePlainly(const std::vector<std::pair<QString, int>>& values)
    {
        // The store's destructor writes the values out, so a page call that follows finds them in
        // the file.
        QSettings store(settings.registry().fileName(), QSettings::IniFormat);
        for (const auto& [path, value] : values)
            store.setValue(path, value);
    }
    // `count` keys "k0", "k1", ... in `group` of the "tessel" group.
    void fillGroup(const QString& group, int count)
    {
        QSettings store(settings.registry().fileName(), QSettings::IniFormat);
        for (int i = 0; i < count; ++i)
            store.setValue(plainPath(group, QStringLiteral("k%1").arg(i)), i);
    }
    // Puts the settings folder in front of the arguments so that both processes work on the same
    // file, and waits up to 60 seconds. A helper that does not start fails the wait check.
    SecondProcess runSecondProcess(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(TESSEL_REGISTRY_WRITER),
                      QStringList{settings.folder()} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    }
};

TEST_F(Settings, AWrittenValueIsReadBackFromAFreshStore)
{
    EXPECT_EQ(write(QStringLiteral("a"), QStringLiteral("b"), 5), HostJsCallHandled);
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("b"), 0), 5);
    EXPECT_EQ(storedKeys(), QStringList({QStringLiteral("tessel/a/b")}));
    // A second registry object on the same folder takes over as the service, so the value has to
    // come from the file and not from the first object.
    HostRegistry another(settings.folder());
    const HostServiceScope<HostRegistry> anotherScope{&another};
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("b"), 0), 5);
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
    // The default stands in for a key that is absent or empty. A stored text that is no number
    // gives 0 instead.
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("text"), 7), 0);
    // With no registry installed, a read still gives the default, and a write answers as handled
    // although there is nowhere to store the value.
    const fakehost::WithoutService<HostRegistry> noRegistry;
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("text"), 3), 3);
    EXPECT_EQ(write(QStringLiteral("a"), QStringLiteral("b"), 1), HostJsCallHandled);
}

TEST_F(Settings, AnEmptyKeyIsRefusedAndStoresNothing)
{
    EXPECT_EQ(write(QStringLiteral("a"), QString(), 5), HostJsCallRefused);
    EXPECT_TRUE(storedKeys().isEmpty());
}

// Names the store keeps as they are: a page and a plain QSettings writer in another process
// find each other's values at "tessel/<group>/<key>".
struct PlainName
{
    const char* what;
    QString group;
    QString key;
};

void PrintTo(const PlainName& c, std::ostream* os)
{
    *os << c.what;
}

// Many of these have a meaning elsewhere: '=', brackets, ';', quotes and '#' in an INI file, '%'
// in an escape, "General" as the INI section for ungrouped keys. The last entry is exactly at
// settingsNameLimit; its key takes three UTF-8 bytes a character, so the limit counts UTF-16 units
// and not bytes.
const PlainName kPlainNames[] = {
    {"other_app", QStringLiteral("other app"), QStringLiteral("k")},
    {"padded", QStringLiteral(" pad "), QStringLiteral("k with space ")},
    {"non_ascii", QString::fromUtf8("\xe8\xae\xbe\xe7\xbd\xae"),
     QString::fromUtf8("\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87")},
    {"pair", QStringLiteral("g"), QString::fromUtf8("\xf0\x9f\x98\x80 pair")},
    {"equals_and_section", QStringLiteral("x=y"), QStringLiteral("[g]")},
    {"dot_dot", QStringLiteral(".."), QStringLiteral("..")},
    {"percent", QStringLiteral("%41"), QStringLiteral("%2F%25")},
    {"quoted", QStringLiteral("semi;colon \"q\""), QStringLiteral("#hash")},
    {"general", QStringLiteral("General"), QStringLiteral("k")},
    {"empty_group", QString(), QStringLiteral("k v")},
    {"longest", QString(tessel::settingsNameLimit, QLatin1Char('g')),
     QString(tessel::settingsNameLimit, QChar(0x8bbe))},
};

class PlainSettingsName : public Settings, public ::testing::WithParamInterface<PlainName>
{};

TEST_P(PlainSettingsName, WrittenByAPageIsFoundByAPlainReaderInAnotherProcess)
{
    const PlainName& c = GetParam();
    EXPECT_EQ(write(c.group, c.key, 41), HostJsCallHandled);
    // The one key in the file equals the plain path, which shows that the name was neither
    // rewritten nor stored a second time.
    EXPECT_EQ(storedKeys(), QStringList({plainPath(c.group, c.key)}));
    const SecondProcess reader =
        runSecondProcess({QStringLiteral("plain-read"), hex16(plainPath(c.group, c.key))});
    EXPECT_EQ(reader.exitCode, 0);
    EXPECT_EQ(reader.output, QStringLiteral("41"));
}

TEST_P(PlainSettingsName, WrittenByAPlainWriterInAnotherProcessIsFoundByAPage)
{
    const PlainName& c = GetParam();
    const SecondProcess writer = runSecondProcess(
        {QStringLiteral("plain-write"), hex16(plainPath(c.group, c.key)), QStringLiteral("42")});
    ASSERT_EQ(writer.exitCode, 0);
    EXPECT_EQ(read(c.group, c.key, 0), 42);
}

INSTANTIATE_TEST_SUITE_P(Names, PlainSettingsName, ::testing::ValuesIn(kPlainNames),
                         [](const auto& param) { return std::string(param.param.what); });

// Names the store cannot keep as themselves: they would name a sub-group, are longer than the
// bound, or are no UTF-16 text.
struct UnstorableName
{
    const char* what;
    QString name;
};

void PrintTo(const UnstorableName& c, std::ostream* os)
{
    *os << c.what;
}

// The swapped pair has a low surrogate before a high one, so neither half is paired. The entry one
// unit over the limit is the counterpart of the longest plain name, which is accepted.
const UnstorableName kUnstorableNames[] = {
    {"slash", QStringLiteral("a/b")},
    {"only_slash", QStringLiteral("/")},
    {"climbing", QStringLiteral("../x")},
    {"climbing_to_general", QStringLiteral("../../General")},
    {"backslashes", QStringLiteral("\\..\\x")},
    {"only_backslash", QStringLiteral("\\")},
    {"lone_high", QString(QChar(0xD800))},
    {"lone_low", QStringLiteral("x") + QChar(0xDC00)},
    {"swapped_pair", QString(QChar(0xDE00)) + QChar(0xD83D)},
    {"one_unit_too_long", QString(tessel::settingsNameLimit + 1, QLatin1Char('n'))},
    {"huge", QString(1900000, QLatin1Char('n'))},
};

class UnstorableSettingsName : public Settings, public ::testing::WithParamInterface<UnstorableName>
{};

// Tries the name as a group, as a key within a group and as a key without one; each refusal logs
// one warning, hence three. The length bound holds for the entry of 1900000 characters too, so the
// whole name cannot be in the log line.
TEST_P(UnstorableSettingsName, IsRefusedWithALogLineAndStoresNothing)
{
    const QString name = GetParam().name;
    MessageRecorder recorder;
    EXPECT_EQ(write(name, QStringLiteral("key"), 1), HostJsCallRefused);
    EXPECT_EQ(write(QStringLiteral("group"), name, 2), HostJsCallRefused);
    EXPECT_EQ(write(QString(), name, 3), HostJsCallRefused);
    EXPECT_TRUE(storedKeys().isEmpty()) << storedKeys().join(' ').toStdString();
    const auto warnings = recorder.settingsWarnings();
    ASSERT_EQ(warnings.size(), 3u);
    for (const auto& warning : warnings)
        EXPECT_LT(warning.text.size(), 120) << "page text reached the log";
}

TEST_P(UnstorableSettingsName, ReadsTheDefaultWhateverIsStoredNearby)
{
    const QString name = GetParam().name;
    // Where the name would land if it were split, stored as it is or turned into UTF-8.
    const QString throughUtf8 = QString::fromUtf8(name.toUtf8());
    // Each place gets its own number from 1 to 5, and the default is 7, so a wrong hit would tell
    // where the value came from.
    storePlainly({{plainPath(name, QStringLiteral("key")), 1},
                  {plainPath(QStringLiteral("group"), name), 2},
                  {plainPath(QString(), name), 3},
                  {plainPath(QStringLiteral("group"), throughUtf8), 4},
                  {plainPath(QStringLiteral("group"), QStringLiteral("?")), 5}});
    // Starts after the values are stored, so the three warnings belong to the three reads.
    MessageRecorder recorder;
    EXPECT_EQ(read(name, QStringLiteral("key"), 7), 7);
    EXPECT_EQ(read(QStringLiteral("group"), name, 7), 7);
    EXPECT_EQ(read(QString(), name, 7), 7);
    EXPECT_EQ(recorder.settingsWarnings().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Names, UnstorableSettingsName, ::testing::ValuesIn(kUnstorableNames),
                         [](const auto& param) { return std::string(param.param.what); });

// A refused name reads as -1, an accepted one as its own index. If '/' were simply escaped, "a/b"
// (index 3) and "a%2Fb" (index 4) would share a place, and reading the first would give 4.
TEST_F(Settings, DistinctNamesStayDistinct)
{
    const QStringList names = {QStringLiteral("?"),     QString(QChar(0xD800)),
                               QString(QChar(0xFFFD)),  QStringLiteral("a/b"),
                               QStringLiteral("a%2Fb"), QStringLiteral("a\\b"),
                               QStringLiteral("a%5Cb"), QStringLiteral("a b"),
                               QStringLiteral("a%20b"), QStringLiteral("a+b")};
    for (int i = 0; i < names.size(); ++i) {
        write(QStringLiteral("g"), names[i], i);
        write(names[i], QStringLiteral("k"), i);
    }
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        const int keyValue = read(QStringLiteral("g"), names[i], -1);
        const int groupValue = read(names[i], QStringLiteral("k"), -1);
        EXPECT_TRUE(keyValue == i || keyValue == -1) << keyValue;
        EXPECT_EQ(groupValue, keyValue);
    }
    // The loop would also pass if every name were refused; this line shows that an ordinary name
    // is stored.
    EXPECT_EQ(read(QStringLiteral("g"), QStringLiteral("?"), -1), 0);
}

// A page's text ends at its first NUL; a direct caller's may not.
TEST_F(Settings, ANameWithANulIsRefused)
{
    // The explicit length of 3 keeps the NUL and the 'b' behind it. The functions are called
    // directly because a page call would cut the text at the NUL.
    const QString withNul = QString::fromUtf16(u"a\0b", 3);
    EXPECT_EQ(tessel::writeRegInt(QStringLiteral("g"), withNul, 1), HostJsCallRefused);
    EXPECT_EQ(tessel::writeRegInt(withNul, QStringLiteral("k"), 1), HostJsCallRefused);
    EXPECT_EQ(tessel::readRegInt(withNul, QStringLiteral("k"), 7), 7);
    EXPECT_TRUE(storedKeys().isEmpty());
}

TEST_F(Settings, NamesThatQSettingsWouldMergeAreNotMerged)
{
    // All three reads below name this one path when their parts are joined, and would give 3 if a
    // slash were let through.
    storePlainly({{QStringLiteral("tessel/a/b/c"), 3}});
    EXPECT_EQ(read(QStringLiteral("a/b"), QStringLiteral("c"), 0), 0);
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("b/c"), 0), 0);
    EXPECT_EQ(read(QString(), QStringLiteral("a/b/c"), 0), 0);
    write(QStringLiteral("a/b"), QStringLiteral("c"), 1);
    write(QStringLiteral("a"), QStringLiteral("b/c"), 2);
    write(QString(), QStringLiteral("a/b/c"), 4);
    // QSettings folds repeated slashes, so "tessel///k" would be stored as "tessel/k"; the read
    // without a group checks that nothing landed there.
    write(QStringLiteral("/"), QStringLiteral("k"), 5);
    EXPECT_EQ(storedKeys(), QStringList({QStringLiteral("tessel/a/b/c")}));
    EXPECT_EQ(read(QString(), QStringLiteral("k"), 0), 0);
    QSettings store(settings.registry().fileName(), QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("tessel/a/b/c")).toInt(), 3);
}

// A group at its bound takes no new key; its own keys are still overwritten, and other groups
// are not affected.
TEST_F(Settings, AFullGroupTakesNoNewKeyButOverwritesItsOwn)
{
    // Keys directly under tessel form a group of their own for this limit, so the same steps run
    // for the empty group as for a named one.
    for (const QString& group : {QString(), QStringLiteral("full")}) {
        SCOPED_TRACE(group.toStdString());
        settings.registry().openPluginSettings()->clear();
        // One place is left free: "last" takes it, "one more" is refused, and overwriting "k0" or
        // "last" adds no key and so still works.
        fillGroup(group, tessel::settingsGroupKeyLimit - 1);
        EXPECT_EQ(write(group, QStringLiteral("last"), 1), HostJsCallHandled);
        MessageRecorder recorder;
        EXPECT_EQ(write(group, QStringLiteral("one more"), 2), HostJsCallRefused);
        EXPECT_EQ(recorder.settingsWarnings().size(), 1u);
        EXPECT_EQ(read(group, QStringLiteral("one more"), -1), -1);
        EXPECT_EQ(write(group, QStringLiteral("k0"), 42), HostJsCallHandled);
        EXPECT_EQ(read(group, QStringLiteral("k0"), 0), 42);
        EXPECT_EQ(write(group, QStringLiteral("last"), 43), HostJsCallHandled);
        EXPECT_EQ(read(group, QStringLiteral("last"), 0), 43);
        EXPECT_EQ(write(QStringLiteral("other"), QStringLiteral("k"), 3), HostJsCallHandled);
        EXPECT_EQ(read(QStringLiteral("other"), QStringLiteral("k"), 0), 3);
    }
}

TEST_F(Settings, AFullTesselGroupTakesNoNewKeyInAnyGroup)
{
    const int groups = tessel::settingsTesselKeyLimit / tessel::settingsGroupKeyLimit;
    // The first group gets one key fewer, which leaves the whole tessel group one short of its
    // limit. The write to "new" takes that place, so the refusals after it come from the total and
    // not from a full group.
    for (int i = 0; i < groups; ++i)
        fillGroup(QStringLiteral("g%1").arg(i), tessel::settingsGroupKeyLimit - (i == 0 ? 1 : 0));
    EXPECT_EQ(write(QStringLiteral("new"), QStringLiteral("k"), 1), HostJsCallHandled);
    MessageRecorder recorder;
    EXPECT_EQ(write(QStringLiteral("newer"), QStringLiteral("k"), 2), HostJsCallRefused);
    EXPECT_EQ(write(QString(), QStringLiteral("k"), 2), HostJsCallRefused);
    EXPECT_EQ(recorder.settingsWarnings().size(), 2u);
    EXPECT_EQ(read(QStringLiteral("newer"), QStringLiteral("k"), -1), -1);
    EXPECT_EQ(write(QStringLiteral("g1"), QStringLiteral("k5"), 55), HostJsCallHandled);
    EXPECT_EQ(read(QStringLiteral("g1"), QStringLiteral("k5"), 0), 55);
    EXPECT_EQ(storedKeys().size(), tessel::settingsTesselKeyLimit);
}

TEST_F(Settings, AValueSurvivesANewProcess)
{
    const SecondProcess writer =
        runSecondProcess({QStringLiteral("page"), hex16(QStringLiteral("a")),
                          hex16(QStringLiteral("b")), QStringLiteral("5")});
    // In page mode the helper's exit code is the status of the call, so it is compared with
    // HostJsCallHandled and not with 0.
    ASSERT_EQ(writer.exitCode, HostJsCallHandled);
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

// A page is not told that its address was refused: the status and the empty answer are the same in
// both cases.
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

// An address has to pass both the fixed rule for web addresses and the host's check: a refusal by
// the check stops an https address, and its consent does not open a file: or javascript: address.
TEST_F(HandlerTest, AHostsUrlCheckCanNarrowButNotWidenWhatOpens)
{
    {
        const fakehost::FakeUrlCheck narrow{false};
        call("openWebUrl", {FakeHost::str(QStringLiteral("https://example.org"))});
        EXPECT_TRUE(urls.opened.empty());
    }
    {
        const fakehost::FakeUrlCheck wide{true};
        call("openWebUrl", {FakeHost::str(QStringLiteral("file:///etc/passwd"))});
        call("openWebUrl", {FakeHost::str(QStringLiteral("javascript:alert(1)"))});
    }
    EXPECT_TRUE(urls.opened.empty());
}

TEST_F(HandlerTest, AVeryLongWebAddressOpensWhole)
{
    // The prefix has 20 characters and the path 1048576 more, 1048596 in all, compared whole to
    // catch a truncation.
    const QString url = QStringLiteral("https://example.org/") + QString(1 << 20, QLatin1Char('a'));
    call("openWebUrl", {FakeHost::str(url)});
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened.front().toString(), url);
}

} // namespace
