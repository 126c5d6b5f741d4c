// calculateFormula as a page calls it: through the extension object and the function table,
// on the libixion engine.

#include "FakeFormulaEngine.h"
#include "FakeHost.h"

#include "SheetEngineTest.h"

#include "functions/FormulaFunctions.h"

#include <gtest/gtest.h>

using fakehost::FakeHost;

namespace {

// Calls calculateFormula from a fake page and checks the call's status, the type of the returned
// value and the exact JSON text. The inherited fixture supplies the real engine over a sheet with
// 1 and 2 in A1:B1. The last test stands apart from the fixture and installs a recording engine
// instead, to show that a call with the wrong number of arguments does not reach it.
class FormulaPageTest : public SheetEngineTest
{
protected:
    // Constructed after the inherited engine scope and destroyed before it, so the engine is
    // installed for the host's whole life.
    FakeHost host;
};

struct PageCase
{
    const char* name;
    QString formula;
    // Compared character by character, so the order of the keys and the escaping count as well.
    QString json;
};

class PageCases : public FormulaPageTest, public ::testing::WithParamInterface<PageCase>
{};

TEST_P(PageCases, AnswerTheJsonTextAsAString)
{
    const fakehost::CallResult answer =
        host.page().call(QStringLiteral("calculateFormula"), {FakeHost::str(GetParam().formula)});
    EXPECT_EQ(answer.status, HostJsCallHandled);
    EXPECT_EQ(answer.value.type(), VT_BSTR);
    EXPECT_EQ(answer.text(), GetParam().json);
}

// A string result carries its own quotes, which JSON then escapes. A range of one row is written
// as {1,2}. The text with the NUL gives 2 and not 7, as "+5" lies behind the NUL.
INSTANTIATE_TEST_SUITE_P(
    Formulas, PageCases,
    ::testing::Values(
        PageCase{"OnePlusOne", QStringLiteral("=1+1"),
                 QStringLiteral(R"({"calculateResult":true,"calculateValue":"2"})")},
        PageCase{"String", QStringLiteral("=\"abc\""),
                 QStringLiteral(R"({"calculateResult":true,"calculateValue":"\"abc\""})")},
        PageCase{"Range", QStringLiteral("=A1:B1"),
                 QStringLiteral(R"({"calculateResult":true,"calculateValue":"{1,2}"})")},
        PageCase{"SyntaxError", QStringLiteral("=1+"),
                 QStringLiteral(R"({"calculateResult":false,"calculateValue":"#VALUE"})")},
        // A string argument is read up to its first NUL.
        PageCase{"TextAfterNul", QStringLiteral("=1+1") + QChar(0) + QStringLiteral("+5"),
                 QStringLiteral(R"({"calculateResult":true,"calculateValue":"2"})")}),
    [](const ::testing::TestParamInfo<PageCase>& testInfo) { return testInfo.param.name; });

// The call still counts as handled: the failure is reported inside the JSON and not by the call's
// status.
TEST_F(FormulaPageTest, WithoutAWorkbookThePageGetsAFailedCalculation)
{
    engine.setWorkbook(nullptr);
    const fakehost::CallResult answer = host.page().call(QStringLiteral("calculateFormula"),
                                                         {FakeHost::str(QStringLiteral("=1+1"))});
    EXPECT_EQ(answer.status, HostJsCallHandled);
    EXPECT_EQ(answer.text(),
              QStringLiteral(R"({"calculateResult":false,"calculateValue":"#VALUE"})"));
}

TEST(FormulaPage, WrongArgumentCountsAreRefusedWithoutEvaluating)
{
    // Declared outside the host's block so that its record of calls can still be read once the
    // host is gone.
    formulatest::FakeFormulaEngine engine;
    {
        FakeHost host;
        // One list with no argument and one with two, the counts on either side of the single
        // argument the function takes.
        const std::vector<std::vector<HostJsValue>> wrong = {
            {}, {FakeHost::str(QStringLiteral("=1")), FakeHost::str(QStringLiteral("=2"))}};
        for (const std::vector<HostJsValue>& arguments : wrong) {
            const fakehost::CallResult answer =
                host.page().call(QStringLiteral("calculateFormula"), arguments);
            EXPECT_EQ(answer.status, HostJsCallRefused) << arguments.size() << " arguments";
            // A refused call leaves the result empty, without even the "#VALUE" JSON of a failed
            // calculation.
            EXPECT_EQ(answer.value.type(), VT_EMPTY);
        }
    }
    EXPECT_TRUE(engine.calls.isEmpty()) << engine.calls.join(',').toStdString();
}

} // namespace
