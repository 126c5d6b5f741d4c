// What calculateFormula refuses or bounds before ixion sees it: references outside the sheets,
// texts ixion's lexer reads past, evaluations beyond the cells and time budget; and the serial
// date of NOW().

#include "SheetEngineTest.h"
#include "SxEvaluationBudget.h"

#include "functions/FormulaFunctions.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Sends formulas at the limits of the sheet, of the lexer and of the evaluation budget both
// straight to calculateFormula and into a cell, and compares what comes back. calculate() parses
// the JSON answer into an Outcome, and cellValue() stores the formula in A5 and reads that cell
// through calculate(), so both routes end in the same kind of text. The parameterized suites
// differ in whether the cell takes the formula and in the text expected. The time limit test
// changes the workbook's budget and has to restore it before an evaluation can succeed again.
struct Outcome
{
    // False as well when calculateResult is missing or not a boolean, because toBool() falls back
    // to false.
    bool ok;
    // A failed calculation gives "#VALUE", while an error value held by a cell reads "#VALUE!".
    // The exclamation mark is the only difference, and the tests below depend on it.
    QString text;
};

class FormulaLimitsTest : public SheetEngineTest
{
protected:
    static Outcome calculate(const QString& formula)
    {
        // Text that is not JSON parses to an empty object, which gives ok = false and an empty
        // text. A test for a refusal therefore has to compare the text too.
        const QJsonObject object =
            QJsonDocument::fromJson(tessel::calculateFormula(formula).toUtf8()).object();
        return {object.value(QStringLiteral("calculateResult")).toBool(),
                object.value(QStringLiteral("calculateValue")).toString()};
    }

    // What a cell holding the formula shows, read from a cell that does not refer to it.
    QString cellValue(const QString& formula)
    {
        // Row 4, column 0 is A5, which the fixture leaves empty. "(refused)" is no text the tests
        // expect, so a formula the cell rejects cannot pass for one that was stored and gave an
        // error.
        if (!workbook.setFormula(0, 4, 0, formula))
            return QStringLiteral("(refused)");
        return calculate(QStringLiteral("=A5")).text;
    }
};

struct RefusedCase
{
    // Becomes the last part of the test's name, so it must be unique within its suite and hold
    // only letters, digits and underscores.
    const char* name;
    // Read up to its terminating NUL, since fromUtf16 gets no length.
    const char16_t* formula;
};

class RefusedCases : public FormulaLimitsTest, public ::testing::WithParamInterface<RefusedCase>
{};

// Each of these aborted sx, read past the formula text or took gigabytes before the fix.
TEST_P(RefusedCases, FailWithoutEvaluating)
{
    const QString formula = QString::fromUtf16(GetParam().formula);
    const Outcome outcome = calculate(formula);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
    EXPECT_FALSE(workbook.setFormula(0, 4, 0, formula)) << "a cell refuses it alike";
}

std::string refusedName(const ::testing::TestParamInfo<RefusedCase>& testInfo)
{
    return testInfo.param.name;
}

// Rows are written from 1, so 1048576 is the last one and 1048577 is one too many. 2147483648 is
// one more than a signed 32-bit integer holds. The mixed forms join a cell or a column with
// something of another kind, such as S1 with column Z. Some texts have no leading equals sign and
// must be refused all the same.
INSTANTIATE_TEST_SUITE_P(OutsideTheSheets, RefusedCases,
                         ::testing::Values(RefusedCase{"RowsPast32Bits", u"+1:2147483648"},
                                           RefusedCase{"NegativeRowsPast32Bits", u"-1:11111111111"},
                                           RefusedCase{"SumOfRowsPast32Bits", u"SUM(1:2147483648)"},
                                           RefusedCase{"RowsPastTheSheet", u"=SUM(1:1048577)"},
                                           RefusedCase{"RowWithoutColumn", u"=$8"},
                                           RefusedCase{"CellToColumn", u"=S1:Z"},
                                           RefusedCase{"ColumnToRow", u"=D:2"},
                                           RefusedCase{"SumOfColumnToRow", u"=SUM(D:2)"}),
                         refusedName);

// In each text a dollar sign lacks the column or row it should fix. Dollars inside a quoted string
// are another matter, see DollarInAString below.
INSTANTIATE_TEST_SUITE_P(DollarWithoutReference, RefusedCases,
                         ::testing::Values(RefusedCase{"AtTheEnd", u"=1+$"},
                                           RefusedCase{"AfterANumber", u"=A1+1$"},
                                           RefusedCase{"Alone", u"=$"},
                                           RefusedCase{"BeforeAParenthesis", u"=SUM($)"},
                                           RefusedCase{"BeforeASpace", u"=$ +1"},
                                           RefusedCase{"BeforeAString", u"=1+$\"a\""},
                                           RefusedCase{"BeforeAComma", u"=SUM(1,$,2)"},
                                           RefusedCase{"AfterASheetName", u"='Sheet1'!$"}),
                         refusedName);

class OverTheCellBudgetCases : public FormulaLimitsTest,
                               public ::testing::WithParamInterface<RefusedCase>
{};

// A page got these after 30-90 s and gigabytes, or sx died of bad_alloc. A cell takes such a
// formula and shows #VALUE!.
TEST_P(OverTheCellBudgetCases, FailAndShowAValueErrorInACell)
{
    const QString formula = QString::fromUtf16(GetParam().formula);
    const Outcome outcome = calculate(formula);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
    // Unlike in RefusedCases, setFormula takes the formula here. Its calculation fails, the cell
    // keeps the error, and reading A5 yields that error value.
    EXPECT_EQ(cellValue(formula), QStringLiteral("#VALUE!"));
}

// The budget covers one whole column, 1,048,576 cells. B:B plus A1 needs 1,048,577 and fails.
// Naming B:B twice needs 2,097,152, because cells are counted for each reference and not once for
// each distinct cell.
INSTANTIATE_TEST_SUITE_P(Cells, OverTheCellBudgetCases,
                         ::testing::Values(RefusedCase{"WholeSheetByColumns", u"=SUM(A:XFD)"},
                                           RefusedCase{"WholeSheetByRows", u"=SUM(1:1048576)"},
                                           RefusedCase{"TwoWholeColumns", u"=SUM(A:B)"},
                                           RefusedCase{"OneColumnAndOneCellMore", u"=SUM(B:B)+A1"},
                                           RefusedCase{"ManyTimesTheSameColumn", u"=SUM(B:B,B:B)"}),
                         refusedName);

struct AcceptedCase
{
    const char* name;
    const char16_t* formula;
    // The expected calculateValue, in which a string result keeps its surrounding quotes.
    const char16_t* text;
};

class AcceptedCases : public FormulaLimitsTest, public ::testing::WithParamInterface<AcceptedCase>
{};

TEST_P(AcceptedCases, AreCalculated)
{
    const Outcome outcome = calculate(QString::fromUtf16(GetParam().formula));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, QString::fromUtf16(GetParam().text));
}

// With 1 in A1, the three absolute forms add up to 3. XFD1048576 is empty and counts as 0, so
// adding 1 gives 1. SUM(B:B) reads exactly as many cells as the budget allows and finds only the 2
// in B1.
INSTANTIATE_TEST_SUITE_P(
    Edges, AcceptedCases,
    ::testing::Values(AcceptedCase{"AbsoluteReferences", u"=$A$1+A$1+$A1", u"3"},
                      AcceptedCase{"DollarInAString", u"=\"$\"&\"1$\"", u"\"$1$\""},
                      AcceptedCase{"LastCell", u"=XFD1048576+1", u"1"},
                      AcceptedCase{"LastRow", u"=SUM(1048576:1048576)", u"0"},
                      AcceptedCase{"WholeColumnAtTheBudget", u"=SUM(B:B)", u"2"}),
    [](const ::testing::TestParamInfo<AcceptedCase>& testInfo) {
        return std::string(testInfo.param.name);
    });

TEST_F(FormulaLimitsTest, EvaluationOutOfTimeFails)
{
    workbook.budget().setTimeLimit(std::chrono::milliseconds(0));
    const Outcome outcome = calculate(QStringLiteral("=1+1"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
    // The cell takes the formula, or the text would be "(refused)". The missing exclamation mark
    // shows that the reading evaluation itself ran out of time.
    EXPECT_EQ(cellValue(QStringLiteral("=A1+1")), QStringLiteral("#VALUE"))
        << "and so does reading the cell";
    // Restored before the next reads, which would otherwise fail on their own account and hide
    // what A5 holds.
    workbook.budget().setTimeLimit(SxEvaluationBudget::kDefaultTimeLimit);
    // A new limit does not recalculate A5, so the error from the earlier calculation is still
    // there.
    EXPECT_EQ(calculate(QStringLiteral("=A5")).text, QStringLiteral("#VALUE!"))
        << "the cell was calculated out of time";
    EXPECT_EQ(calculate(QStringLiteral("=1+1")).text, QStringLiteral("2"));
}

// Local date and time as days since 1899-12-30, the spreadsheet serial date (in microseconds:
// QDateTime's milliseconds would lag behind ixion's clock).
double serialNow()
{
    const double utcSeconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // 25569 is the number of days from 1899-12-30 to 1970-01-01. At noon UTC on that later day,
    // one hour east of UTC, this gives 25569 + (43200 + 3600) / 86400, about 25569.5417.
    return 25569.0 + (utcSeconds + QDateTime::currentDateTime().offsetFromUtc()) / 86400.0;
}

TEST_F(FormulaLimitsTest, NowIsTheSpreadsheetSerialDate)
{
    // Fifteen significant digits: 1e-10 of a day.
    constexpr double kTextPrecision = 1e-9;
    // Both evaluations run between the two clock readings, so the tolerance has to cover only the
    // rounding of the text and not the time that passes.
    const double before = serialNow();
    const Outcome direct = calculate(QStringLiteral("=NOW()"));
    const QString inCell = cellValue(QStringLiteral("=NOW()*1"));
    const double after = serialNow();
    ASSERT_TRUE(direct.ok);
    for (const QString& text : {direct.text, inCell}) {
        bool isNumber = false;
        // "(refused)" or an error text does not parse as a number, so the check below also covers
        // the cell, whose success is not asserted separately.
        const double value = text.toDouble(&isNumber);
        ASSERT_TRUE(isNumber) << text.toStdString();
        EXPECT_GE(value, before - kTextPrecision) << text.toStdString();
        EXPECT_LE(value, after + kTextPrecision) << text.toStdString();
    }
}

} // namespace
