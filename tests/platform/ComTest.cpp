/*
 * Checks that CoInitialize and CoUninitialize keep a nesting count for each thread, with S_OK for
 * the first call, S_FALSE for nested ones and a floor of zero.
 */
#include "platform/Com.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ComTest, InitialisationIsCountedPerThread)
{
    ASSERT_EQ(platform::comInitDepth(), 0);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(platform::comInitDepth(), 2);

    // Start values that the thread has to overwrite; they are read after join, so no lock is
    // needed.
    int otherDepth = -1;
    HRESULT otherResult = E_FAIL;
    std::thread other([&] {
        otherDepth = platform::comInitDepth();
        otherResult = CoInitialize(nullptr);
        CoUninitialize();
    });
    other.join();
    EXPECT_EQ(otherDepth, 0);
    EXPECT_EQ(otherResult, S_OK);

    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "still initialised once";
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(platform::comInitDepth(), 0);
    CoUninitialize();
    EXPECT_EQ(platform::comInitDepth(), 0) << "an unmatched uninitialise is ignored";
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

} // namespace
