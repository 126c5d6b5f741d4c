#pragma once

#include "SxIxionFormulaEngine.h"
#include "SxWorkbookModel.h"

#include "host/base/HostFormulaEngine.h"
#include "host/base/HostServiceScope.h"

#include <gtest/gtest.h>

// A fixture with sx's engine installed over one sheet: 1 and 2 in A1:B1, the current cell J10
// (outside everything the tests refer to); nothing of the engine is left alive at the end.
class SheetEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(workbook.addSheet(QStringLiteral("Sheet1")), 0);
        ASSERT_TRUE(workbook.setNumber(0, 0, 0, 1));
        ASSERT_TRUE(workbook.setNumber(0, 0, 1, 2));
        ASSERT_TRUE(workbook.setCurrentCell(9, 9));
        engine.setWorkbook(&workbook);
    }

    void TearDown() override { EXPECT_EQ(engine.liveTokenCount(), 0u); }

    SxWorkbookModel workbook;
    SxIxionFormulaEngine engine;
    HostServiceScope<HostFormulaEngine> engineScope{&engine};
};
