// One table of calculateFormula cases run against both of sx's formula engines, libixion and
// the office. Where the engines differ, both answers stand in the case and its note says why.
// The office engine starts one office for the whole binary.

#include "SxFormulaCompiler.h"
#include "SxIxionFormulaEngine.h"
#include "SxWorkbookModel.h"
#ifdef SX_HAVE_CALC_ENGINE
#include "SxCalcFormulaEngine.h"
#include "SxUnixSockets.h"
#endif

#include "functions/FormulaFunctions.h"
#include "host/base/HostServiceScope.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Calc exists even in builds without the office engine, because expected() and caseName() refer to
// it; such builds do not instantiate the suite with it.
enum class Engine
{
    Ixion,
    Calc
};

struct Answer
{
    bool ok;
    const char16_t* text;
};

struct EngineCase
{
    const char* name;
    const char16_t* formula;
    Answer ixion;
    Answer calc; // the same as ixion unless the note says otherwise
    const char* note;
};

// calculateFormula's success flag; its text goes to `text`.
bool calculate(const QString& formula, QString* text)
{
    // The add-in answers in JSON. Text that does not parse, or a missing key, gives false and an
    // empty string here, so it shows up as a wrong answer instead of a crash.
    const QJsonObject object =
        QJsonDocument::fromJson(tessel::calculateFormula(formula).toUtf8()).object();
    *text = object.value(QStringLiteral("calculateValue")).toString();
    return object.value(QStringLiteral("calculateResult")).toBool();
}

#ifdef SX_HAVE_CALC_ENGINE
// One office for every test of the binary, made before the first test (starting one takes a
// second or two) and ended after the last.
class CalcEngineEnvironment : public ::testing::Environment
{
public:
    // The engine is made here rather than in a constructor, since the environment object itself is
    // made during static initialization, before main.
    void SetUp() override { engine = std::make_unique<SxCalcFormulaEngine>(); }
    void TearDown() override { engine.reset(); }

    static inline std::unique_ptr<SxCalcFormulaEngine> engine;
};

const auto* const kCalcEnvironment = ::testing::AddGlobalTestEnvironment(new CalcEngineEnvironment);
#endif

// Sheet1:
//   A1:B2  1 2 / 3 4        E1:F2  the 2 by 2 identity     H1  1
//   A3:C3  1 2 3            A5:AD5 10 ... 39
//   A6:C6  "abc" (empty) "x y"
//   A7:C7  TRUE  =1/0  =A1+B1
// Data: A1 42
// The current cell is K21 on Sheet1.
class EngineCasesTest : public ::testing::TestWithParam<std::tuple<Engine, EngineCase>>
{
protected:
    // Rows and columns count from zero here, so (0, 4) is E1 and (20, 10) is K21. The sheets'
    // indices are asserted because the calls below pass 0 and 1 for them.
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
        for (int column = 0; column < 30; ++column)
            ASSERT_TRUE(workbook.setNumber(0, 4, column, 10 + column));
        ASSERT_TRUE(workbook.setString(0, 5, 0, QStringLiteral("abc")));
        ASSERT_TRUE(workbook.setString(0, 5, 2, QStringLiteral("x y")));
        ASSERT_TRUE(workbook.setBoolean(0, 6, 0, true));
        ASSERT_TRUE(workbook.setFormula(0, 6, 1, QStringLiteral("=1/0")));
        ASSERT_TRUE(workbook.setFormula(0, 6, 2, QStringLiteral("=A1+B1")));
        ASSERT_TRUE(workbook.setNumber(1, 0, 0, 42));
        ASSERT_TRUE(workbook.setCurrentCell(20, 10));
        engine().setWorkbook(&workbook);
    }

    void TearDown() override
    {
        // The conversion must have released every token the engine handed out; with a shared
        // engine, a leftover would also upset the tests after this one.
        EXPECT_EQ(engine().liveTokenCount(), 0u) << "result tokens left behind";
        // The office engine outlives this fixture, so it must let go of the workbook before the
        // workbook is destroyed.
        engine().setWorkbook(nullptr);
    }

    void setNumbers(int row, int column, std::initializer_list<double> values)
    {
        for (double value : values)
            ASSERT_TRUE(workbook.setNumber(0, row, column++, value));
    }

    // Also called while engineScope is being initialized, so it may use only the parameter, the
    // shared engine and members declared before that one.
    SxTokenEngine& engine()
    {
#ifdef SX_HAVE_CALC_ENGINE
        if (std::get<0>(GetParam()) == Engine::Calc)
            return *CalcEngineEnvironment::engine;
#endif
        return ixion;
    }

    // OnePlusOne has no text of its own for the office, so both engines must give 2;
    // UnclosedParenthesis has one, so the office must give 1 where ixion must fail.
    Answer expected() const
    {
        const EngineCase& c = std::get<1>(GetParam());
        return std::get<0>(GetParam()) == Engine::Calc && c.calc.text ? c.calc : c.ixion;
    }

    SxWorkbookModel workbook;
    SxIxionFormulaEngine ixion;
    // Must stay last: it takes the address of ixion when that engine is chosen, and members are
    // destroyed in reverse order, so the service is withdrawn before the engine behind it is gone.
    HostServiceScope<HostFormulaEngine> engineScope{&engine()};
};

// Goes through the add-in's calculateFormula, so each case covers reading, evaluation and the
// conversion of the result together. A refused formula fails with the text #VALUE, while an error
// result succeeds with a text such as #VALUE!.
TEST_P(EngineCasesTest, GiveTheResultText)
{
    const EngineCase& c = std::get<1>(GetParam());
    QString text;
    const bool ok = calculate(QString::fromUtf16(c.formula), &text);
    EXPECT_EQ(ok, expected().ok) << c.note;
    EXPECT_EQ(text, QString::fromUtf16(expected().text)) << c.note;
}

// Recognized by its null text alone, so the false is not looked at; a case that must fail writes
// out its #VALUE text instead.
constexpr Answer same{false, nullptr};

// clang-format off
const EngineCase kCases[] = {
    // Numbers
    {"OnePlusOne", u"=1+1", {true, u"2"}, same, ""},
    {"WithoutEqualsSign", u"1+1", {true, u"2"}, same, ""},
    {"Sum", u"=SUM(A1:B2)", {true, u"10"}, same, ""},
    {"Fraction", u"=1/3", {true, u"0.333333333333333"}, same, ""},
    {"Large", u"=10^20", {true, u"1E+20"}, same, ""},
    {"OtherSheet", u"=Data!A1*2", {true, u"84"}, same, ""},
    {"FormulaCell", u"=C7", {true, u"3"}, same, ""},
    {"Overflow", u"=10^400", {true, u"#NUM!"}, same, ""},
    {"Round", u"=ROUND(2.567,1)", {false, u"#VALUE"}, {true, u"2.6"},
     "ixion 0.17 lacks ROUND"},
    {"Power", u"=POWER(2,10)", {false, u"#VALUE"}, {true, u"1024"}, "ixion 0.17 lacks POWER"},
    {"Row", u"=ROW()", {false, u"#VALUE"}, {true, u"21"},
     "ixion 0.17 lacks ROW; the office evaluates at the current cell's row"},
    {"Vlookup", u"=VLOOKUP(3,A1:B2,2,FALSE)", {false, u"#VALUE"}, {true, u"4"},
     "ixion 0.17 lacks VLOOKUP"},
    // Strings
    {"Literal", u"=\"abc\"", {true, u"\"abc\""}, same, ""},
    {"StringCell", u"=A6", {true, u"\"abc\""}, same, ""},
    {"Concatenation", u"=A6&\"-\"&C6", {true, u"\"abc-x y\""}, same, ""},
    {"NonAscii", u"=\"\u00e9\U0001F600\"", {true, u"\"\u00e9\U0001F600\""}, same, ""},
    // Booleans
    {"Comparison", u"=1=1", {true, u"1"}, {true, u"TRUE"},
     "ixion answers comparisons as numbers; the office keeps them boolean"},
    {"BooleanCell", u"=A7", {true, u"1"}, {true, u"TRUE"},
     "ixion reads a boolean cell as a number"},
    // Errors
    {"TextTimesNumber", u"=\"a\"*2", {true, u"#VALUE!"}, same, ""},
    {"DivisionByZero", u"=1/0", {true, u"#DIV/0!"}, same, ""},
    {"ErrorCell", u"=B7", {true, u"#DIV/0!"}, same, ""},
    {"UnknownName", u"=FOO", {true, u"#NAME?"}, {false, u"#VALUE"},
     "the office's parser refuses a name it does not know"},
    {"SquareRootOfNegative", u"=SQRT(-1)", {false, u"#VALUE"}, {true, u"#NUM!"},
     "ixion 0.17 lacks SQRT; the office's invalid-argument error is #NUM!"},
    {"NotAvailable", u"=NA()", {false, u"#VALUE"}, {true, u"#N/A"}, "ixion 0.17 lacks NA"},
    // Matrices
    {"TwoByTwo", u"=MMULT(A1:B2,E1:F2)", {true, u"{1,2;3,4}"}, same, ""},
    {"OneByThree", u"=MMULT(H1:H1,A3:C3)", {true, u"{1,2,3}"}, same, ""},
    {"MatrixThirtyValuesAreCut", u"=MMULT(H1:H1,A5:AD5)",
     {true, u"{10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,"}, same, ""},
    {"ArrayArithmetic", u"=A1:B2*2", {true, u"#VALUE!"}, {true, u"{2,4;6,8}"},
     "ixion 0.17 does not do arithmetic on arrays"},
    {"ArrayConstant", u"={1,2;3,4}", {false, u"#VALUE"}, {true, u"{1,2;3,4}"},
     "ixion 0.17 has no array constants"},
    {"MatrixWithStrings", u"=IF(A1:B1=1,\"one\",\"other\")", {true, u"#ERR!"},
     {true, u"{\"one\",\"other\"}"}, "ixion 0.17 compares no arrays"},
    {"MatrixOfBooleans", u"=A1:B1=1", {true, u"#ERR!"}, {true, u"{1,0}"},
     "ixion compares no arrays; the office's matrices hold booleans as numbers"},
    // Ranges
    {"Numbers", u"=A1:B2", {true, u"{1,2;3,4}"}, same, ""},
    {"SingleCell", u"=A3:A3", {true, u"1"}, same, ""},
    {"StringsAndEmptyCells", u"=A6:C6", {true, u"{\"abc\",,\"x y\"}"}, same, ""},
    {"Mixed", u"=A6:C7", {true, u"{\"abc\",,\"x y\";TRUE,#DIV/0!,3}"},
     {true, u"{\"abc\",,\"x y\";1,#DIV/0!,3}"},
     "the office reads a block's boolean cells as numbers"},
    {"OtherSheetRange", u"=Data!A1:B1", {true, u"{42,}"}, same, ""},
    {"RangeThirtyValuesAreCut", u"=A5:AD5",
     {true, u"{10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,"}, same, ""},
    // Refused
    {"DanglingOperator", u"=1+", {false, u"#VALUE"}, same, ""},
    {"UnclosedParenthesis", u"=(1", {false, u"#VALUE"}, {true, u"1"},
     "the office closes an open parenthesis itself"},
    {"OnlyEqualsSign", u"=", {false, u"#VALUE"}, same, ""},
    {"Empty", u"", {false, u"#VALUE"}, same, ""},
    {"UnclosedCall", u"=SUM(", {false, u"#VALUE"}, {true, u"0"},
     "the office closes an open call itself"},
    {"UnknownSheet", u"=Nope!A1", {false, u"#VALUE"}, same, ""},
};
// clang-format on

void PrintTo(const EngineCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string caseName(const ::testing::TestParamInfo<EngineCasesTest::ParamType>& info)
{
    return std::string(std::get<0>(info.param) == Engine::Calc ? "Calc_" : "Ixion_") +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Ixion, EngineCasesTest,
                         ::testing::Combine(::testing::Values(Engine::Ixion),
                                            ::testing::ValuesIn(kCases)),
                         caseName);
#ifdef SX_HAVE_CALC_ENGINE
INSTANTIATE_TEST_SUITE_P(Calc, EngineCasesTest,
                         ::testing::Combine(::testing::Values(Engine::Calc),
                                            ::testing::ValuesIn(kCases)),
                         caseName);

// The office engine alone: how its copy of the workbook follows the workbook, and what a hung
// office does to a call.
class CalcEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(workbook.addSheet(QStringLiteral("Sheet1")), 0);
        ASSERT_TRUE(workbook.setNumber(0, 0, 0, 1));
        ASSERT_TRUE(workbook.setNumber(0, 0, 1, 2));
        ASSERT_TRUE(workbook.setCurrentCell(9, 9));
        engine().setWorkbook(&workbook);
    }

    void TearDown() override
    {
        EXPECT_EQ(engine().liveTokenCount(), 0u);
        engine().setWorkbook(nullptr);
    }

    static SxCalcFormulaEngine& engine() { return *CalcEngineEnvironment::engine; }

    // A refusal is recorded but does not stop the test; the returned text is then #VALUE, so the
    // caller's comparison fails as well.
    static QString valueOf(const QString& formula)
    {
        QString text;
        EXPECT_TRUE(calculate(formula, &text)) << formula.toStdString();
        return text;
    }

    SxWorkbookModel workbook;
    HostServiceScope<HostFormulaEngine> engineScope{&engine()};
};

TEST_F(CalcEngineTest, FollowsChangesOfTheWorkbook)
{
    // Makes sure the office has its copy before the changes; otherwise they might simply be part
    // of the first copy.
    EXPECT_EQ(valueOf(QStringLiteral("=A1+B1")), QStringLiteral("3"));
    ASSERT_TRUE(workbook.setNumber(0, 0, 0, 5));
    ASSERT_TRUE(workbook.setString(0, 1, 0, QStringLiteral("text")));
    ASSERT_TRUE(workbook.setFormula(0, 2, 0, QStringLiteral("=A1*10")));
    // ixion refuses ROUND; the office's copy still gets the formula.
    ASSERT_TRUE(workbook.setRefusedFormula(0, 3, 0, QStringLiteral("=ROUND(A1/3,2)"),
                                           SxFormulaCompiler::UnsupportedFunction));
    ASSERT_EQ(workbook.addSheet(QStringLiteral("Later")), 1);
    ASSERT_TRUE(workbook.setBoolean(1, 0, 0, false));
    EXPECT_EQ(valueOf(QStringLiteral("=A1+B1")), QStringLiteral("7"));
    EXPECT_EQ(valueOf(QStringLiteral("=A2")), QStringLiteral("\"text\""));
    EXPECT_EQ(valueOf(QStringLiteral("=A3")), QStringLiteral("50"));
    EXPECT_EQ(valueOf(QStringLiteral("=A4")), QStringLiteral("1.67"));
    EXPECT_EQ(valueOf(QStringLiteral("=Later!A1")), QStringLiteral("FALSE"));
    // A cleared cell counts as 0, so 2 is left from B1; a stale copy would still answer 7.
    ASSERT_TRUE(workbook.clearCell(0, 0, 0));
    EXPECT_EQ(valueOf(QStringLiteral("=A1+B1")), QStringLiteral("2"));
}

// The office's reading of a formula is kept for the next call; a new sheet can change it.
TEST_F(CalcEngineTest, FormulaReadBeforeItsSheetExistedIsReadAgain)
{
    const QString formula = QStringLiteral("=Later!A1+1");
    QString text;
    // Refused because the sheet is unknown; were this reading kept, the same formula would go on
    // failing once the sheet exists.
    EXPECT_FALSE(calculate(formula, &text));
    ASSERT_EQ(workbook.addSheet(QStringLiteral("Later")), 1);
    ASSERT_TRUE(workbook.setNumber(1, 0, 0, 41));
    EXPECT_EQ(valueOf(formula), QStringLiteral("42"));
    // Only a value changes now: 9 + 1 must come out, so a kept reading may not keep its result as
    // well.
    ASSERT_TRUE(workbook.setNumber(1, 0, 0, 9));
    EXPECT_EQ(valueOf(formula), QStringLiteral("10"));
}

TEST_F(CalcEngineTest, ReferencesToTheCurrentCellAreNoCycle)
{
    // A1 lies within A1:B2. Formulas are evaluated at the current cell, so counting that cell as
    // the formula's own would make the sum refer to itself; it must give 1 + 2 instead.
    ASSERT_TRUE(workbook.setCurrentCell(0, 0));
    EXPECT_EQ(valueOf(QStringLiteral("=SUM(A1:B2)")), QStringLiteral("3"));
}

TEST_F(CalcEngineTest, SecondWorkbookReplacesTheFirstInTheOffice)
{
    SxWorkbookModel other;
    ASSERT_EQ(other.addSheet(QStringLiteral("Only")), 0);
    ASSERT_TRUE(other.setNumber(0, 0, 0, 40));
    engine().setWorkbook(&other);
    EXPECT_EQ(valueOf(QStringLiteral("=A1+B1")), QStringLiteral("40"));
    // Has to happen before the test returns, since other is destroyed there while the office
    // engine lives on.
    engine().setWorkbook(&workbook);
    EXPECT_EQ(valueOf(QStringLiteral("=A1+B1")), QStringLiteral("3"));
    // The detached workbook no longer reaches the office.
    ASSERT_TRUE(other.setNumber(0, 0, 1, 1000));
    EXPECT_EQ(valueOf(QStringLiteral("=A1+B1")), QStringLiteral("3"));
}

// A workbook reaches the office in runs of a row's numbers and texts: a text stays the text it
// is, whatever it looks like, and the runs end where a formula, a boolean or a gap is.
TEST_F(CalcEngineTest, TextsAndNumbersCopiedInRunsKeepWhatTheyAre)
{
    SxWorkbookModel other;
    ASSERT_EQ(other.addSheet(QStringLiteral("Only")), 0);
    ASSERT_TRUE(other.setString(0, 0, 0, QStringLiteral("12")));
    ASSERT_TRUE(other.setString(0, 0, 1, QStringLiteral("=1+1")));
    ASSERT_TRUE(other.setString(0, 0, 2, QStringLiteral("a\nb")));
    ASSERT_TRUE(other.setNumber(0, 0, 3, 5));
    ASSERT_TRUE(other.setFormula(0, 0, 4, QStringLiteral("D1*2")));
    ASSERT_TRUE(other.setNumber(0, 0, 5, 7));
    ASSERT_TRUE(other.setBoolean(0, 0, 6, true));
    ASSERT_TRUE(other.setNumber(0, 0, 7, 8));
    ASSERT_TRUE(other.setNumber(0, 0, 9, 9));
    ASSERT_TRUE(other.setNumber(0, 1, 0, 3));
    ASSERT_TRUE(other.setCurrentCell(5, 5));
    engine().setWorkbook(&other);
    EXPECT_EQ(valueOf(QStringLiteral("=ISTEXT(A1)")), QStringLiteral("TRUE"));
    EXPECT_EQ(valueOf(QStringLiteral("=B1")), QStringLiteral("\"=1+1\""));
    EXPECT_EQ(valueOf(QStringLiteral("=C1")), QStringLiteral("\"a\nb\""));
    EXPECT_EQ(valueOf(QStringLiteral("=E1")), QStringLiteral("10"));
    // The whole row at once, with 1 for TRUE because the office gives a block's booleans as
    // numbers, and nothing between the commas for I1. At 33 units the text stays below the cut.
    EXPECT_EQ(valueOf(QStringLiteral("=A1:J1")),
              QStringLiteral("{\"12\",\"=1+1\",\"a\nb\",5,10,7,1,8,,9}"));
    // 3 + 9: the run of the second row starts at its own first cell, and the value after the gap
    // sits in J, not in I.
    EXPECT_EQ(valueOf(QStringLiteral("=A2+J1")), QStringLiteral("12"));
    engine().setWorkbook(&workbook);
}

TEST_F(CalcEngineTest, HungOfficeFailsTheCallAndComesBackWithTheWorkbook)
{
    ASSERT_TRUE(workbook.setNumber(0, 1, 0, 30));
    EXPECT_EQ(valueOf(QStringLiteral("=A2")), QStringLiteral("30"));
    const int starts = engine().office().startCount();
    // The office still exists but no longer answers, so the call must end by itself and report a
    // failure.
    engine().office().suspendForTesting();
    QString text;
    EXPECT_FALSE(calculate(QStringLiteral("=1+1"), &text));
    EXPECT_EQ(text, QStringLiteral("#VALUE"));
    // The failed call has set off the restart; the wait has a limit so that an office that does
    // not come back fails the test instead of blocking it.
    ASSERT_TRUE(engine().office().waitUntilReady(std::chrono::minutes(2)));
    EXPECT_EQ(engine().office().startCount(), starts + 1);
    // 1 + 2 + 30, with no new setWorkbook call: the engine itself brings the workbook into the new
    // office, including the A2 set after attaching.
    EXPECT_EQ(valueOf(QStringLiteral("=A1+B1+A2")), QStringLiteral("33"));
}

// ROW() and COLUMN() answer the current cell's position wherever it is, the sheet's last row and
// column included.
TEST_F(CalcEngineTest, RowAndColumnAreTheCurrentCellsAtTheSheetsEdges)
{
    struct Cell
    {
        int row;
        int column;
    };
    const int lastRow = SxWorkbookModel::kRowCount - 1;
    const int lastColumn = SxWorkbookModel::kColumnCount - 1;
    for (const Cell cell : {Cell{9, 9}, Cell{0, lastColumn}, Cell{5, lastColumn - 2},
                            Cell{lastRow, 0}, Cell{lastRow - 1, lastColumn - 1}}) {
        ASSERT_TRUE(workbook.setCurrentCell(cell.row, cell.column));
        EXPECT_EQ(valueOf(QStringLiteral("=ROW()")), QString::number(cell.row + 1))
            << cell.row << " " << cell.column;
        EXPECT_EQ(valueOf(QStringLiteral("=COLUMN()")), QString::number(cell.column + 1))
            << cell.row << " " << cell.column;
        // For J10 this is 10 * 10 + 10 = 110. Using both functions in one expression checks that
        // each keeps its own answer there; 'g' with 15 digits writes the large values without an
        // exponent.
        EXPECT_EQ(valueOf(QStringLiteral("=COLUMN()*10+ROW()")),
                  QString::number((cell.column + 1) * 10.0 + cell.row + 1, 'g', 15))
            << cell.row << " " << cell.column;
    }
}

// sx hung at start when the office was spawned while libdbus, on another thread, was between
// making the pipe it reads its bus address from and forking: the office kept the pipe's write
// end, so the read never ended.
TEST_F(CalcEngineTest, TheOfficeHoldsNoFileOfSx)
{
    // A plain pipe is inherited by child processes unless whoever starts them closes it, so it
    // shows whether the office's start does.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Open while the office restarts.
    engine().office().suspendForTesting();
    QString text;
    // This failing call is what makes the engine replace the office, while both ends are open
    // here.
    EXPECT_FALSE(calculate(QStringLiteral("=1+1"), &text));
    ASSERT_TRUE(engine().office().waitUntilReady(std::chrono::minutes(2)));
    ::close(ends[1]);
    // With the last write end closed, the read end reports a hang-up at once and poll gives 1. A
    // copy held by the office would keep the pipe open, and poll would give 0 after five seconds.
    pollfd reader{ends[0], POLLIN, 0};
    EXPECT_EQ(::poll(&reader, 1, 5000), 1) << "the office holds the write end of sx's pipe";
    ::close(ends[0]);
}

namespace {
struct ProcessStat
{
    pid_t pid = 0;
    QString name;
    pid_t parent = 0;
    pid_t group = 0;
    bool ended = false; // a zombie nobody has reaped yet
};

std::vector<ProcessStat> processes()
{
    std::vector<ProcessStat> list;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile file(QStringLiteral("/proc/%1/stat").arg(entry));
        // /proc also holds entries that are not processes, such as sys, and a process may have
        // ended since the listing.
        if (!number || !file.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent group ...": the name may hold spaces and parentheses.
        const QString text = QString::fromLocal8Bit(file.readAll());
        const int open = text.indexOf(QLatin1Char('('));
        // The last closing parenthesis ends the name: "12 (a) b) S 1 12" gives the name "a) b",
        // state S, parent 1 and group 12.
        const int close = text.lastIndexOf(QLatin1Char(')'));
        const QStringList rest = text.mid(close + 2).split(QLatin1Char(' '));
        // An empty or short line, as from a process that ended after the open, is skipped before
        // rest is indexed.
        if (open < 0 || close < open || rest.size() < 3)
            continue;
        list.push_back({pid, text.mid(open + 1, close - open - 1), pid_t(rest[1].toInt()),
                        pid_t(rest[2].toInt()), rest[0] == QLatin1String("Z")});
    }
    return list;
}

// Ended processes stay listed until they are reaped, so zombies do not count. Each call reads
// /proc anew, which lets callers poll it.
bool groupAlive(pid_t group)
{
    for (const ProcessStat& process : processes()) {
        if (process.group == group && !process.ended)
            return true;
    }
    return false;
}
} // namespace

// The office has a session of its own; a process that started it and was killed (no clean end)
// must not leave it running.
TEST(CalcOfficeLifetime, TheOfficeEndsWhenTheProcessThatStartedItIsKilled)
{
    // The office is started by a helper program, since the process that started it has to be
    // killed without ending the tests.
    QProcess holder;
    holder.start(QStringLiteral(OFFICE_HOLDER_PATH), QStringList());
    ASSERT_TRUE(holder.waitForStarted());
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!said.contains('\n') && clock.elapsed() < 120000) {
        holder.waitForReadyRead(1000);
        said += holder.readAllStandardOutput();
    }
    ASSERT_EQ(said, QByteArray("ready\n"));
    pid_t office = 0;
    // The office's first process is the holder's direct child; its pid serves below as the group's
    // number, because it leads a session of its own.
    for (const ProcessStat& process : processes()) {
        if (process.parent == holder.processId() && process.name == QLatin1String("oosplash"))
            office = process.pid;
    }
    ASSERT_GT(office, 0);
    ASSERT_TRUE(groupAlive(office));
    QString profile;
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(office));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    // Arguments in /proc are separated by zero bytes. The prefix is 22 characters long, and what
    // follows it is a file URL.
    for (const QByteArray& argument : commandLine.readAll().split('\0')) {
        if (argument.startsWith("-env:UserInstallation="))
            profile = QUrl(QString::fromLocal8Bit(argument.mid(22))).toLocalFile();
    }
    // The profile and both sockets must exist now; otherwise their absence at the end would prove
    // nothing.
    ASSERT_TRUE(QFileInfo::exists(profile)) << profile.toStdString();
    const QString socket =
        QStringLiteral("/tmp/OSL_PIPE_%1_sx-office-%2-0").arg(::getuid()).arg(holder.processId());
    ASSERT_TRUE(QFileInfo::exists(socket)) << socket.toStdString();
    // The end of this name is not known here, so the sockets the office's group listens on are
    // looked up by their prefix.
    const QStringList instance = SxUnixSockets::listenedOnByGroup(
        office, QStringLiteral("/tmp/OSL_PIPE_%1_SingleOfficeIPC_").arg(::getuid()));
    ASSERT_EQ(instance.size(), 1) << "the office listens for a second start on one socket";
    ASSERT_TRUE(QFileInfo::exists(instance.first()));
    // SIGKILL, so no destructor or exit handler of the holder gets to end the office.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    clock.restart();
    // Polled, as the office needs a moment to end after the holder is gone; ten seconds are the
    // limit.
    while (groupAlive(office) && clock.elapsed() < 10000)
        QThread::msleep(50);
    // Kept before the whole group is killed: that kill stops a failed test from leaving an office
    // behind, and would otherwise decide the answer.
    const bool left = groupAlive(office);
    ::kill(-office, SIGKILL);
    EXPECT_FALSE(left) << "the office outlived the process that started it";
    clock.restart();
    const auto leftBehind = [&] {
        return QFileInfo::exists(profile) || QFileInfo::exists(socket) ||
               QFileInfo::exists(instance.first());
    };
    // The files may go a little after the processes do, so they get five seconds of their own.
    while (leftBehind() && clock.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_FALSE(QFileInfo::exists(profile)) << "its profile is left";
    EXPECT_FALSE(QFileInfo::exists(socket)) << "its socket is left";
    EXPECT_FALSE(QFileInfo::exists(instance.first())) << "its instance socket is left";
}

// The bridge writes to an office that may have just been killed; the write must fail, not end
// the process that has the engine (seen once: the engine's end after a restart, SIGPIPE).
TEST_F(CalcEngineTest, AWriteToADeadPeerFailsInsteadOfEndingTheProcess)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const char byte = 0;
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process.
    // Getting -1 and EPIPE back means that the signal is ignored or handled in a process that has
    // the engine.
    EXPECT_EQ(::write(ends[1], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
}
#endif

} // namespace
