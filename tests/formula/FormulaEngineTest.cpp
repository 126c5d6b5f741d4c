// calculateFormula on the libixion engine over a small workbook, as sx runs it.

#include "SxIxionFormulaEngine.h"
#include "SxWorkbookModel.h"
#include "WithoutService.h"

#include "functions/FormulaFunctions.h"
#include "host/base/HostServiceScope.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using tessel::kArrayTextLimit;

// Runs formulas through calculateFormula and the real engine, and compares the flag and text
// parsed from the JSON with expected values. The fixture fills two sheets, gives the workbook to
// the engine and registers the engine as the host's formula service; on the way out it checks that
// no result token is still alive. Most cases are rows of tables that share one test body, grouped
// by kind of result. The separate tests change the workbook, the current cell or the service
// first, or build formulas too long for a table.
struct Outcome
{
    bool ok;
    QString text;
};

Outcome outcomeOf(const QString& json)
{
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_TRUE(object.value(QStringLiteral("calculateResult")).isBool()) << json.toStdString();
    EXPECT_TRUE(object.value(QStringLiteral("calculateValue")).isString()) << json.toStdString();
    return {object.value(QStringLiteral("calculateResult")).toBool(),
            object.value(QStringLiteral("calculateValue")).toString()};
}

// Sheet1:
//   A1:B2  1 2 / 3 4        E1:F2  the 2 by 2 identity     H1  1
//   A3:C3  1 2 3            A4     5
//   A5:AD5 10 ... 39
//   A6:C6  "abc" (empty) "x y"
//   A7:C7  TRUE  =1/0  =A1+B1
//   A8     =MMULT(A1:B2,E1:F2) (an array formula in one cell shows its top-left element)
// Data: A1 42
class FormulaEngineTest : public ::testing::Test
{
protected:
    // Sheets, rows and columns count from zero, so row 4 is the sheet's fifth. A failed ASSERT
    // here ends SetUp, and googletest then skips the test body, so no formula runs on a
    // half-filled workbook.
    void SetUp() override
    {
        ASSERT_EQ(workbook.addSheet(QStringLiteral("Sheet1")), 0);
        ASSERT_EQ(workbook.addSheet(QStringLiteral("Data")), 1);
        setNumbers(0, 0, {1, 2});
        setNumbers(1, 0, {3, 4});
        setNumbers(0, 4, {1, 0});
        setNumbers(1, 4, {0, 1});
        setNumbers(0, 7, {1});
        setNumbers(2, 0, {1, 2, 3});
        setNumbers(3, 0, {5});
        // Thirty two-digit numbers, enough for their array text to run past the cut that the
        // ThirtyValuesAreCut cases expect.
        for (int column = 0; column < 30; ++column)
            ASSERT_TRUE(workbook.setNumber(0, 4, column, 10 + column));
        ASSERT_TRUE(workbook.setString(0, 5, 0, QStringLiteral("abc")));
        // Column 1 is left out on purpose: B6 is the empty cell between two strings that the range
        // cases rely on.
        ASSERT_TRUE(workbook.setString(0, 5, 2, QStringLiteral("x y")));
        ASSERT_TRUE(workbook.setBoolean(0, 6, 0, true));
        ASSERT_TRUE(workbook.setFormula(0, 6, 1, QStringLiteral("=1/0")));
        ASSERT_TRUE(workbook.setFormula(0, 6, 2, QStringLiteral("=A1+B1")));
        ASSERT_TRUE(workbook.setFormula(0, 7, 0, QStringLiteral("=MMULT(A1:B2,E1:F2)")));
        ASSERT_TRUE(workbook.setNumber(1, 0, 0, 42));
        // This is K21, a blank cell away from the filled ones. Tests that need the current cell to
        // matter move it themselves.
        ASSERT_TRUE(workbook.setCurrentCell(20, 10));
        engine.setWorkbook(&workbook);
    }

    void TearDown() override
    {
        // Checked after each test, including those whose formula is refused, so a token lost on a
        // failure path shows up as well.
        EXPECT_EQ(engine.liveTokenCount(), 0u) << "result tokens left behind";
    }

    // Writes one row of the first sheet from the given column rightwards. It returns void because
    // ASSERT_TRUE needs that; a failed write leaves only this helper, but still counts as fatal
    // for the test.
    void setNumbers(int row, int column, std::initializer_list<double> values)
    {
        for (double value : values)
            ASSERT_TRUE(workbook.setNumber(0, row, column++, value));
    }

    static Outcome calculate(const QString& formula)
    {
        return outcomeOf(tessel::calculateFormula(formula));
    }

    // The order of these three matters. Members are destroyed in reverse, so the service
    // registration ends before the engine goes, and the engine goes before the workbook it points
    // to.
    SxWorkbookModel workbook;
    SxIxionFormulaEngine engine;
    HostServiceScope<HostFormulaEngine> engineScope{&engine};
};

// Formula and text are NUL-terminated UTF-16, so a formula with a NUL inside cannot be written
// here; TextCase holds a QString for that.
struct FormulaCase
{
    const char* name;
    const char16_t* formula;
    bool ok;
    const char16_t* text;
};

class FormulaCases : public FormulaEngineTest, public ::testing::WithParamInterface<FormulaCase>
{};

TEST_P(FormulaCases, GiveTheResultText)
{
    const Outcome outcome = calculate(QString::fromUtf16(GetParam().formula));
    EXPECT_EQ(outcome.ok, GetParam().ok);
    EXPECT_EQ(outcome.text, QString::fromUtf16(GetParam().text));
}

std::string caseName(const ::testing::TestParamInfo<FormulaCase>& testInfo)
{
    return testInfo.param.name;
}

// Numbers show at most 15 significant digits: 1/3 ends after fifteen threes, and 0.1+0.2, which is
// slightly more than 0.3 as a double, becomes 0.3. 10^400 is beyond the range of a double and
// gives #NUM!, which still counts as a successful calculation. C7 holds =A1+B1, hence 3.
INSTANTIATE_TEST_SUITE_P(
    Values, FormulaCases,
    ::testing::Values(FormulaCase{"OnePlusOne", u"=1+1", true, u"2"},
                      FormulaCase{"WithoutEqualsSign", u"1+1", true, u"2"},
                      FormulaCase{"Sum", u"=SUM(A1:B2)", true, u"10"},
                      FormulaCase{"Fraction", u"=1/3", true, u"0.333333333333333"},
                      FormulaCase{"RoundingNoise", u"=0.1+0.2", true, u"0.3"},
                      FormulaCase{"Negative", u"=-2.5*2", true, u"-5"},
                      FormulaCase{"Large", u"=10^20", true, u"1E+20"},
                      FormulaCase{"Small", u"=1/100000", true, u"1E-05"},
                      FormulaCase{"OtherSheet", u"=Data!A1*2", true, u"84"},
                      FormulaCase{"FormulaCell", u"=C7", true, u"3"},
                      FormulaCase{"ArrayFormulaCellShowsTopLeft", u"=A8", true, u"1"},
                      FormulaCase{"Overflow", u"=10^400", true, u"#NUM!"}),
    caseName);

// String results keep their quotes, so an empty string is two quote characters and differs from an
// empty text. The emoji lies outside the basic plane and takes two UTF-16 units, which must come
// through as a pair.
INSTANTIATE_TEST_SUITE_P(Strings, FormulaCases,
                         ::testing::Values(FormulaCase{"Literal", u"=\"abc\"", true, u"\"abc\""},
                                           FormulaCase{"Cell", u"=A6", true, u"\"abc\""},
                                           FormulaCase{"Concatenation", u"=A6&\"-\"&C6", true,
                                                       u"\"abc-x y\""},
                                           FormulaCase{"Empty", u"=\"\"", true, u"\"\""},
                                           FormulaCase{"NonAscii", u"=\"\u00e9\U0001F600\"", true,
                                                       u"\"\u00e9\U0001F600\""}),
                         caseName);

// A worksheet error is a result, so the flag is true and the text ends in its own punctuation:
// #VALUE! here is a calculated error, while #VALUE without the exclamation mark is the text of a
// refused formula. An unknown name belongs here, but an unknown function is refused.
INSTANTIATE_TEST_SUITE_P(
    Errors, FormulaCases,
    ::testing::Values(FormulaCase{"TextTimesNumber", u"=\"a\"*2", true, u"#VALUE!"},
                      FormulaCase{"TextPlusNumber", u"=\"a\"+1", true, u"#VALUE!"},
                      FormulaCase{"DivisionByZero", u"=1/0", true, u"#DIV/0!"},
                      FormulaCase{"ErrorCell", u"=B7", true, u"#DIV/0!"},
                      FormulaCase{"UnknownName", u"=FOO", true, u"#NAME?"}),
    caseName);

// Commas part columns and semicolons part rows; multiplying by the identity gives A1:B2 back as
// {1,2;3,4}. A one by one array loses its braces and reads as the plain value. The cut text holds
// the brace and 17 of the 30 numbers, 1 + 17 * 3 = 52 characters, and ends on a comma without a
// closing brace.
INSTANTIATE_TEST_SUITE_P(
    Arrays, FormulaCases,
    ::testing::Values(FormulaCase{"TwoByTwo", u"=MMULT(A1:B2,E1:F2)", true, u"{1,2;3,4}"},
                      FormulaCase{"OneByThree", u"=MMULT(H1:H1,A3:C3)", true, u"{1,2,3}"},
                      FormulaCase{"OneByOne", u"=MMULT(H1:H1,A4:A4)", true, u"5"},
                      FormulaCase{"ThirtyValuesAreCut", u"=MMULT(H1:H1,A5:AD5)", true,
                                  u"{10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,"}),
    caseName);

// A bare range is written like an array. An empty cell adds nothing between its separators, so the
// four empty cells of J1:K2 give {,;,}. Errors and booleans inside a range keep their own text and
// do not fail the whole. B2:A1 is read from its top-left corner, and a single-cell range again
// gives the plain value.
INSTANTIATE_TEST_SUITE_P(
    Ranges, FormulaCases,
    ::testing::Values(FormulaCase{"Numbers", u"=A1:B2", true, u"{1,2;3,4}"},
                      FormulaCase{"InParentheses", u"=((A3:C3))", true, u"{1,2,3}"},
                      FormulaCase{"SingleCell", u"=A4:A4", true, u"5"},
                      FormulaCase{"StringsAndEmptyCells", u"=A6:C6", true, u"{\"abc\",,\"x y\"}"},
                      FormulaCase{"Mixed", u"=A6:C7", true, u"{\"abc\",,\"x y\";TRUE,#DIV/0!,3}"},
                      FormulaCase{"OnlyEmptyCells", u"=J1:K2", true, u"{,;,}"},
                      FormulaCase{"Reversed", u"=B2:A1", true, u"{1,2;3,4}"},
                      FormulaCase{"OtherSheet", u"=Data!A1:B1", true, u"{42,}"},
                      FormulaCase{"ThirtyValuesAreCut", u"=A5:AD5", true,
                                  u"{10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,"}),
    caseName);

// Refusal means a false flag and the text #VALUE, with no result at all. Not every formula here is
// malformed: --1 and ={1,2;3,4} are valid in Excel, but this engine does not accept them. A name
// that belongs to a function, such as PI without parentheses, is refused, whereas the unknown name
// FOO calculates to #NAME?.
INSTANTIATE_TEST_SUITE_P(
    Refused, FormulaCases,
    ::testing::Values(FormulaCase{"DanglingOperator", u"=1+", false, u"#VALUE"},
                      FormulaCase{"UnclosedParenthesis", u"=(1", false, u"#VALUE"},
                      FormulaCase{"StrayParenthesis", u"=1)", false, u"#VALUE"},
                      FormulaCase{"TwoOperands", u"=1 2", false, u"#VALUE"},
                      FormulaCase{"EmptyArgument", u"=SUM(1,)", false, u"#VALUE"},
                      FormulaCase{"UnterminatedString", u"=\"abc", false, u"#VALUE"},
                      FormulaCase{"DoubleSign", u"=--1", false, u"#VALUE"},
                      FormulaCase{"FunctionWithoutCall", u"=PI", false, u"#VALUE"},
                      FormulaCase{"OnlyEqualsSign", u"=", false, u"#VALUE"},
                      FormulaCase{"Empty", u"", false, u"#VALUE"},
                      FormulaCase{"UnknownSheet", u"=Nope!A1", false, u"#VALUE"},
                      FormulaCase{"UnknownFunction", u"=FOOBAR(1)", false, u"#VALUE"},
                      FormulaCase{"UnimplementedFunction", u"=TRANSPOSE(A1:B2)", false, u"#VALUE"},
                      FormulaCase{"ArrayConstant", u"={1,2;3,4}", false, u"#VALUE"},
                      FormulaCase{"SleepingFunction", u"=WAIT()", false, u"#VALUE"},
                      FormulaCase{"WrongArgumentCount", u"=IF(1,2)", false, u"#VALUE"}),
    caseName);

QString repeated(const QString& part, int count)
{
    return part.repeated(count);
}

// Empty cells add only their separators, so a whole column or sheet reaches the cut after a few
// dozen cells instead of being read in full.
TEST_F(FormulaEngineTest, WholeColumnIsCut)
{
    // The eight filled cells A1 to A8 take 25 characters with the brace. Each blank row below adds
    // one semicolon until the limit is reached.
    const QString used = QStringLiteral("{1;3;1;5;10;\"abc\";TRUE;1;");
    EXPECT_EQ(calculate(QStringLiteral("=A:A")).text,
              used + QString(kArrayTextLimit - used.size(), QLatin1Char(';')));
}

TEST_F(FormulaEngineTest, WholeSheetIsCut)
{
    // Reading goes row by row, and the cut falls within row 1: A1, B1, E1, F1 and H1 have values,
    // and the gaps are bare commas. No semicolon appears because the second row is never reached.
    // The range spans 16384 columns by 1048576 rows.
    const QString used = QStringLiteral("{1,2,,,1,0,,1,");
    const Outcome outcome = calculate(QStringLiteral("=A1:XFD1048576"));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, used + QString(kArrayTextLimit - used.size(), QLatin1Char(',')));
}

TEST_F(FormulaEngineTest, FormulaAtTheLengthLimitIsCalculated)
{
    // Two characters plus 4095 * 2 make exactly 8192, the longest formula accepted. The sum is 1 +
    // 4095 = 4096, which shows that no term was dropped.
    const QString formula = QStringLiteral("=1") + repeated(QStringLiteral("+1"), 4095);
    ASSERT_EQ(formula.size(), 8192);
    const Outcome outcome = calculate(formula);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("4096"));
}

TEST_F(FormulaEngineTest, FormulaOfOneMegabyteIsRefused)
{
    // Well-formed and 2 + 524288 * 2 = 1048578 characters long, so its length is the reason it is
    // refused.
    const QString formula = QStringLiteral("=1") + repeated(QStringLiteral("+1"), 512 * 1024);
    const Outcome outcome = calculate(formula);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
}

TEST_F(FormulaEngineTest, StringOfOneMegabyteIsRefused)
{
    // The same limit for a formula that is one huge token rather than many small ones, so counting
    // tokens or operators would not be enough.
    const Outcome outcome =
        calculate(QStringLiteral("=\"") + QString(1024 * 1024, QLatin1Char('a')) + '"');
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
}

// ixion's interpreter recurses once per nesting level and overflows the stack long before the
// length limit; such formulas are refused instead of crashing the host.
TEST_F(FormulaEngineTest, NestingIsLimited)
{
    const auto nested = [](int depth) {
        return QStringLiteral("=") + repeated(QStringLiteral("("), depth) + QStringLiteral("1") +
               repeated(QStringLiteral(")"), depth);
    };
    EXPECT_TRUE(calculate(nested(64)).ok);
    EXPECT_FALSE(calculate(nested(65)).ok);
    // 4000 levels take 8002 characters, below the 8192 limit, so depth and not length must be what
    // refuses this one.
    EXPECT_FALSE(calculate(nested(4000)).ok);
    // Parentheses of function calls count towards the depth just as plain ones do: 65 nested SUM
    // calls are one level too many.
    const QString sums = QStringLiteral("=") + repeated(QStringLiteral("SUM("), 65) +
                         QStringLiteral("1") + repeated(QStringLiteral(")"), 65);
    EXPECT_FALSE(calculate(sums).ok);
}

// Holds a QString because its length is explicit: a NUL or half of a surrogate pair can sit
// anywhere in the formula.
struct TextCase
{
    const char* name;
    QString formula;
};

class MalformedTextCases : public FormulaEngineTest, public ::testing::WithParamInterface<TextCase>
{};

TEST_P(MalformedTextCases, AreRefused)
{
    const Outcome outcome = calculate(GetParam().formula);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
}

// The NUL cases must be refused and not shortened: =1+1 before the NUL would otherwise calculate
// to 2. Surrogates are tried alone, at the end of the text, and as both halves in the wrong order,
// which still does not make a character.
INSTANTIATE_TEST_SUITE_P(
    Text, MalformedTextCases,
    ::testing::Values(
        TextCase{"NulInTheMiddle", QStringLiteral("=1+1") + QChar(0) + QStringLiteral("+1")},
        TextCase{"NulInAString", QStringLiteral("=\"a") + QChar(0) + QStringLiteral("b\"")},
        TextCase{"LoneHighSurrogate",
                 QStringLiteral("=\"a") + QChar(0xD83D) + QStringLiteral("\"")},
        TextCase{"LoneLowSurrogate", QStringLiteral("=\"") + QChar(0xDE00) + QStringLiteral("\"")},
        TextCase{"HighSurrogateAtTheEnd", QStringLiteral("=1+1") + QChar(0xD83D)},
        TextCase{"SwappedPair",
                 QStringLiteral("=\"") + QChar(0xDE00) + QChar(0xD83D) + QStringLiteral("\"")}),
    [](const ::testing::TestParamInfo<TextCase>& testInfo) { return testInfo.param.name; });

TEST_F(FormulaEngineTest, ReferencesResolveOnTheCurrentSheet)
{
    // A1 is 1 on Sheet1 and 42 on Data, so the answer shows which sheet an unqualified reference
    // was resolved on.
    ASSERT_TRUE(workbook.setCurrentSheet(1));
    EXPECT_EQ(calculate(QStringLiteral("=A1")).text, QStringLiteral("42"));
}

TEST_F(FormulaEngineTest, CalculatesInAUsedCellAsInABlankOne)
{
    // A1 is filled and cell (30, 30), AE31, is blank. The evaluation mode depends on this, as
    // FormulaChainTest shows, but the answer must not: B2 is 4, so both give 5.
    ASSERT_TRUE(workbook.setCurrentCell(0, 0));
    const Outcome used = calculate(QStringLiteral("=B2+1"));
    ASSERT_TRUE(workbook.setCurrentCell(30, 30));
    const Outcome blank = calculate(QStringLiteral("=B2+1"));
    EXPECT_TRUE(used.ok);
    EXPECT_EQ(used.text, QStringLiteral("5"));
    EXPECT_EQ(blank.text, used.text);
}

// The formula is not entered into the current cell, so referring to it is not circular: the
// answer is what the same formula gives in any other cell.
struct CurrentCellCase
{
    const char* name;
    int row;
    int column;
    const char16_t* formula;
    const char16_t* text;
};

class CurrentCellCases : public FormulaEngineTest,
                         public ::testing::WithParamInterface<CurrentCellCase>
{};

TEST_P(CurrentCellCases, AnswerAsFromAnyOtherCell)
{
    ASSERT_TRUE(workbook.setCurrentCell(GetParam().row, GetParam().column));
    const Outcome outcome = calculate(QString::fromUtf16(GetParam().formula));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, QString::fromUtf16(GetParam().text));
}

// Each answer uses the current cell's stored value. With B2 current, SUM(A1:C3) is 1+2 + 3+4 +
// 1+2+3 = 16, so the 4 in B2 is counted. Rows 1 and 2 include the identity block and H1: 5 + 8 =
// 13. The matrix case multiplies A1:B2 by itself, its first element being 1*1 + 2*3 = 7.
INSTANTIATE_TEST_SUITE_P(
    References, CurrentCellCases,
    ::testing::Values(CurrentCellCase{"TheCellItself", 0, 0, u"=A1", u"1"},
                      CurrentCellCase{"RangeFromItsCorner", 0, 0, u"=SUM(A1:B2)", u"10"},
                      CurrentCellCase{"TwoCells", 0, 0, u"=A1+B1", u"3"},
                      CurrentCellCase{"MatrixOfItsRange", 0, 0, u"=MMULT(A1:B2,A1:B2)",
                                      u"{7,10;15,22}"},
                      CurrentCellCase{"RangeFromTheOppositeCorner", 1, 1, u"=SUM(A1:B2)", u"10"},
                      CurrentCellCase{"InsideTheRange", 1, 1, u"=SUM(A1:C3)", u"16"},
                      CurrentCellCase{"OutsideTheRange", 20, 10, u"=SUM(A1:B2)", u"10"},
                      CurrentCellCase{"WholeRows", 0, 0, u"=SUM(1:2)", u"13"},
                      CurrentCellCase{"ItHoldsAFormula", 6, 2, u"=C7*2", u"6"},
                      CurrentCellCase{"RelativeToIt", 1, 0, u"=A1+A2", u"4"},
                      CurrentCellCase{"ItsOwnRangeAlone", 0, 0, u"=A1:B1", u"{1,2}"}),
    [](const ::testing::TestParamInfo<CurrentCellCase>& testInfo) { return testInfo.param.name; });

// The last row is covered by the reference, so ixion evaluates the formula in a row above.
TEST_F(FormulaEngineTest, CurrentCellInTheLastCornerOfTheSheet)
{
    const int lastRow = SxWorkbookModel::kRowCount - 1;
    const int lastColumn = SxWorkbookModel::kColumnCount - 1;
    ASSERT_TRUE(workbook.setNumber(0, lastRow, lastColumn, 7));
    ASSERT_TRUE(workbook.setCurrentCell(lastRow, lastColumn));
    // The 7 is counted twice, once in the sum over the last row and once through the direct
    // reference, giving 14.
    EXPECT_EQ(calculate(QStringLiteral("=SUM(1048576:1048576)+XFD1048576")).text,
              QStringLiteral("14"));
}

TEST_F(FormulaEngineTest, FollowsChangesOfTheWorkbook)
{
    // C7 and A8 were entered before this change, so stale results would still read 3 and 1. Now C7
    // is 10 + 2 = 12, and the top-left element of A8 is 10*1 + 2*0 = 10.
    ASSERT_TRUE(workbook.setNumber(0, 0, 0, 10));
    EXPECT_EQ(calculate(QStringLiteral("=C7")).text, QStringLiteral("12"));
    EXPECT_EQ(calculate(QStringLiteral("=A8")).text, QStringLiteral("10"));
}

TEST_F(FormulaEngineTest, NoWorkbookFails)
{
    // The formula has no references, yet it still needs a workbook: the calculation starts from a
    // current sheet and position.
    engine.setWorkbook(nullptr);
    const Outcome outcome = calculate(QStringLiteral("=1+1"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
}

TEST_F(FormulaEngineTest, WorkbookWithoutSheetsFails)
{
    SxWorkbookModel empty;
    engine.setWorkbook(&empty);
    const Outcome outcome = calculate(QStringLiteral("=1+1"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
    // The local workbook is destroyed when the test body ends, while the engine lives on through
    // TearDown, so the engine must let go of it first.
    engine.setWorkbook(nullptr);
}

TEST_F(FormulaEngineTest, NoEngineFails)
{
    // Unlike in NoWorkbookFails, the fixture's engine keeps its workbook here; it is the service
    // that calculateFormula cannot find.
    fakehost::WithoutService<HostFormulaEngine> noEngine;
    EXPECT_FALSE(calculate(QStringLiteral("=1+1")).ok);
}

} // namespace
