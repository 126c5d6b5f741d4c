/*
 * Checks how the client record takes its texts from the host's product information. Version and
 * channel are read when the record is created and stay fixed, while the device key is asked for on
 * demand until a non-empty one arrives. A fake host supplies the answers, counts the queries and
 * tracks unreleased objects, so the tests can verify caching and release as well as the texts.
 */
#include "FakeProductInfo.h"

#include "core/KClientInfo.h"

#include <gtest/gtest.h>

using fakehost::FakeProductInfo;

namespace {

struct ClientCase
{
    const char* what;
    int entryStatus;
    const char* version; // null: the host answers no text
    // Follows the same null rule as version.
    const char* channel;
    const char* expectedVersion;
    const char* expectedChannel;
};

void PrintTo(const ClientCase& c, std::ostream* os)
{
    *os << c.what;
}

class ClientInfoCreation : public ::testing::TestWithParam<ClientCase>
{};

// Keeps null distinct from empty: a null pointer becomes a null QString, which the fake takes as
// no answer.
QString hostText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

TEST_P(ClientInfoCreation, CopiesWhatTheHostReportsAndReleasesItsObjects)
{
    const ClientCase& c = GetParam();
    FakeProductInfo host;
    host.entryStatus = c.entryStatus;
    host.version = hostText(c.version);
    // The fake has to be fully set up before the record is constructed below, since that is when
    // the texts are read.
    host.details.insert(HostProductInfo::ChannelDetail, hostText(c.channel));
    const tessel::KClientInfo info;
    EXPECT_EQ(info.version(), QString::fromUtf8(c.expectedVersion)) << c.what;
    EXPECT_EQ(info.channel(), QString::fromUtf8(c.expectedChannel)) << c.what;
    // The record is still alive here, so a count of 0 shows that the information object was
    // released during creation and not by the record's destructor.
    EXPECT_EQ(host.liveInformation, 0) << c.what;
}

// In the failing-entry case the host has a version to offer, yet it comes out empty while the
// channel still arrives: the two reads do not depend on each other. The non-ASCII texts are UTF-8
// bytes and must survive the trip unchanged.
INSTANTIATE_TEST_SUITE_P(Answers, ClientInfoCreation,
                         ::testing::Values(ClientCase{"all answered", 0, "12.1.0.17", "00100.0001",
                                                      "12.1.0.17", "00100.0001"},
                                           ClientCase{"the entry fails", 1, "12.1.0.17", "ch", "",
                                                      "ch"},
                                           ClientCase{"no texts", 0, nullptr, nullptr, "", ""},
                                           ClientCase{"non-ASCII", 0, "v\xc3\xa9", "\xe6\xb8\xa0",
                                                      "v\xc3\xa9", "\xe6\xb8\xa0"}));

// No fake is created in this test. A null QString equals an empty one, so either form passes.
TEST(ClientInfo, WithoutProductInformationEveryTextIsEmpty)
{
    tessel::KClientInfo info;
    EXPECT_EQ(info.version(), QString());
    EXPECT_EQ(info.channel(), QString());
    EXPECT_EQ(info.deviceKey(), QString());
}

TEST(ClientInfo, VersionAndChannelAreFixedAtCreation)
{
    FakeProductInfo host;
    host.version = QStringLiteral("1");
    host.details.insert(HostProductInfo::ChannelDetail, QStringLiteral("a"));
    const tessel::KClientInfo info;
    host.version = QStringLiteral("2");
    host.details.insert(HostProductInfo::ChannelDetail, QStringLiteral("b"));
    EXPECT_EQ(info.version(), QStringLiteral("1"));
    EXPECT_EQ(info.channel(), QStringLiteral("a"));
    // One query in total shows that the getter answers from the stored text and does not ask
    // again.
    EXPECT_EQ(host.detailQueries.value(HostProductInfo::ChannelDetail), 1);
}

// The two empty answers cost a query each, making 2. The third call receives dk-1 and raises the
// count to 3; the fourth returns the kept key, so dk-2 is not seen and the count stays at 3.
TEST(ClientInfo, TheDeviceKeyIsAskedForUntilTheHostGivesOne)
{
    FakeProductInfo host;
    tessel::KClientInfo info;
    EXPECT_EQ(info.deviceKey(), QString());
    EXPECT_EQ(info.deviceKey(), QString());
    EXPECT_EQ(host.detailQueries.value(HostProductInfo::DeviceKeyDetail), 2);
    host.details.insert(HostProductInfo::DeviceKeyDetail, QStringLiteral("dk-1"));
    EXPECT_EQ(info.deviceKey(), QStringLiteral("dk-1"));
    host.details.insert(HostProductInfo::DeviceKeyDetail, QStringLiteral("dk-2"));
    EXPECT_EQ(info.deviceKey(), QStringLiteral("dk-1"));
    EXPECT_EQ(host.detailQueries.value(HostProductInfo::DeviceKeyDetail), 3);
}

TEST(ClientInfo, TheProcessRecordIsOne)
{
    EXPECT_EQ(tessel::KClientInfo::instance(), tessel::KClientInfo::instance());
}

} // namespace
