/*
 * Implements the recording fakes and the fixture shared by the handler tests. The fakes note what
 * they are asked and answer from public fields that a test sets beforehand. The fixture links the
 * account fakes to a fresh host, sends page calls through it, and on TearDown checks that no
 * window or page function has survived. Product information is different: it is installed once for
 * the whole test run, through a global test environment.
 */
#include "HandlerFakes.h"

#include "FakeProductInfo.h"

#include "handlers/KJSApiDataCollectHandler.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QWidget>

namespace handlerfakes {

namespace {
// Schemes the tests hand to the desktop services; anything else is refused before.
const char* const kRecordedSchemes[] = {"http",   "https", "file", "javascript", "data", "ftp",
                                        "mailto", "HTTP",  ""};
// The client information is gathered once per process, from these answers.
class SuiteProductInfo : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_info = std::make_unique<fakehost::FakeProductInfo>();
        m_info->version = QString::fromLatin1(kSuiteVersion);
        m_info->details.insert(HostProductInfo::ChannelDetail, QString::fromLatin1(kSuiteChannel));
        m_info->details.insert(HostProductInfo::DeviceKeyDetail, QString::fromLatin1(kDeviceKey));
    }
    void TearDown() override { m_info.reset(); }

private:
    std::unique_ptr<fakehost::FakeProductInfo> m_info;
};

// This registers the environment during static initialization, before the tests start. The test
// framework takes ownership, so the object must not be deleted here.
const auto* const suiteProductInfo = ::testing::AddGlobalTestEnvironment(new SuiteProductInfo);
} // namespace

// A const array would normally be private to its source file; the extern declarations in the
// header are what make these three visible to the tests.
const char kSuiteVersion[] = "12.1.0.1";
const char kSuiteChannel[] = "00001.0001";
const char kDeviceKey[] = "dk-7";

FakePrivileges::FakePrivileges(const QStringList& ids)
{
    for (const QString& id : ids)
        current.privileges.insert(id, Privilege());
}

HostPrivileges::Snapshot FakePrivileges::snapshot() const
{
    // The counter is mutable because asking is const, and tests use it to show that the privileges
    // were not read.
    ++snapshots;
    return current;
}

HostAccount* FakeAccountSdk::account(const QString& name)
{
    // The name is recorded before it is judged, so lookups that yield null count as well. Only the
    // empty name gives an account, and that too is null until a test sets current.
    askedNames.append(name);
    return name.isEmpty() ? current : nullptr;
}

bool FakeAccountSdk::login(const QVariantMap& request)
{
    logins.push_back(request);
    return true;
}

void FakeAccountService::userInfo(HostUserInfo* info) const
{
    // When nobody is logged in, the caller's record keeps whatever it held before.
    if (logined)
        *info = user;
}

void FakeAccountService::buyMembership(const QString& query, bool flag, int number)
{
    purchases.push_back({query, flag, number});
}

QVariant FakeAppCenterDelegate::call(const QString& name, const QVariantMap& parameters)
{
    calls.push_back({name, parameters});
    return answer;
}

UrlRecorder::UrlRecorder()
{
    // Handlers are registered for the whole process and call the slot by its name "open", so
    // renaming the slot would break this without a compile error.
    for (const char* scheme : kRecordedSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlRecorder::~UrlRecorder()
{
    for (const char* scheme : kRecordedSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlRecorder::open(const QUrl& url)
{
    opened.push_back(url);
}

QJsonObject parseObject(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Both checks are needed: the text [1] parses without error but is no object. After a failure
    // the test goes on with an empty object.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    EXPECT_TRUE(document.isObject()) << text.toStdString();
    return document.object();
}

QStringList keysOf(const QJsonObject& object)
{
    // Qt returns the keys sorted, so expected lists must be in sorted order too, whatever the
    // order in the text.
    return object.keys();
}

HandlerTest::HandlerTest()
    : m_host(std::make_unique<fakehost::FakeHost>())
{
    application().accountSdkObject = &accountSdk;
    application().accountServiceObject = &accountService;
}

HandlerTest::~HandlerTest() = default;

void HandlerTest::TearDown()
{
    // The app name is kept in a process-wide handler and would otherwise leak into the next test's
    // events.
    tessel::KJSApiDataCollectHandler::instance()->setAppName(QString());
    closeWindows();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window is left behind";
    m_host.reset();
    // Page functions are counted only after the host is gone, since until then the host may still
    // hold some. Nothing may use host() or application() after the reset.
    EXPECT_EQ(fakehost::FakeJsFunction::liveCount(), 0) << "a page function is still referenced";
}

fakehost::CallResult HandlerTest::call(const char* name, std::vector<HostJsValue> arguments)
{
    return m_host->page().call(QString::fromLatin1(name), std::move(arguments));
}

void HandlerTest::closeWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        window->close();
    // Windows that delete themselves on closing do so through a deferred event. No event loop is
    // running here, so those events are delivered by hand; otherwise the windows would still be
    // listed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace handlerfakes
