/*
 * Calls the purchase, membership and feedback functions the way a page does and checks where the
 * page's texts end up. A payment call is judged by the HostPayDialog widgets it leaves open, a
 * membership call by the query in accountService.purchases, and a feedback call by the addresses
 * in urls.opened. Tables of awkward texts then take the same routes to show that a text stays one
 * query value. The last tests store replacement base addresses in the plug-in settings and check
 * which are used, and that writeRegInt cannot reach them.
 */
#include "FakeUrlCheck.h"
#include "HandlerFakes.h"

#include "handlers/ServicePages.h"

#include "host/browser/HostUrlCheck.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/ui/HostPayDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QUrlQuery>

using fakehost::FakeHost;
using handlerfakes::HandlerTest;

namespace {

// Finds the dialogs by searching the application's widgets, since buyVaroVip hands no pointer back
// to the test. A closed dialog stays in the result until its deferred deletion has run.
std::vector<HostPayDialog*> payDialogs()
{
    std::vector<HostPayDialog*> dialogs;
    const QWidgetList windows = QApplication::allWidgets();
    for (QWidget* widget : windows) {
        if (auto* dialog = qobject_cast<HostPayDialog*>(widget))
            dialogs.push_back(dialog);
    }
    return dialogs;
}

using Items = QList<QPair<QString, QString>>;

// The string is split at its raw delimiters before the values are decoded, so a value holding %26
// comes back with '&' inside it, while an unescaped '&' shows up as an extra item. The order of
// the items is kept, and the comparisons below depend on it.
Items queryItems(const QUrl& url)
{
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

// The page's text as a native function reads it: up to its terminator.
QString untilNul(const QString& text)
{
    const int end = text.indexOf(QChar(0));
    return end < 0 ? text : text.left(end);
}

// The value as the page's text reaches its page: through UTF-8 (a lone surrogate has no UTF-8
// form).
QString throughUtf8(const QString& text)
{
    // A lone surrogate is replaced on the way to UTF-8, so the result can differ from the input,
    // and expectations have to be built from this form.
    return QString::fromUtf8(untilNul(text).toUtf8());
}

// A membership query value with its four escapes undone, '%' last.
QString withoutMembershipEscapes(QString value)
{
    // The order matters for a text such as "%26", which is carried as "%2526": undoing %25 last
    // gives "%26" back, while undoing it first would leave "%26" to be turned into '&'.
    return value.replace(QLatin1String("%26"), QLatin1String("&"))
        .replace(QLatin1String("%23"), QLatin1String("#"))
        .replace(QLatin1String("%3D"), QLatin1String("="))
        .replace(QLatin1String("%25"), QLatin1String("%"));
}

// Sets the application name for one scope and puts the old one back in the destructor. The name is
// shared by the whole process and goes into the queries as app_name and component, so a name left
// behind would change the results of later tests.
class ApplicationName
{
public:
    explicit ApplicationName(const QString& name)
        : m_previous(QCoreApplication::applicationName())
    {
        QCoreApplication::setApplicationName(name);
    }
    ~ApplicationName() { QCoreApplication::setApplicationName(m_previous); }

private:
    QString m_previous;
};

TEST_F(HandlerTest, BuyVaroVipOpensThePaymentPageInA780By500Dialog)
{
    call("buyVaroVip", {FakeHost::str(QStringLiteral("a")), FakeHost::str(QStringLiteral("b")),
                        FakeHost::str(QString())});
    const auto dialogs = payDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    HostPayDialog* dialog = dialogs.front();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->size(), QSize(780, 500));
    EXPECT_EQ(dialog->margin(), 20);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    const QUrl url = dialog->url();
    EXPECT_EQ(url.toString(QUrl::RemoveQuery),
              tessel::defaultPaymentPageBase() + QStringLiteral("/vcl_svr/static/varopay/"));
    // The third argument was empty, so payconfig falls back to varo_super19; the other two values
    // pass through unchanged.
    EXPECT_EQ(queryItems(url),
              (Items{{"csource", "a"}, {"position", "b"}, {"payconfig", "varo_super19"}}));
}

TEST_F(HandlerTest, EveryBuyVaroVipOpensItsOwnDialogOverTheMainWindow)
{
    HostMainWindow window;
    application().mainWindow = &window;
    for (int i = 0; i < 2; ++i)
        call("buyVaroVip", {FakeHost::str(QStringLiteral("a")), FakeHost::str(QStringLiteral("b")),
                            FakeHost::str(QStringLiteral("c"))});
    const auto dialogs = payDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    for (HostPayDialog* dialog : dialogs) {
        EXPECT_EQ(dialog->parentWidget(), &window);
        EXPECT_EQ(QUrlQuery(dialog->url()).queryItemValue(QStringLiteral("payconfig")),
                  QStringLiteral("c"));
        dialog->close();
    }
    // With WA_DeleteOnClose, close() only schedules the deletion. No event loop runs here, so the
    // pending deletes are sent by hand; otherwise payDialogs() would still find both.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(payDialogs().empty());
    // The window is a local object, so the shared application must drop its pointer before the
    // test returns.
    application().mainWindow = nullptr;
}

TEST_F(HandlerTest, BuyPlimVipHandsTheMembershipQueryWithItsDefaults)
{
    ApplicationName name(QStringLiteral("sx"));
    call("buyPlimVip",
         {FakeHost::str(QString()), FakeHost::str(QStringLiteral("p1")), FakeHost::str(QString())});
    call("buyPlimVip", {FakeHost::str(QStringLiteral("c")), FakeHost::str(QString()),
                        FakeHost::str(QStringLiteral("pc"))});
    ASSERT_EQ(accountService.purchases.size(), 2u);
    // The first part is the bare source value with no key. An empty source becomes pc_viparea and
    // an empty payconfig becomes pc_vip.
    EXPECT_EQ(accountService.purchases[0].query,
              QStringLiteral("pc_viparea&position=p1&payconfig=pc_vip&component=sx"));
    EXPECT_TRUE(accountService.purchases[0].flag);
    EXPECT_EQ(accountService.purchases[0].number, 0);
    // An empty position has no default: it stays in the query as "position=".
    EXPECT_EQ(accountService.purchases[1].query,
              QStringLiteral("c&position=&payconfig=pc&component=sx"));
}

// The membership query carries values in their own form; only what would end a value or
// start another part of the query is percent-encoded.
struct MembershipValue
{
    const char* name;
    QString value;
    QString carried;
};

// Just four characters are escaped: '&', '#', '=' and '%'. Escaping '%' keeps a text that looks
// like an escape intact: "%41" is carried as "%2541", which decodes to "%41" and not to "A".
const MembershipValue kMembershipValues[] = {
    {"space", QStringLiteral("pc viparea"), QStringLiteral("pc viparea")},
    {"slash", QStringLiteral("a/b"), QStringLiteral("a/b")},
    {"plus", QStringLiteral("x+y"), QStringLiteral("x+y")},
    {"non_ascii", QString::fromUtf8("\xe4\xbc\x9a\xe5\x91\x98 \xf0\x9f\x98\x80"),
     QString::fromUtf8("\xe4\xbc\x9a\xe5\x91\x98 \xf0\x9f\x98\x80")},
    {"json", QStringLiteral("{\"k\":[1,2]}"), QStringLiteral("{\"k\":[1,2]}")},
    {"ampersand", QStringLiteral("a&component=evil"), QStringLiteral("a%26component%3Devil")},
    {"hash", QStringLiteral("x#frag"), QStringLiteral("x%23frag")},
    {"percent", QStringLiteral("100% %41"), QStringLiteral("100%25 %2541")},
};

void PrintTo(const MembershipValue& c, std::ostream* os)
{
    *os << c.name;
}

class MembershipQueryValue : public HandlerTest,
                             public ::testing::WithParamInterface<MembershipValue>
{};

TEST_P(MembershipQueryValue, KeepsItsFormInEveryPlace)
{
    ApplicationName name(QStringLiteral("sx"));
    const QString value = GetParam().value;
    // The same value goes into all three arguments, so an escape left out for one of them would
    // show in the comparison.
    call("buyPlimVip", {FakeHost::str(value), FakeHost::str(value), FakeHost::str(value)});
    ASSERT_EQ(accountService.purchases.size(), 1u);
    const QString carried = GetParam().carried;
    EXPECT_EQ(accountService.purchases.front().query,
              carried + QStringLiteral("&position=") + carried + QStringLiteral("&payconfig=") +
                  carried + QStringLiteral("&component=sx"));
}

INSTANTIATE_TEST_SUITE_P(Texts, MembershipQueryValue, ::testing::ValuesIn(kMembershipValues),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(HandlerTest, BuyPlimVipWithoutTheAccountServiceDoesNothing)
{
    application().accountServiceObject = nullptr;
    EXPECT_EQ(
        call("buyPlimVip", {FakeHost::str(QStringLiteral("a")), FakeHost::str(QStringLiteral("b")),
                            FakeHost::str(QStringLiteral("c"))})
            .status,
        HostJsCallHandled);
    EXPECT_TRUE(accountService.purchases.empty());
}

class Feedback : public HandlerTest
{
protected:
    // Clears the recorded addresses first, so that a test can call it more than once and get the
    // address of its own call.
    QUrl openedFeedbackPage(const QString& productName)
    {
        urls.opened.clear();
        call("feedback", {FakeHost::str(productName)});
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // QUrl, so the empty list is handled below.
        EXPECT_EQ(urls.opened.size(), 1u);
        return urls.opened.empty() ? QUrl() : urls.opened.back();
    }
};

TEST_F(Feedback, OpensTheFeedbackPageWithTheClientAndUser)
{
    ApplicationName name(QStringLiteral("sx"));
    accountService.logined = true;
    accountService.user.userId = QStringLiteral("u-42");
    const QUrl url = openedFeedbackPage(QStringLiteral("tessel"));
    EXPECT_EQ(url.toString(QUrl::RemoveQuery),
              tessel::defaultFeedbackPageBase() + QStringLiteral("/feedback/front"));
    EXPECT_EQ(queryItems(url), (Items{{"product_name", "tessel"},
                                      {"app_type", "client"},
                                      {"app_name", "sx"},
                                      {"app_version", handlerfakes::kSuiteVersion},
                                      {"app_dist", handlerfakes::kSuiteChannel},
                                      {"plimid", "u-42"}}));
}

// The user id is set but logined is not, so this shows that plimid follows the sign-in state and
// not the mere presence of an id.
TEST_F(Feedback, WithNobodySignedInTheLastItemIsAnEmptyPlimid)
{
    accountService.user.userId = QStringLiteral("u-42");
    const Items items = queryItems(openedFeedbackPage(QStringLiteral("p")));
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items.last(), (QPair<QString, QString>("plimid", "")));
    application().accountServiceObject = nullptr;
    EXPECT_EQ(queryItems(openedFeedbackPage(QStringLiteral("p"))).last().second, QString());
}

TEST_F(Feedback, APageTheUrlCheckRefusesIsNotOpened)
{
    {
        const fakehost::FakeUrlCheck refuseEverything{false};
        call("feedback", {FakeHost::str(QStringLiteral("p"))});
    }
    EXPECT_TRUE(urls.opened.empty());
}

// Hostile texts each reach their page as one query value and add no query item.
struct Hostile
{
    const char* name;
    QString value;
};

// The NUL case gives its length, 10, because a string built from the pointer alone would end at
// the NUL. In the surrogate case "lone" separates the two halves, so they cannot form a pair. The
// last case is 1048576 ampersands, or 3145728 characters once each is carried as "%26".
const Hostile kHostileValues[] = {
    {"empty", QString()},
    {"ampersand", QStringLiteral("a&payconfig=evil")},
    {"hash", QStringLiteral("x#frag")},
    {"percent", QStringLiteral("100%25 %")},
    {"spaces_and_plus", QStringLiteral("with spaces and + plus")},
    {"quotes", QStringLiteral("\"quotes\" 'single' <tag>")},
    {"delimiters", QStringLiteral("=;?/\\")},
    {"non_ascii", QString::fromUtf8("\xe4\xbc\x9a\xe5\x91\x98 \xf0\x9f\x98\x80")},
    {"embedded_nul", QString(QStringLiteral("nul\0inside").data(), 10)},
    {"lone_surrogates", QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDC00)},
    {"one_megabyte", QString(1 << 20, QLatin1Char('&'))},
};

class HostileQueryValue : public HandlerTest, public ::testing::WithParamInterface<Hostile>
{};

TEST_P(HostileQueryValue, StaysOneValueOfThePaymentPage)
{
    const QString value = GetParam().value;
    // Tries the text in each of the three arguments in turn while the other two hold "v", so a
    // value that spills over would disturb a known neighbour.
    for (int position = 0; position < 3; ++position) {
        std::vector<HostJsValue> arguments(3, FakeHost::str(QStringLiteral("v")));
        arguments[position] = FakeHost::str(value);
        call("buyVaroVip", std::move(arguments));
        const auto dialogs = payDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        Items expected{{"csource", "v"}, {"position", "v"}, {"payconfig", "v"}};
        // An empty text has a default only as payconfig, at position 2; as csource or position it
        // stays empty.
        expected[position].second =
            position == 2 && value.isEmpty() ? QStringLiteral("varo_super19") : throughUtf8(value);
        EXPECT_EQ(queryItems(dialogs.front()->url()), expected) << position;
        // The dialog of this round has to go before the next one, which expects to find exactly
        // one.
        closeWindows();
    }
}

TEST_P(HostileQueryValue, StaysOneValueOfTheFeedbackPage)
{
    call("feedback", {FakeHost::str(GetParam().value)});
    ASSERT_EQ(urls.opened.size(), 1u);
    const Items items = queryItems(urls.opened.front());
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items.front(),
              (QPair<QString, QString>("product_name", throughUtf8(GetParam().value))));
}

TEST_P(HostileQueryValue, StaysOneValueOfTheMembershipQuery)
{
    call("buyPlimVip", {FakeHost::str(QStringLiteral("src")), FakeHost::str(GetParam().value),
                        FakeHost::str(QStringLiteral("cfg"))});
    ASSERT_EQ(accountService.purchases.size(), 1u);
    const QString text = accountService.purchases.front().query;
    const Items items = QUrlQuery(text).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[3],
              (QPair<QString, QString>("component", QCoreApplication::applicationName())));
    // The value travels in the page's own UTF-16, so it is compared before any UTF-8 decoding.
    const QStringList parts = text.split(QLatin1Char('&'));
    ASSERT_EQ(parts.size(), 4);
    ASSERT_TRUE(parts[1].startsWith(QStringLiteral("position=")));
    EXPECT_EQ(withoutMembershipEscapes(parts[1].mid(9)), untilNul(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileQueryValue, ::testing::ValuesIn(kHostileValues),
                         [](const auto& param) { return std::string(param.param.name); });

struct BaseCase
{
    const char* stored;
    const char* used; // null: the default
};

void PrintTo(const BaseCase& c, std::ostream* os)
{
    *os << "'" << c.stored << "'";
}

class PageBaseSetting : public HandlerTest, public ::testing::WithParamInterface<BaseCase>
{};

TEST_P(PageBaseSetting, ReplacesTheDefaultOnlyWithABareWebAddress)
{
    {
        // The store is destroyed at the end of this block, which writes its changes out before the
        // base addresses are read.
        std::unique_ptr<QSettings> store = settings.registry().openPluginSettings();
        store->setValue(QStringLiteral("tesselServicePages/paymentPageBase"),
                        QString::fromUtf8(GetParam().stored));
        store->setValue(QStringLiteral("tesselServicePages/feedbackPageBase"),
                        QString::fromUtf8(GetParam().stored));
    }
    const char* used = GetParam().used;
    EXPECT_EQ(tessel::paymentPageBase(),
              used ? QString::fromUtf8(used) : tessel::defaultPaymentPageBase());
    EXPECT_EQ(tessel::feedbackPageBase(),
              used ? QString::fromUtf8(used) : tessel::defaultFeedbackPageBase());
}

// A usable base is an http or https address, with a port if need be. A closing slash is dropped,
// because the paths appended to a base start with their own. An address with a path, a query or a
// user name gives the default.
INSTANTIATE_TEST_SUITE_P(
    Values, PageBaseSetting,
    ::testing::Values(BaseCase{"https://pay.example.org", "https://pay.example.org"},
                      BaseCase{"http://localhost:8080/", "http://localhost:8080"},
                      BaseCase{"", nullptr}, BaseCase{"javascript:alert(1)", nullptr},
                      BaseCase{"file:///etc", nullptr}, BaseCase{"https://a.org/path", nullptr},
                      BaseCase{"https://a.org?x=1", nullptr},
                      BaseCase{"https://user@a.org", nullptr}, BaseCase{"not a url", nullptr}));

// writeRegInt keeps its values under the "tessel" group, while the bases live in the sibling group
// tesselServicePages. The first two calls try to climb there with a slash in the group or the key.
TEST_F(HandlerTest, PagesCannotChangeThePageBases)
{
    call("writeRegInt", {FakeHost::str(QStringLiteral("../tesselServicePages")),
                         FakeHost::str(QStringLiteral("paymentPageBase")), FakeHost::num(5)});
    call("writeRegInt", {FakeHost::str(QString()),
                         FakeHost::str(QStringLiteral("../tesselServicePages/paymentPageBase")),
                         FakeHost::num(5)});
    // ".." is a plain name, not a way up.
    call("writeRegInt", {FakeHost::str(QStringLiteral("..")),
                         FakeHost::str(QStringLiteral("paymentPageBase")), FakeHost::num(5)});
    EXPECT_EQ(tessel::paymentPageBase(), tessel::defaultPaymentPageBase());
    std::unique_ptr<QSettings> store = settings.registry().openPluginSettings();
    // The third call stored its value under tessel, so that group exists; a tesselServicePages
    // group next to it would mean that one of the calls got out.
    EXPECT_EQ(store->childGroups(), QStringList({QStringLiteral("tessel")}));
}

} // namespace
