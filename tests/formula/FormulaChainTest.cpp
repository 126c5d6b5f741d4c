// evaluateFormula and calculateFormula against a scripted engine: the chain to the calculation
// services, the records handed to the host, the status check, and what is released.

#include "FakeFormulaEngine.h"

#include "functions/FormulaFunctions.h"
#include "functions/KFormulaReleaseError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using formulatest::FakeFormulaEngine;
using formulatest::FakeToken;

namespace {

// Drives calculateFormula, and evaluateFormula for the exception case, through a fake engine whose
// fields a test sets before the call and reads after it. The fixture's calculate() runs one
// formula and passes the JSON to outcomeOf, which checks its shape and reduces it to a flag and a
// text. A test then compares these with the calls, arguments, contexts and released tokens the
// engine recorded. Tokens are fixture members or locals of the test body, so they outlive the call
// that uses their address.
struct Outcome
{
    bool ok;
    QString text;
};

Outcome outcomeOf(const QString& json)
{
    // Text that does not parse gives an empty object, which the size check reports. The type
    // checks matter because toBool() and toString() turn a missing or mistyped value into false or
    // an empty string, which could pass for a real outcome.
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_EQ(object.size(), 2) << json.toStdString();
    EXPECT_TRUE(object.value(QStringLiteral("calculateResult")).isBool()) << json.toStdString();
    EXPECT_TRUE(object.value(QStringLiteral("calculateValue")).isString()) << json.toStdString();
    return {object.value(QStringLiteral("calculateResult")).toBool(),
            object.value(QStringLiteral("calculateValue")).toString()};
}

class FormulaChainTest : public ::testing::Test
{
protected:
    // Counted once the fixture's members exist and compared before they are destroyed, so a
    // difference points to strings taken and not given back while the test body ran.
    void SetUp() override { m_strings = platform::liveStringCount(); }
    void TearDown() override { EXPECT_EQ(platform::liveStringCount(), m_strings); }

    Outcome calculate(const QString& formula = QStringLiteral("=x"))
    {
        return outcomeOf(tessel::calculateFormula(formula));
    }

    FakeFormulaEngine engine;
    FakeToken number = formulatest::number(QStringLiteral("2"));

private:
    long m_strings = 0;
};

TEST_F(FormulaChainTest, ResultIsCompactJsonWithTheKeysInOrder)
{
    // Compared as raw text, because outcomeOf parses the JSON and would hide the key order and the
    // spacing.
    engine.result = &number;
    EXPECT_EQ(tessel::calculateFormula(QStringLiteral("=1+1")),
              QStringLiteral(R"({"calculateResult":true,"calculateValue":"2"})"));
}

TEST_F(FormulaChainTest, HandsTheHostTheFormulaAndTheCompileRecord)
{
    engine.result = &number;
    // Six UTF-16 units with a NUL as the fourth. A hand-over that stopped at the NUL would pass on
    // three of them, so the expected text is built from pointer and length.
    const QString formula = QStringLiteral("=\"a") + QChar(0) + QStringLiteral("b\"");
    calculate(formula);
    EXPECT_EQ(engine.compiledText,
              std::u16string(reinterpret_cast<const char16_t*>(formula.utf16()), formula.size()));
    const HostFormulaEngine::CompileContext& record = engine.compileContext;
    // The cast compares the bit pattern, with the top bit set, whatever the signedness of the
    // field.
    EXPECT_EQ(static_cast<std::uint32_t>(record.flags), 0x80000000u);
    EXPECT_EQ(record.reserved1, 0);
    EXPECT_EQ(record.reserved2, 0);
    EXPECT_EQ(record.sheet, 2);
    EXPECT_EQ(record.position1, 4);
    EXPECT_EQ(record.position2, 7);
    EXPECT_EQ(record.reserved3, 0);
    // The first three arguments are the sheet and position of the compile record above. Comparing
    // whole vectors fixes the number and order of the arguments too.
    EXPECT_EQ(engine.queryArguments, (std::vector<std::int32_t>{2, 4, 7, 0, 0, 1}));
    EXPECT_EQ(engine.finishArguments, (std::vector<std::int32_t>{0, 1, 0, 0, 65535, 0}));
}

TEST_F(FormulaChainTest, StepsRunInOrderAndTheTokenIsReleasedOnce)
{
    engine.result = &number;
    EXPECT_TRUE(calculate().ok);
    EXPECT_EQ(engine.calls,
              (QStringList{"compile", "query", "tell", "evaluate", "finish", "release"}));
    // Tokens are compared by address: exactly one release, and of the very token the engine gave
    // out.
    EXPECT_EQ(engine.released, (std::vector<const HostFormulaEngine::Token*>{&number}));
}

// One scripted answer to the query about the current cell, with the evaluation mode and the
// toldBlank value that must follow from it.
struct CellCase
{
    const char* name;
    std::int32_t answer;
    std::uint32_t mode;
    int told;
};

class CellQuestionCases : public FormulaChainTest, public ::testing::WithParamInterface<CellCase>
{};

TEST_P(CellQuestionCases, ChoosesTheEvaluationMode)
{
    engine.result = &number;
    engine.cellAnswer = GetParam().answer;
    EXPECT_TRUE(calculate().ok);
    EXPECT_EQ(engine.evaluationContext.mode, GetParam().mode);
    EXPECT_EQ(engine.evaluationContext.sheet, 2);
    EXPECT_EQ(engine.evaluationContext.position1, 4);
    EXPECT_EQ(engine.evaluationContext.position2, 7);
    EXPECT_EQ(engine.toldBlank, GetParam().told);
}

// Zero means blank and any other answer means used: -3 gives the same mode as 1, so a test for 1
// or for a positive number would fail here. The two modes differ only in their top two bits,
// 0x40000000 against 0x80000000, and share the low part 0x82.
INSTANTIATE_TEST_SUITE_P(Answers, CellQuestionCases,
                         ::testing::Values(CellCase{"Blank", 0, 0x40000082u, 1},
                                           CellCase{"Used", 1, 0x80000082u, 0},
                                           CellCase{"OtherNonZero", -3, 0x80000082u, 0}),
                         [](const ::testing::TestParamInfo<CellCase>& testInfo) {
                             return testInfo.param.name;
                         });

struct LinkCase
{
    const char* name;
    // A function rather than a value, because the parameters are built before the fixture and its
    // engine exist. The test applies it to its own engine.
    std::function<void(FakeFormulaEngine&)> breakLink;
};

class MissingLinkCases : public FormulaChainTest, public ::testing::WithParamInterface<LinkCase>
{};

TEST_P(MissingLinkCases, FailWithoutCompiling)
{
    // A usable token is ready, so if the broken link were overlooked the outcome would be a
    // successful 2 instead of a failure.
    engine.result = &number;
    GetParam().breakLink(engine);
    const Outcome outcome = calculate();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
    // The chain must be complete before the formula is handed over, so not even the compile step
    // may be recorded.
    EXPECT_TRUE(engine.calls.isEmpty()) << engine.calls.join(',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Chain, MissingLinkCases,
    ::testing::Values(
        LinkCase{"NoEngine", [](FakeFormulaEngine& e) { e.uninstall(); }},
        LinkCase{"NoApplication", [](FakeFormulaEngine& e) { e.hasApplication = false; }},
        LinkCase{"NoWorkbook", [](FakeFormulaEngine& e) { e.hasWorkbook = false; }},
        LinkCase{"NoServices", [](FakeFormulaEngine& e) { e.hasServices = false; }},
        LinkCase{"NoPosition", [](FakeFormulaEngine& e) { e.positionResult = E_FAIL; }},
        LinkCase{"NoSheet", [](FakeFormulaEngine& e) { e.sheetResult = E_FAIL; }}),
    [](const ::testing::TestParamInfo<LinkCase>& testInfo) { return testInfo.param.name; });

// Pairs a compile status with whether calculation may go on. The compile call itself succeeds in
// these cases, so the status alone decides.
class StatusCases : public FormulaChainTest,
                    public ::testing::WithParamInterface<std::tuple<std::int32_t, bool>>
{};

TEST_P(StatusCases, RejectingStatusesFailBeforeEvaluation)
{
    engine.result = &number;
    engine.compileStatus = std::get<0>(GetParam());
    const bool passes = std::get<1>(GetParam());
    const Outcome outcome = calculate();
    EXPECT_EQ(outcome.ok, passes);
    EXPECT_EQ(outcome.text, passes ? QStringLiteral("2") : QStringLiteral("#VALUE"));
    // The text alone would not show when a status was rejected; the call list proves that
    // evaluation was never started.
    EXPECT_EQ(engine.calls.contains(QStringLiteral("evaluate")), passes);
}

// Of 0 to 14, only 0, 9, 10 and 14 pass, and so does -1. Status 9 therefore reaches evaluation and
// gives 2, while status 8 stops with #VALUE.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusCases,
                         ::testing::Values(std::make_tuple(0, true), std::make_tuple(1, false),
                                           std::make_tuple(2, false), std::make_tuple(3, false),
                                           std::make_tuple(4, false), std::make_tuple(5, false),
                                           std::make_tuple(6, false), std::make_tuple(7, false),
                                           std::make_tuple(8, false), std::make_tuple(9, true),
                                           std::make_tuple(10, true), std::make_tuple(11, false),
                                           std::make_tuple(12, false), std::make_tuple(13, false),
                                           std::make_tuple(14, true), std::make_tuple(-1, true)),
                         [](const ::testing::TestParamInfo<StatusCases::ParamType>& testInfo) {
                             const std::int32_t status = std::get<0>(testInfo.param);
                             // Test names may not contain a minus sign, so -1 becomes Minus1.
                             return (status < 0 ? std::string("Minus") + std::to_string(-status)
                                                : std::to_string(status));
                         });

TEST_F(FormulaChainTest, CompileFailureFails)
{
    engine.result = &number;
    engine.compileResult = E_FAIL;
    const Outcome outcome = calculate();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
    // Nothing follows a failed compile, neither the query about the cell nor a release, since no
    // token was given out yet.
    EXPECT_EQ(engine.calls, QStringList{QStringLiteral("compile")});
}

TEST_F(FormulaChainTest, EvaluationFailureReleasesATokenThatCameBackAnyway)
{
    engine.result = &number;
    // The engine reports failure but still gives out the token. The caller owns it all the same,
    // so release must not depend on the result code, while the finish step is skipped.
    engine.evaluateResult = E_FAIL;
    const Outcome outcome = calculate();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
    EXPECT_EQ(engine.released, (std::vector<const HostFormulaEngine::Token*>{&number}));
    EXPECT_FALSE(engine.calls.contains(QStringLiteral("finish")));
}

TEST_F(FormulaChainTest, SuccessWithoutATokenKeepsTheNoResultText)
{
    // No token is set, so nothing replaces the starting text. The flag is what tells this case
    // from a failure, which carries the same #VALUE.
    const Outcome outcome = calculate();
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
    EXPECT_TRUE(engine.released.empty());
}

TEST_F(FormulaChainTest, ArrayResultReplacesTheText)
{
    // The dimensions are columns, then rows: 2 and 1 make a single row, so the values are joined
    // by a comma and not a semicolon.
    FakeToken matrix = formulatest::array(
        HostFormulaEngine::MatrixKind, 2, 1,
        {formulatest::number(QStringLiteral("1")), formulatest::string(QStringLiteral("b"))});
    engine.result = &matrix;
    const Outcome outcome = calculate();
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("{1,\"b\"}"));
}

TEST_F(FormulaChainTest, EmptyArrayResultIsAnEmptyText)
{
    // An array without elements overwrites the starting #VALUE with an empty text and does not
    // leave a pair of braces.
    FakeToken grid = formulatest::array(HostFormulaEngine::GridKind, 0, 0, {});
    engine.result = &grid;
    const Outcome outcome = calculate();
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.text, QString());
}

TEST_F(FormulaChainTest, ReleaseFailureIsRaisedWithTheHostsCode)
{
    engine.result = &number;
    engine.releaseResult = E_UNEXPECTED;
    QString text = QStringLiteral("#VALUE");
    try {
        // Called directly because calculateFormula turns this exception into a failed outcome, as
        // the next test shows.
        tessel::evaluateFormula(QStringLiteral("=1"), text);
        ADD_FAILURE() << "no exception";
    } catch (const tessel::KFormulaReleaseError& error) {
        EXPECT_EQ(error.code(), E_UNEXPECTED);
    }
}

TEST_F(FormulaChainTest, ReleaseFailureReachesThePageAsAFailedCalculation)
{
    // Evaluation itself succeeds with 2, yet the failed release voids it: the page gets #VALUE and
    // not the text already found.
    engine.result = &number;
    engine.releaseResult = E_UNEXPECTED;
    const Outcome outcome = calculate();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, QStringLiteral("#VALUE"));
}

} // namespace
