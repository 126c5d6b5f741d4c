#pragma once

#include "platform/OleAuto.h"

#include <gtest/gtest.h>

// Fixture that fails a test which leaves BSTRs behind and always disarms the allocation fault
// hook.
class StringLeakCheck : public ::testing::Test
{
protected:
    void SetUp() override { m_startStrings = platform::liveStringCount(); }
    void TearDown() override
    {
        platform::failStringAllocationsAfter(-1);
        EXPECT_EQ(platform::liveStringCount(), m_startStrings) << "BSTRs leaked";
    }

private:
    long m_startStrings = 0;
};
