/*
 * Checks how createBrowsersGroup makes a reference-counted group and registers it with the
 * extension manager, and with the deprecated manager when the name is listed there. It then checks
 * that KOpenPlatformJSApiMgr registers a given group with both. FakeHost supplies both managers
 * and records their registrations for inspection. A group handed out through the out pointer
 * carries a reference that the test must release.
 */
#include "FakeHost.h"
#include "WithoutService.h"

#include "jsapi/ExtensionFactory.h"
#include "jsapi/KOpenPlatformJSApiMgr.h"

#include <gtest/gtest.h>

using fakehost::FakeHost;

namespace {

const QString kExtension = QStringLiteral("Extension");

// Release returns the count left after it, so this pair reads the count without changing it: 1
// becomes 2, then 1 is returned. The group must still be alive.
ULONG refCountOf(HostBrowsersGroup* group)
{
    group->AddRef();
    return group->Release();
}

} // namespace

TEST(BrowsersGroup, RegistersWithTheDeprecatedManagerOnlyForDeprecatedNames)
{
    struct Case
    {
        QStringList deprecatedNames;
        // The lower-case name expects 0 registrations, which fixes the comparison as
        // case-sensitive.
        std::size_t expectedDeprecatedRegistrations;
    } cases[] = {{{}, 0}, {{QStringLiteral("extension")}, 0}, {{QStringLiteral("Extension")}, 1}};
    for (const Case& c : cases) {
        FakeHost host;
        host.deprecatedExtensionMgr().deprecatedNames = c.deprecatedNames;
        HostBrowsersGroup* group = nullptr;
        tessel::createBrowsersGroup(kExtension, &group);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(host.extensionApiMgr().registrations.size(), 1u);
        const auto& registration = host.extensionApiMgr().registrations.front();
        EXPECT_EQ(registration.name, kExtension);
        EXPECT_EQ(registration.factory, &tessel::extensionFactory);
        EXPECT_EQ(registration.group, group);
        EXPECT_EQ(host.deprecatedExtensionMgr().registrations.size(),
                  c.expectedDeprecatedRegistrations);
        group->Release();
    }
}

TEST(BrowsersGroup, AnswersItsNameAndInterfaces)
{
    FakeHost host;
    HostBrowsersGroup* group = nullptr;
    tessel::createBrowsersGroup(kExtension, &group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->groupName(), kExtension);
    EXPECT_TRUE(group->groupTag().isEmpty());
    EXPECT_EQ(group->groupData(), nullptr);

    void* out = nullptr;
    EXPECT_EQ(group->QueryInterface(IID_HostBrowsersGroup, &out), S_OK);
    EXPECT_EQ(out, group);
    // The successful query added a reference, which is given back here.
    static_cast<HostBrowsersGroup*>(out)->Release();
    // Here out still holds the pointer from the first query, so the null check below proves that a
    // refused query clears it.
    EXPECT_EQ(group->QueryInterface(IID_HostJsExtensionObject, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    group->Release();
}

TEST(BrowsersGroup, WithoutOutPointerOnlyTheManagersHoldIt)
{
    FakeHost host;
    tessel::createBrowsersGroup(kExtension, nullptr);
    ASSERT_EQ(host.extensionApiMgr().registrations.size(), 1u);
    // The fake manager's own reference is the only one left.
    EXPECT_EQ(refCountOf(host.extensionApiMgr().registrations.front().group), 1u);
}

TEST(BrowsersGroup, WithoutRuntimeNoGroupIsMade)
{
    FakeHost host;
    const fakehost::WithoutService<HostRuntime> noRuntime;
    // A non-null start value shows that the function itself writes null. The pointer is never
    // dereferenced.
    HostBrowsersGroup* group = reinterpret_cast<HostBrowsersGroup*>(0x1);
    tessel::createBrowsersGroup(kExtension, &group);
    EXPECT_EQ(group, nullptr);
    EXPECT_TRUE(host.extensionApiMgr().registrations.empty());
}

TEST(OpenPlatformManager, RegistersEveryGroupWithBothManagers)
{
    FakeHost host;
    HostBrowsersGroup* group = nullptr;
    tessel::createBrowsersGroup(QStringLiteral("HostGroup"), &group);
    // Drops the fake manager's reference by hand before its record is cleared. The group lives on
    // through the reference held by this test, and both the list and the count start fresh.
    host.extensionApiMgr().registrations.front().group->Release();
    host.extensionApiMgr().registrations.clear();

    tessel::KOpenPlatformJSApiMgr* manager = tessel::KOpenPlatformJSApiMgr::Instance();
    EXPECT_EQ(manager, tessel::KOpenPlatformJSApiMgr::Instance());
    EXPECT_EQ(manager, tessel::KOpenPlatformJSApiMgr::s_instance);
    manager->getOpenPlatformJSApiExtension(nullptr);
    EXPECT_TRUE(host.extensionApiMgr().registrations.empty());

    manager->getOpenPlatformJSApiExtension(group);
    ASSERT_EQ(host.extensionApiMgr().registrations.size(), 1u);
    ASSERT_EQ(host.deprecatedExtensionMgr().registrations.size(), 1u);
    for (const auto* registrations :
         {&host.extensionApiMgr().registrations, &host.deprecatedExtensionMgr().registrations}) {
        // The group was created as "HostGroup", so finding "Extension" here shows that the manager
        // registers under its own fixed name, not the group's.
        EXPECT_EQ(registrations->front().name, kExtension);
        EXPECT_EQ(registrations->front().factory, &tessel::extensionFactory);
        EXPECT_EQ(registrations->front().group, group);
    }
    group->Release();
}
