#pragma once

// Recording stand-ins for the application's parts the handlers and functions use, and the
// fixture that installs them and the services around the fake host.

#include "FakeHost.h"
#include "FakeUsageEvents.h"
#include "TemporaryRegistry.h"
#include "WithoutService.h"

#include "host/base/HostAccount.h"
#include "host/base/HostAccountSdk.h"
#include "host/base/HostAccountService.h"
#include "host/base/HostAppCenterDelegate.h"
#include "host/base/HostPrivileges.h"
#include "host/base/HostUserInfo.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace handlerfakes {

class FakePrivileges final : public HostPrivileges
{
public:
    // Privileges by id; the records carry nothing the add-in reads.
    explicit FakePrivileges(const QStringList& ids = {});
    Snapshot snapshot() const override;
    Snapshot current;
    mutable int snapshots = 0;
};

class FakeAccount final : public HostAccount
{
public:
    bool isLogined() const override { return logined; }
    HostPrivileges* privileges() override { return privilegesObject; }
    bool logined = false;
    HostPrivileges* privilegesObject = nullptr;
};

class FakeAccountSdk final : public HostAccountSdk
{
public:
    HostAccount* account(const QString& name) override;
    bool login(const QVariantMap& request) override;
    FakeAccount* current = nullptr; // the account for the name ""
    QStringList askedNames;
    std::vector<QVariantMap> logins;
};

struct Purchase
{
    QString query;
    bool flag;
    int number;
};

class FakeAccountService final : public HostAccountService
{
public:
    bool isLogined() const override { return logined; }
    void userInfo(HostUserInfo* info) const override;
    void buyMembership(const QString& query, bool flag, int number) override;
    bool logined = false;
    HostUserInfo user;
    std::vector<Purchase> purchases;
};

struct DelegateCall
{
    QString name;
    QVariantMap parameters;
};

class FakeAppCenterDelegate final : public HostAppCenterDelegate
{
public:
    QVariant call(const QString& name, const QVariantMap& parameters) override;
    QVariant answer;
    std::vector<DelegateCall> calls;
};

// Takes every URL the desktop services are asked to open, for the schemes tests use, so no
// browser starts.
class UrlRecorder final : public QObject
{
    Q_OBJECT

public:
    UrlRecorder();
    ~UrlRecorder() override;
    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url);
};

// What the suite's product information answers for the whole test process.
extern const char kSuiteVersion[];
extern const char kSuiteChannel[];
extern const char kDeviceKey[];

// The JSON object of `text`; a failure when the text is not a well-formed JSON object.
QJsonObject parseObject(const QString& text);
QStringList keysOf(const QJsonObject& object);

// The fake host with every service of this suite installed; checks at the end that nothing is
// left behind.
class HandlerTest : public ::testing::Test
{
protected:
    HandlerTest();
    ~HandlerTest() override;
    void TearDown() override;

    fakehost::FakeHost& host() { return *m_host; }
    fakehost::FakeApplication& application() { return m_host->application(); }
    std::vector<fakehost::RecordedCallback>& callbacks() { return m_host->invoker().calls; }
    fakehost::CallResult call(const char* name, std::vector<HostJsValue> arguments = {});
    HostJsValue function() { return m_host->page().function(); }
    // Closes and deletes the add-in's top-level windows.
    static void closeWindows();

    fakehost::TemporaryRegistry settings;
    fakehost::FakeUsageEvents usageEvents;
    UrlRecorder urls;
    FakeAccountSdk accountSdk;
    FakeAccountService accountService;

private:
    std::unique_ptr<fakehost::FakeHost> m_host;
};

} // namespace handlerfakes
