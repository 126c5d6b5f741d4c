// The workbook model that the reference host keeps its cells in.

#include "SxIxionFormulaEngine.h"
#include "SxWorkbookModel.h"

#include "functions/FormulaFunctions.h"
#include "host/base/HostServiceScope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The value of a cell as a page would read it through the engine, from a cell far away (a
// reference to the current cell would be circular).
QString valueOf(SxWorkbookModel& workbook, const QString& reference)
{
    workbook.setCurrentCell(SxWorkbookModel::kRowCount - 1, SxWorkbookModel::kColumnCount - 1);
    SxIxionFormulaEngine engine;
    engine.setWorkbook(&workbook);
    const HostServiceScope<HostFormulaEngine> engineScope{&engine};
    const QString json = tessel::calculateFormula(QLatin1Char('=') + reference);
    return QJsonDocument::fromJson(json.toUtf8())
        .object()
        .value(QStringLiteral("calculateValue"))
        .toString();
}

class WorkbookModelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(workbook.addSheet(QStringLiteral("S")), 0); }
    SxWorkbookModel workbook;
};

TEST_F(WorkbookModelTest, SheetsHaveUniqueNames)
{
    EXPECT_EQ(workbook.addSheet(QStringLiteral("s")), -1);
    EXPECT_EQ(workbook.addSheet(QString()), -1);
    EXPECT_EQ(workbook.addSheet(QStringLiteral("T")), 1);
    EXPECT_EQ(workbook.sheetCount(), 2);
    EXPECT_EQ(workbook.sheetName(1), QStringLiteral("T"));
    EXPECT_EQ(workbook.currentSheet(), 0);
}

TEST_F(WorkbookModelTest, RefusesCellsOutsideTheWorkbookAndNonFiniteNumbers)
{
    EXPECT_FALSE(workbook.setNumber(1, 0, 0, 1));
    EXPECT_FALSE(workbook.setNumber(0, SxWorkbookModel::kRowCount, 0, 1));
    EXPECT_FALSE(workbook.setString(0, 0, -1, QStringLiteral("x")));
    EXPECT_FALSE(workbook.setNumber(0, 0, 0, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(workbook.setCurrentCell(0, SxWorkbookModel::kColumnCount));
    EXPECT_FALSE(workbook.setCurrentSheet(1));
    EXPECT_FALSE(workbook.holdsContent(0, 0, 0));
}

TEST_F(WorkbookModelTest, RefusedFormulaLeavesTheCellAsItWas)
{
    ASSERT_TRUE(workbook.setNumber(0, 0, 0, 7));
    SxFormulaCompiler::Status status = SxFormulaCompiler::Compiled;
    EXPECT_FALSE(workbook.setFormula(0, 0, 0, QStringLiteral("=SQRT(4)"), &status));
    EXPECT_EQ(status, SxFormulaCompiler::UnsupportedFunction);
    EXPECT_EQ(valueOf(workbook, QStringLiteral("A1")), QStringLiteral("7"));
}

TEST_F(WorkbookModelTest, FormulasFollowTheCellsTheyReferTo)
{
    ASSERT_TRUE(workbook.setNumber(0, 0, 0, 2));
    ASSERT_TRUE(workbook.setFormula(0, 0, 1, QStringLiteral("=A1*10")));
    ASSERT_TRUE(workbook.setFormula(0, 0, 2, QStringLiteral("=B1+1")));
    ASSERT_TRUE(workbook.setNumber(0, 0, 0, 3));
    EXPECT_EQ(valueOf(workbook, QStringLiteral("C1")), QStringLiteral("31"));
    ASSERT_TRUE(workbook.setString(0, 0, 1, QStringLiteral("replaced")));
    ASSERT_TRUE(workbook.setNumber(0, 0, 0, 4));
    EXPECT_EQ(valueOf(workbook, QStringLiteral("B1")), QStringLiteral("\"replaced\""));
    ASSERT_TRUE(workbook.clearCell(0, 0, 1));
    EXPECT_FALSE(workbook.holdsContent(0, 0, 1));
}

// ixion throws for a wrong argument count; that cell gets an error and the cells calculated
// after it still get their results.
TEST_F(WorkbookModelTest, FormulaThatThrowsGetsAnErrorAndTheRestIsCalculated)
{
    ASSERT_TRUE(workbook.setNumber(0, 0, 0, 1));
    ASSERT_TRUE(workbook.setFormula(0, 1, 0, QStringLiteral("=IF(A1,2)")));
    ASSERT_TRUE(workbook.setFormula(0, 2, 0, QStringLiteral("=A1+1")));
    ASSERT_TRUE(workbook.setNumber(0, 0, 0, 5));
    EXPECT_EQ(valueOf(workbook, QStringLiteral("A2")), QStringLiteral("#ERR!"));
    EXPECT_EQ(valueOf(workbook, QStringLiteral("A3")), QStringLiteral("6"));
}

TEST_F(WorkbookModelTest, CircularFormulasGetReferenceErrors)
{
    ASSERT_TRUE(workbook.setFormula(0, 0, 0, QStringLiteral("=B1")));
    ASSERT_TRUE(workbook.setFormula(0, 0, 1, QStringLiteral("=A1")));
    EXPECT_EQ(valueOf(workbook, QStringLiteral("A1")), QStringLiteral("#REF!"));
}

} // namespace

namespace {

// A1 = A2+1, A2 = A3+1, ... and the last cell `last`: each entered cell would recalculate every
// cell above it, so entering them one by one is quadratic.
void enterChain(SxWorkbookModel& workbook, int length, const QString& last)
{
    for (int row = 0; row + 1 < length; ++row)
        ASSERT_TRUE(workbook.setFormula(0, row, 0, QStringLiteral("=A%1+1").arg(row + 2)));
    ASSERT_TRUE(workbook.setFormula(0, length - 1, 0, last));
}

TEST_F(WorkbookModelTest, ABatchCalculatesEachCellOnceAtItsEnd)
{
    constexpr int kLength = 2000;
    const std::size_t passes = workbook.calculationCount();
    const std::size_t interpretations = workbook.interpretationCount();
    {
        SxWorkbookModel::Batch batch(workbook);
        SxWorkbookModel::Batch nested(workbook);
        enterChain(workbook, kLength, QStringLiteral("=1"));
        EXPECT_EQ(workbook.interpretationCount(), interpretations) << "nothing before the end";
    }
    EXPECT_EQ(workbook.calculationCount() - passes, 1u);
    EXPECT_EQ(workbook.interpretationCount() - interpretations, std::size_t(kLength));
    EXPECT_EQ(valueOf(workbook, QStringLiteral("A1")), QString::number(kLength));
}

TEST_F(WorkbookModelTest, ACycleInABatchGetsReferenceErrorsInOnePass)
{
    constexpr int kLength = 1000;
    const std::size_t interpretations = workbook.interpretationCount();
    {
        SxWorkbookModel::Batch batch(workbook);
        enterChain(workbook, kLength, QStringLiteral("=A1+1"));
    }
    EXPECT_EQ(workbook.interpretationCount() - interpretations, std::size_t(kLength));
    for (const char* cell : {"A1", "A500", "A1000"})
        EXPECT_EQ(valueOf(workbook, QLatin1String(cell)), QStringLiteral("#REF!")) << cell;
}

TEST_F(WorkbookModelTest, OutsideABatchEachChangeCalculatesWhatDependsOnIt)
{
    ASSERT_TRUE(workbook.setNumber(0, 0, 0, 1));
    ASSERT_TRUE(workbook.setFormula(0, 0, 1, QStringLiteral("=A1+1")));
    const std::size_t interpretations = workbook.interpretationCount();
    ASSERT_TRUE(workbook.setNumber(0, 0, 0, 5));
    EXPECT_EQ(workbook.interpretationCount() - interpretations, 1u);
    EXPECT_EQ(valueOf(workbook, QStringLiteral("B1")), QStringLiteral("6"));
}

// Each of these threw out of ixion (std::invalid_argument, std::out_of_range) and ended sx.
TEST_F(WorkbookModelTest, FormulasIxionThrowsOnAreRefusedAndTheWorkbookGoesOn)
{
    ASSERT_TRUE(workbook.setNumber(0, 1, 0, 4));
    for (const char* formula : {"=$8", "=+1:2147483648", "=S1:Z"}) {
        SxFormulaCompiler::Status status = SxFormulaCompiler::Compiled;
        EXPECT_FALSE(workbook.setFormula(0, 0, 0, QLatin1String(formula), &status)) << formula;
        EXPECT_EQ(status, SxFormulaCompiler::OutsideTheSheets) << formula;
    }
    ASSERT_TRUE(workbook.setFormula(0, 0, 0, QStringLiteral("=A2*2")));
    EXPECT_EQ(valueOf(workbook, QStringLiteral("A1")), QStringLiteral("8"));
}

} // namespace

namespace {

// ixion sorts a chain of dependencies by recursion; on the 8 MB main stack a CSV chain of
// 200,000 cells ended sx with SIGSEGV. Here the workbook runs on a 256 KB stack, where a chain of
// a few thousand cells would do the same unless the sort has a stack of its own.
TEST(WorkbookModelStack, ALongChainIsSortedOffTheCallersStack)
{
    constexpr int kLength = 20000;
    QString a1;
    std::unique_ptr<QThread> caller(QThread::create([&] {
        SxWorkbookModel workbook;
        workbook.addSheet(QStringLiteral("S"));
        {
            SxWorkbookModel::Batch batch(workbook);
            enterChain(workbook, kLength, QStringLiteral("=1"));
        }
        a1 = valueOf(workbook, QStringLiteral("A1"));
    }));
    caller->setStackSize(256 * 1024);
    caller->start();
    caller->wait();
    EXPECT_EQ(a1, QString::number(kLength));
}

} // namespace

namespace {

TEST_F(WorkbookModelTest, ARefusedFormulaKeptInACellShowsItsErrorToWhatRefersToIt)
{
    ASSERT_TRUE(workbook.setRefusedFormula(0, 0, 0, QStringLiteral("=SQRT(4)"),
                                           SxFormulaCompiler::UnsupportedFunction));
    ASSERT_TRUE(workbook.setFormula(0, 0, 1, QStringLiteral("=A1")));
    EXPECT_TRUE(workbook.holdsContent(0, 0, 0));
    EXPECT_EQ(valueOf(workbook, QStringLiteral("A1")), QStringLiteral("#NAME?"));
    EXPECT_EQ(valueOf(workbook, QStringLiteral("B1")), QStringLiteral("#NAME?"))
        << "not #REF!, as for a cell in a cycle";
    EXPECT_FALSE(workbook.setRefusedFormula(0, -1, 0, QStringLiteral("=1+"),
                                            SxFormulaCompiler::SyntaxError));
}

} // namespace
