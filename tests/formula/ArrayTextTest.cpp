// The add-in's conversion of result tokens into text, fed with hand-made tokens so that the
// text rules are checked apart from any engine.

#include "FakeFormulaEngine.h"

#include "functions/FormulaFunctions.h"

#include <gtest/gtest.h>

#include <functional>

using formulatest::FakeFormulaEngine;
using formulatest::FakeToken;

namespace {

// Both kinds carry columns and rows, and the array cases run once with each because the text must
// not depend on the kind.
constexpr std::uint32_t kMatrix = HostFormulaEngine::MatrixKind;
constexpr std::uint32_t kGrid = HostFormulaEngine::GridKind;

// Consecutive integers in reading order: numbers(1, 4) in a token of two columns comes out as
// {1,2;3,4}, so elements are given row by row.
std::vector<FakeToken> numbers(int first, int count)
{
    std::vector<FakeToken> values;
    for (int i = 0; i < count; ++i)
        values.push_back(formulatest::number(QString::number(first + i)));
    return values;
}

QString joined(int first, int count, const QString& separator)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::number(first + i);
    return parts.join(separator);
}

// A token that has no text at all, which is not the same as an empty text: converting it puts
// nothing in place of what the target string held, as StringWithoutTextQuotesWhatTheTextHeld
// expects.
FakeToken withoutText(std::uint32_t header)
{
    return FakeToken(header, QString(), false);
}

// Gives each test a fresh engine, so its call counters start anew, and checks that conversion
// leaves no string behind.
class ConversionTest : public ::testing::Test
{
protected:
    void SetUp() override { m_strings = platform::liveStringCount(); }
    void TearDown() override
    {
        EXPECT_EQ(platform::liveStringCount(), m_strings) << "a converted variant was not cleared";
    }

    // Passes start as the text already present; what comes back is start plus whatever the array
    // added.
    QString arrayText(const FakeToken& token, const QString& start = QString())
    {
        QString text = start;
        tessel::arrayToText(engine, token, text);
        return text;
    }

    FakeFormulaEngine engine;

private:
    long m_strings = 0;
};

// elements is a function, so each run makes its own tokens; it may give fewer than columns times
// rows, and expected then shows the gaps.
struct ArrayCase
{
    const char* name;
    std::int32_t columns;
    std::int32_t rows;
    std::function<std::vector<FakeToken>()> elements;
    QString expected;
};

// The sixteenth comma brings the text to 1 + 16 * 3 = 49 units, still under fifty; 26 and its
// comma bring it to 52, and writing stops there with no closing brace.
QString thirtyValuesCut()
{
    return QLatin1Char('{') + joined(10, 17, QStringLiteral(",")) + QLatin1Char(',');
}

const std::vector<ArrayCase>& arrayCases()
{
    static const std::vector<ArrayCase> cases = {
        {"TwoByTwo", 2, 2, [] { return numbers(1, 4); }, QStringLiteral("{1,2;3,4}")},
        {"OneRow", 3, 1, [] { return numbers(1, 3); }, QStringLiteral("{1,2,3}")},
        {"OneColumn", 1, 3, [] { return numbers(1, 3); }, QStringLiteral("{1;2;3}")},
        {"SingleElementHasNoBraces", 1, 1, [] { return numbers(5, 1); }, QStringLiteral("5")},
        {"SingleStringIsQuoted", 1, 1,
         [] { return std::vector<FakeToken>{formulatest::string(QStringLiteral("abc"))}; },
         QStringLiteral("\"abc\"")},
        {"NoElements", 0, 0, [] { return std::vector<FakeToken>{}; }, QString()},
        {"StringsAreQuoted", 2, 1,
         [] {
             return std::vector<FakeToken>{formulatest::string(QStringLiteral("a b")),
                                           formulatest::string(QString())};
         },
         QStringLiteral("{\"a b\",\"\"}")},
        {"HostTextKinds", 3, 1,
         [] {
             // These two kinds are written as the host's text, without quotes; an empty one leaves
             // only its separators.
             return std::vector<FakeToken>{FakeToken(0x28000000u, QStringLiteral("TRUE")),
                                           FakeToken(0x0C000000u, QString()),
                                           FakeToken(0x0C000000u, QStringLiteral("x"))};
         },
         QStringLiteral("{TRUE,,x}")},
        {"ValueErrorIsWrittenByTheAddIn", 2, 1,
         [] {
             // The headers differ only in bit 17 and both give #VALUE!, with the host's text
             // ignored.
             return std::vector<FakeToken>{FakeToken(0x50010001u, QStringLiteral("host text")),
                                           FakeToken(0x50030001u, QStringLiteral("host text"))};
         },
         QStringLiteral("{#VALUE!,#VALUE!}")},
        {"OtherErrorsAreFormattedByTheHost", 2, 1,
         [] {
             // 0x50000001 lacks only bit 16 of the 0x50010001 above, and that is enough to have
             // the host's text written.
             return std::vector<FakeToken>{FakeToken(0x50010002u, QStringLiteral("#DIV/0!")),
                                           FakeToken(0x50000001u, QStringLiteral("#N/A"))};
         },
         QStringLiteral("{#DIV/0!,#N/A}")},
        {"KindIsTheTopSixBitsOnly", 2, 1,
         [] {
             // Masked to the top six bits, 0x13FFFFFF is 0x10000000, which is quoted, and
             // 0x2BFFFFFF is 0x28000000, which is not.
             return std::vector<FakeToken>{FakeToken(0x13FFFFFFu, QStringLiteral("s")),
                                           FakeToken(0x2BFFFFFFu, QStringLiteral("t"))};
         },
         QStringLiteral("{\"s\",t}")},
        {"ElementWithoutTextAddsNothing", 3, 1,
         [] {
             // The middle element must not repeat the 1 before it: the text of one element may not
             // leak into the next.
             return std::vector<FakeToken>{formulatest::number(QStringLiteral("1")),
                                           withoutText(0x04000000u),
                                           formulatest::number(QStringLiteral("3"))};
         },
         QStringLiteral("{1,,3}")},
        {"StringWithoutTextIsTwoQuotes", 2, 1,
         [] {
             return std::vector<FakeToken>{withoutText(HostFormulaEngine::StringKind),
                                           withoutText(0x28000000u)};
         },
         QStringLiteral("{\"\",}")},
        {"MissingElementsAddNothing", 2, 2, [] { return std::vector<FakeToken>{}; },
         QStringLiteral("{,;,}")},
        {"ThirtyValuesAreCutAfterTheElementThatReachesFifty", 30, 1, [] { return numbers(10, 30); },
         thirtyValuesCut()},
        {"CutOnTheLastElementKeepsTheBrace", 17, 1, [] { return numbers(10, 17); },
         QLatin1Char('{') + joined(10, 17, QStringLiteral(",")) + QLatin1Char('}')},
        {"CutAtExactlyFiftyUnits", 26, 1,
         [] {
             // The brace and 24 times "1," make 49 units; the element without text adds nothing,
             // its comma makes exactly 50, and the 9 is no longer written.
             std::vector<FakeToken> values(24, formulatest::number(QStringLiteral("1")));
             values.push_back(withoutText(0x04000000u));
             values.push_back(formulatest::number(QStringLiteral("9")));
             return values;
         },
         QLatin1Char('{') + QString(QStringLiteral("1,")).repeated(24) + QLatin1Char(',')},
        {"CutCountsRowSeparators", 2, 30, [] { return numbers(10, 60); },
         QStringLiteral("{10,11;12,13;14,15;16,17;18,19;20,21;22,23;24,25;26,")},
        {"LongElementOvershootsTheCut", 2, 1,
         [] {
             // An element is written whole: brace, 62 units of quoted text and comma make 64, and
             // only then does writing stop.
             return std::vector<FakeToken>{formulatest::string(QString(60, QLatin1Char('a'))),
                                           formulatest::number(QStringLiteral("2"))};
         },
         QStringLiteral("{\"") + QString(60, QLatin1Char('a')) + QStringLiteral("\",")},
    };
    return cases;
}

class ArrayTextCases : public ConversionTest,
                       public ::testing::WithParamInterface<std::tuple<ArrayCase, std::uint32_t>>
{};

TEST_P(ArrayTextCases, WritesTheArrayText)
{
    const ArrayCase& testCase = std::get<0>(GetParam());
    const FakeToken token = formulatest::array(std::get<1>(GetParam()), testCase.columns,
                                               testCase.rows, testCase.elements());
    EXPECT_EQ(arrayText(token), testCase.expected);
}

INSTANTIATE_TEST_SUITE_P(MatrixAndGrid, ArrayTextCases,
                         ::testing::Combine(::testing::ValuesIn(arrayCases()),
                                            ::testing::Values(kMatrix, kGrid)),
                         [](const ::testing::TestParamInfo<ArrayTextCases::ParamType>& testInfo) {
                             return std::string(std::get<0>(testInfo.param).name) +
                                    (std::get<1>(testInfo.param) == kMatrix ? "_Matrix" : "_Grid");
                         });

// arrayToText adds to the text, while tokenToText replaces it, as TokenRouteCases shows.
TEST_F(ConversionTest, AppendsToTheTextItIsGiven)
{
    EXPECT_EQ(arrayText(formulatest::array(kMatrix, 2, 1, numbers(1, 2)), QStringLiteral("x")),
              QStringLiteral("x{1,2}"));
}

// Each token has elements to give, so the empty result comes from its bounds: a failed query, a
// negative column count, no rows.
TEST_F(ConversionTest, FailedOrNonPositiveBoundsWriteNothing)
{
    FakeToken failing = formulatest::array(kGrid, 2, 2, numbers(1, 4));
    failing.boundsResult = E_FAIL;
    EXPECT_EQ(arrayText(failing), QString());
    EXPECT_EQ(arrayText(formulatest::array(kMatrix, -2, 3, numbers(1, 6))), QString());
    EXPECT_EQ(arrayText(formulatest::array(kMatrix, 3, 0, numbers(1, 6))), QString());
    EXPECT_EQ(engine.matrixAccesses, 0);
}

// The grid holds 1, an empty cell and 3; the two counts say which of the engine's accesses must
// have served the three elements.
struct GridAccessCase
{
    const char* name;
    bool keepsEmpty;
    QString expected;
    int keepingAccesses;
    int plainAccesses;
};

class GridAccessCases : public ConversionTest, public ::testing::WithParamInterface<GridAccessCase>
{};

TEST_P(GridAccessCases, UsesTheAccessThatMatchesTheGrid)
{
    FakeToken grid = formulatest::array(kGrid, 3, 1,
                                        {formulatest::number(QStringLiteral("1")),
                                         FakeToken(0x0C000000u, QString()),
                                         formulatest::number(QStringLiteral("3"))});
    grid.keepsEmpty = GetParam().keepsEmpty;
    const FakeToken zero = formulatest::number(QStringLiteral("0"));
    // A copy of the function, so the lambda below does not depend on grid; zero is only referred
    // to and must live until the conversion ends.
    const auto keeping = grid.element;
    grid.plainElement = [keeping, &zero](std::int32_t column, std::int32_t row) {
        return column == 1 ? &zero : keeping(column, row);
    };
    EXPECT_EQ(arrayText(grid), GetParam().expected);
    EXPECT_EQ(engine.keepingEmptyAccesses, GetParam().keepingAccesses);
    EXPECT_EQ(engine.plainAccesses, GetParam().plainAccesses);
    EXPECT_EQ(engine.gridQueries, 3) << "the grid is asked before every element";
}

INSTANTIATE_TEST_SUITE_P(
    Grids, GridAccessCases,
    ::testing::Values(GridAccessCase{"KeepsEmpty", true, QStringLiteral("{1,,3}"), 3, 0},
                      GridAccessCase{"DropsEmpty", false, QStringLiteral("{1,0,3}"), 0, 3}),
    [](const ::testing::TestParamInfo<GridAccessCase>& testInfo) { return testInfo.param.name; });

// A matrix is read without asking the grid question, with one access for each of its two elements.
TEST_F(ConversionTest, MatrixUsesItsOwnElementAccess)
{
    arrayText(formulatest::array(kMatrix, 2, 1, numbers(1, 2)));
    EXPECT_EQ(engine.matrixAccesses, 2);
    EXPECT_EQ(engine.gridQueries, 0);
    EXPECT_EQ(engine.keepingEmptyAccesses + engine.plainAccesses, 0);
}

// Answers every position with the one element, so a huge grid costs no memory. The element is held
// by reference and must outlive the grid.
FakeToken endlessGrid(std::int32_t columns, std::int32_t rows, const FakeToken& element)
{
    FakeToken grid(kGrid);
    grid.columns = columns;
    grid.rows = rows;
    grid.element = [&element](std::int32_t, std::int32_t) { return &element; };
    return grid;
}

// The grid has 2^34 cells, so reading on after the cut would take far too long. 1 + 24 * 2 = 49 is
// under fifty, 1 + 25 * 2 = 51 is not, hence 25 elements.
TEST_F(ConversionTest, WholeSheetGridReadsOnlyTheElementsBeforeTheCut)
{
    const FakeToken one = formulatest::number(QStringLiteral("1"));
    const QString text = arrayText(endlessGrid(16384, 1048576, one));
    EXPECT_EQ(text, QLatin1Char('{') + QString(QStringLiteral("1,")).repeated(25));
    EXPECT_EQ(engine.keepingEmptyAccesses, 25);
}

// 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would pass for an array without elements.
TEST_F(ConversionTest, BoundsWhoseProductOverflows32BitsStillGetBraces)
{
    const FakeToken one = formulatest::number(QStringLiteral("1"));
    EXPECT_TRUE(arrayText(endlessGrid(65536, 65536, one)).startsWith(QLatin1Char('{')));
}

TEST_F(ConversionTest, NoTokenKeepsTheText)
{
    QString text = QStringLiteral("#VALUE");
    tessel::tokenToText(engine, nullptr, text);
    EXPECT_EQ(text, QStringLiteral("#VALUE"));
    EXPECT_EQ(engine.variantCalls, 1) << "without a token the host is still asked for a variant";
}

// The quotes go round whatever the string holds after the conversion, here the caller's old text.
TEST_F(ConversionTest, StringWithoutTextQuotesWhatTheTextHeld)
{
    QString text = QStringLiteral("old");
    const FakeToken token = withoutText(HostFormulaEngine::StringKind);
    tessel::tokenToText(engine, &token, text);
    EXPECT_EQ(text, QStringLiteral("\"old\""));
}

// The two counts tell by which host call the text was obtained; the text alone cannot show it, as
// both calls answer v.
struct RouteCase
{
    const char* name;
    std::uint32_t header;
    QString expected;
    int hostTextCalls;
    int variantCalls;
};

class TokenRouteCases : public ConversionTest, public ::testing::WithParamInterface<RouteCase>
{};

TEST_P(TokenRouteCases, ConvertsThroughTheRightHostStep)
{
    const FakeToken token(GetParam().header, QStringLiteral("v"));
    // Starting from a text that must vanish shows that the token's text replaces it.
    QString text = QStringLiteral("before");
    tessel::tokenToText(engine, &token, text);
    EXPECT_EQ(text, GetParam().expected);
    EXPECT_EQ(engine.hostTextCalls, GetParam().hostTextCalls);
    EXPECT_EQ(engine.variantCalls, GetParam().variantCalls);
}

// ValueError is the one row with no host call: the add-in writes its text from the header alone.
// KindZero shows that a header with no kind bits still takes the variant step.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TokenRouteCases,
    ::testing::Values(RouteCase{"HostText28", 0x28000000u, QStringLiteral("v"), 1, 0},
                      RouteCase{"HostText0C", 0x0C000000u, QStringLiteral("v"), 1, 0},
                      RouteCase{"ValueError", 0x50010001u, QStringLiteral("#VALUE!"), 0, 0},
                      RouteCase{"OtherError", 0x50010007u, QStringLiteral("v"), 0, 1},
                      RouteCase{"String", 0x10000000u, QStringLiteral("\"v\""), 0, 1},
                      RouteCase{"Number", 0x04000000u, QStringLiteral("v"), 0, 1},
                      RouteCase{"KindZero", 0x00000000u, QStringLiteral("v"), 0, 1},
                      RouteCase{"MatrixAsValue", 0x34000000u, QStringLiteral("v"), 0, 1}),
    [](const ::testing::TestParamInfo<RouteCase>& testInfo) { return testInfo.param.name; });

} // namespace
