// The libixion engine's own operations, beyond what calculateFormula reaches: the services'
// checks, token ownership, conversions and the general format.

#include "SxFormulaCompiler.h"
#include "SxGeneralFormat.h"
#include "SxIxionFormulaEngine.h"
#include "SxWorkbookModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Engine = HostFormulaEngine;

// Works the engine through its calculation services: a text is compiled for one cell, the compiled
// formula is evaluated for that cell or another, and the resulting token is read as text, as a
// variant or as a grid. The sheet holds 1, "t" and FALSE in A1:C1. A token returned by an
// evaluation belongs to the test, which must hand it to releaseToken before TearDown compares the
// live tokens and strings with what they were at the start. The number cases near the end need no
// engine and call SxGeneralFormat directly.
class IxionEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before the workbook is filled, so that TearDown compares with a start that need not
        // be zero.
        m_strings = platform::liveStringCount();
        ASSERT_EQ(workbook.addSheet(QStringLiteral("Sheet1")), 0);
        ASSERT_TRUE(workbook.setNumber(0, 0, 0, 1));
        ASSERT_TRUE(workbook.setString(0, 0, 1, QStringLiteral("t")));
        ASSERT_TRUE(workbook.setBoolean(0, 0, 2, false));
        engine.setWorkbook(&workbook);
        // The services are reached through the active workbook, so setWorkbook has to come first.
        services = engine.coreApplication()->activeWorkbook()->calculationServices();
        ASSERT_NE(services, nullptr);
    }

    void TearDown() override
    {
        // Runs while the engine and the workbook still exist, so their destructors cannot cover up
        // a token that a test forgot.
        EXPECT_EQ(engine.liveTokenCount(), 0u);
        EXPECT_EQ(platform::liveStringCount(), m_strings);
    }

    // Row and column count from 0, so (5, 5) is F6. The flags are ones that compile accepts; with
    // flags of 0 it refuses the context, as a test below shows.
    Engine::CompileContext contextFor(std::int32_t row, std::int32_t column) const
    {
        return {static_cast<std::int32_t>(Engine::CompileFlags), 0, 0, 0, row, column, 0};
    }

    // The default cell F6 lies outside the cells that the formulas refer to, so none of them
    // refers to itself by default.
    HRESULT compile(const std::u16string& text, std::unique_ptr<Engine::CompiledFormula>* formula,
                    std::int32_t* status, std::int32_t row = 5, std::int32_t column = 5)
    {
        // The length is passed separately and leaves out the terminating NUL.
        return services->compile(text.data(), static_cast<std::int32_t>(text.size()),
                                 contextFor(row, column), formula, status);
    }

    // Compiles and evaluates at F6; the caller releases the token.
    Engine::Token* evaluate(const std::u16string& text)
    {
        std::unique_ptr<Engine::CompiledFormula> formula;
        // Starts at a value other than the expected 0, so a compile that never sets the status is
        // noticed.
        std::int32_t status = -1;
        EXPECT_EQ(compile(text, &formula, &status), S_OK);
        EXPECT_EQ(status, 0);
        Engine::Token* token = nullptr;
        // The expectations above do not stop the test, so a failed compile gets this far. The
        // caller then receives null.
        if (formula) {
            EXPECT_EQ(formula->evaluate({Engine::EvaluateInBlankCell, 0, 5, 5}, &token), S_OK);
        }
        // The compiled formula is destroyed on return while the token lives on, so a token must
        // not depend on the formula that produced it.
        return token;
    }

    SxWorkbookModel workbook;
    SxIxionFormulaEngine engine;
    Engine::CalculationServices* services = nullptr;

private:
    long m_strings = 0;
};

TEST_F(IxionEngineTest, ServicesReportTheCurrentCellAndSheet)
{
    // Counted from 0, this is D8.
    ASSERT_TRUE(workbook.setCurrentCell(7, 3));
    std::int32_t row = -1;
    std::int32_t column = -1;
    std::int32_t sheet = -1;
    EXPECT_EQ(services->cellPosition(&row, &column), S_OK);
    EXPECT_EQ(services->sheetIndex(&sheet), S_OK);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(sheet, 0);
}

// The first three arguments are sheet, row and column. A1 and B1 hold content and J10 does not.
// Sheet 3 does not exist and gives the same 0 as an empty cell, not an error of its own.
TEST_F(IxionEngineTest, CellQuestionTellsWhetherTheCellHoldsContent)
{
    EXPECT_EQ(services->queryCell(0, 0, 0, 0, 0, 1), 1);
    EXPECT_EQ(services->queryCell(0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(services->queryCell(0, 9, 9, 0, 0, 1), 0);
    EXPECT_EQ(services->queryCell(3, 0, 0, 0, 0, 1), 0);
}

struct CompileStatusCase
{
    const char* name;
    const char16_t* formula;
    // The precise reason. Syntax errors, unknown functions and references outside the sheets all
    // return E_FAIL, and only this value tells them apart.
    std::int32_t status;
    HRESULT result;
};

class CompileStatusCases : public IxionEngineTest,
                           public ::testing::WithParamInterface<CompileStatusCase>
{};

TEST_P(CompileStatusCases, NameWhyCompilationFailed)
{
    std::unique_ptr<Engine::CompiledFormula> formula;
    std::int32_t status = -1;
    EXPECT_EQ(compile(GetParam().formula, &formula, &status), GetParam().result);
    EXPECT_EQ(status, GetParam().status);
    // A formula is handed out exactly when the status is Compiled, so callers may test either.
    EXPECT_EQ(formula != nullptr, GetParam().status == SxFormulaCompiler::Compiled);
}

// NOSUCH is no known function, while SQRT is known but not evaluated, hence E_NOTIMPL instead of
// E_FAIL. 0xD800 is half of a surrogate pair with no other half, so that text is not valid UTF-16.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CompileStatusCases,
    ::testing::Values(CompileStatusCase{"Compiled", u"=A1+1", SxFormulaCompiler::Compiled, S_OK},
                      CompileStatusCase{"Syntax", u"=1+", SxFormulaCompiler::SyntaxError, E_FAIL},
                      CompileStatusCase{"UnknownFunction", u"=NOSUCH(1)",
                                        SxFormulaCompiler::UnknownFunction, E_FAIL},
                      CompileStatusCase{"Unsupported", u"=SQRT(4)",
                                        SxFormulaCompiler::UnsupportedFunction, E_NOTIMPL},
                      CompileStatusCase{"InvalidText", u"=\xD800", SxFormulaCompiler::InvalidText,
                                        E_INVALIDARG},
                      CompileStatusCase{"OutsideTheSheets", u"=1:2147483648",
                                        SxFormulaCompiler::OutsideTheSheets, E_FAIL}),
    [](const ::testing::TestParamInfo<CompileStatusCase>& testInfo) {
        return testInfo.param.name;
    });

// Each call spoils one thing and leaves the rest valid, so a refusal can be traced to one cause:
// the flags, the row, the sheet, then the text pointer.
TEST_F(IxionEngineTest, CompileRefusesContextsOutsideTheWorkbook)
{
    std::unique_ptr<Engine::CompiledFormula> formula;
    std::int32_t status = 0;
    const std::u16string text = u"=1";
    Engine::CompileContext context = contextFor(0, 0);
    context.flags = 0;
    EXPECT_EQ(services->compile(text.data(), 2, context, &formula, &status), E_INVALIDARG);
    // Rows count from 0, so kRowCount itself is the first row past the end.
    context = contextFor(SxWorkbookModel::kRowCount, 0);
    EXPECT_EQ(services->compile(text.data(), 2, context, &formula, &status), E_INVALIDARG);
    context = contextFor(0, 0);
    // The workbook has one sheet, so the only valid index is 0.
    context.sheet = 1;
    EXPECT_EQ(services->compile(text.data(), 2, context, &formula, &status), E_INVALIDARG);
    EXPECT_EQ(services->compile(nullptr, 2, contextFor(0, 0), &formula, &status), E_INVALIDARG);
    EXPECT_EQ(status, SxFormulaCompiler::InvalidContext);
    EXPECT_EQ(formula, nullptr);
}

TEST_F(IxionEngineTest, EvaluateRefusesUnknownModes)
{
    std::unique_ptr<Engine::CompiledFormula> formula;
    std::int32_t status = -1;
    ASSERT_EQ(compile(u"=1", &formula, &status), S_OK);
    Engine::Token* token = nullptr;
    // The formula itself compiled, so the refusal comes from the mode alone. The token stays null
    // and there is nothing to release.
    EXPECT_EQ(formula->evaluate({0x82u, 0, 5, 5}, &token), E_INVALIDARG);
    EXPECT_EQ(token, nullptr);
}

TEST_F(IxionEngineTest, RelativeReferencesFollowTheEvaluatedCell)
{
    std::unique_ptr<Engine::CompiledFormula> formula;
    std::int32_t status = -1;
    ASSERT_EQ(compile(u"=A1", &formula, &status, 1, 0), S_OK); // the cell above A2
    Engine::Token* token = nullptr;
    ASSERT_EQ(formula->evaluate({Engine::EvaluateInUsedCell, 0, 1, 1}, &token), S_OK);
    QString text;
    // The string comes back without quotes here, unlike the calculateValue of calculateFormula,
    // which puts quotes around it.
    EXPECT_TRUE(engine.tokenToText(*token, &text));
    EXPECT_EQ(text, QStringLiteral("t")) << "evaluated for B2, the reference is B1";
    EXPECT_EQ(engine.releaseToken(token), S_OK);
}

// Compiled at one cell, evaluated at another: the relative reference moves with the cell.
struct MovedReferenceCase
{
    const char* name;
    const char16_t* formula;
    // The cell of the evaluation, counted from 0. The formula is compiled at B2 in each case.
    std::int32_t row;
    std::int32_t column;
    QString text;
};

class MovedReferenceCases : public IxionEngineTest,
                            public ::testing::WithParamInterface<MovedReferenceCase>
{};

TEST_P(MovedReferenceCases, ResolveAtTheEvaluatedCell)
{
    std::unique_ptr<Engine::CompiledFormula> formula;
    std::int32_t status = -1;
    ASSERT_EQ(compile(GetParam().formula, &formula, &status, 1, 1), S_OK); // at B2
    Engine::Token* token = nullptr;
    ASSERT_EQ(formula->evaluate({Engine::EvaluateInUsedCell, 0, GetParam().row, GetParam().column},
                                &token),
              S_OK);
    QString text;
    EXPECT_TRUE(engine.tokenToText(*token, &text));
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(engine.releaseToken(token), S_OK);
}

// Compiled at B2, =A1 means one row up and one column left. From C2 that is B1, "t"; from A1 it is
// row -1, hence #REF!. SUM(B2:C3) covers its own cell and the next row and column, so at A1 it
// becomes A1:B2 and adds up to 1, the text in B1 not counting. SUM(A1:B1) moved to D1 keeps valid
// columns, C to D, but its row is -1.
INSTANTIATE_TEST_SUITE_P(
    Moves, MovedReferenceCases,
    ::testing::Values(
        // =A1 at B2 is the cell above and to the left.
        MovedReferenceCase{"OntoAnotherCell", u"=A1", 1, 2, QStringLiteral("t")},
        // =B2 at B2 is the cell itself, wherever it is evaluated.
        MovedReferenceCase{"OntoTheEvaluatedCell", u"=B2", 0, 0, QStringLiteral("1")},
        MovedReferenceCase{"RangeOntoTheEvaluatedCell", u"=SUM(B2:C3)", 0, 0, QStringLiteral("1")},
        MovedReferenceCase{"OffTheSheet", u"=A1", 0, 0, QStringLiteral("#REF!")},
        MovedReferenceCase{"RangeOffTheSheet", u"=SUM(A1:B1)", 0, 3, QStringLiteral("#REF!")}),
    [](const ::testing::TestParamInfo<MovedReferenceCase>& testInfo) {
        return testInfo.param.name;
    });

// A grid owns its elements, so releasing one is refused and leaves the grid intact. The grid
// itself can be released once; a second attempt is answered like a null pointer.
TEST_F(IxionEngineTest, TokensAreReleasedOnceAndElementsNever)
{
    Engine::Token* grid = evaluate(u"=A1:C1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Engine::kindOf(*grid), Engine::GridKind);
    const Engine::Token* element = engine.gridElementKeepingEmpty(*grid, 0, 0);
    ASSERT_NE(element, nullptr);
    // The cast is needed because elements are handed out as const while releaseToken takes a
    // mutable pointer.
    EXPECT_EQ(engine.releaseToken(const_cast<Engine::Token*>(element)), E_INVALIDARG);
    EXPECT_EQ(engine.releaseToken(grid), S_OK);
    EXPECT_EQ(engine.releaseToken(grid), E_INVALIDARG);
    EXPECT_EQ(engine.releaseToken(nullptr), E_INVALIDARG);
}

TEST_F(IxionEngineTest, ArrayAccessChecksKindAndBounds)
{
    Engine::Token* grid = evaluate(u"=A1:C1");
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    EXPECT_EQ(engine.gridBounds(*grid, &columns, &rows), S_OK);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 1);
    // A grid and a matrix are different kinds. The matrix functions refuse a grid instead of
    // treating it as an array of the same shape.
    EXPECT_EQ(engine.matrixBounds(*grid, &columns, &rows), E_INVALIDARG);
    EXPECT_EQ(engine.matrixElement(*grid, 0, 0), nullptr);
    // The column comes before the row. A1:C1 has columns 0 to 2 and row 0 only, so 3 is the first
    // column outside, and a negative row is refused too.
    EXPECT_EQ(engine.gridElement(*grid, 3, 0), nullptr);
    EXPECT_EQ(engine.gridElement(*grid, 0, -1), nullptr);
    EXPECT_TRUE(engine.gridKeepsEmpty(*grid));
    EXPECT_EQ(engine.releaseToken(grid), S_OK);

    Engine::Token* number = evaluate(u"=1");
    // On a single number the bounds call fails, while gridKeepsEmpty has no error to return and
    // simply answers false.
    EXPECT_EQ(engine.gridBounds(*number, &columns, &rows), E_INVALIDARG);
    EXPECT_FALSE(engine.gridKeepsEmpty(*number));
    EXPECT_EQ(engine.releaseToken(number), S_OK);
}

// Column 0 of C1:D1 is the FALSE in C1 and column 1 the empty D1. The same empty cell is blank
// through one accessor and the number 0 through the other. Only blanks are changed this way: FALSE
// stays a boolean and does not turn into 0.
TEST_F(IxionEngineTest, PlainGridAccessReadsEmptyCellsAsZero)
{
    Engine::Token* grid = evaluate(u"=C1:D1");
    QString text;
    const Engine::Token* keeping = engine.gridElementKeepingEmpty(*grid, 1, 0);
    EXPECT_EQ(Engine::kindOf(*keeping), Engine::BlankKind);
    const Engine::Token* plain = engine.gridElement(*grid, 1, 0);
    ASSERT_EQ(Engine::kindOf(*plain), Engine::NumberKind);
    EXPECT_TRUE(engine.tokenToText(*plain, &text));
    EXPECT_EQ(text, QStringLiteral("0"));
    const Engine::Token* boolean = engine.gridElement(*grid, 0, 0);
    EXPECT_EQ(Engine::kindOf(*boolean), Engine::BooleanKind);
    EXPECT_TRUE(engine.tokenToText(*boolean, &text));
    EXPECT_EQ(text, QStringLiteral("FALSE"));
    EXPECT_EQ(engine.releaseToken(grid), S_OK);
}

struct VariantCase
{
    const char* name;
    const char16_t* formula;
    VARTYPE type;
    // The text after conversion to a variant and the general format, so it also shows that errors
    // keep their names on the way.
    QString formatted;
};

class VariantCases : public IxionEngineTest, public ::testing::WithParamInterface<VariantCase>
{};

TEST_P(VariantCases, ConvertAndFormatWithTheGeneralFormat)
{
    Engine::Token* token = evaluate(GetParam().formula);
    ASSERT_NE(token, nullptr);
    VARIANT value;
    // A VARIANT on the stack starts with arbitrary contents, so it has to be initialized before it
    // is filled or cleared.
    VariantInit(&value);
    EXPECT_EQ(engine.tokenToVariant(token, &value), S_OK);
    EXPECT_EQ(value.vt, GetParam().type);
    QString text;
    EXPECT_EQ(engine.formatValue(value, engine.builtInFormat(0), &text), S_OK);
    EXPECT_EQ(text, GetParam().formatted);
    // The variant of the string case owns a BSTR that has to be freed here. Releasing the token is
    // a separate step.
    VariantClear(&value);
    EXPECT_EQ(engine.releaseToken(token), S_OK);
}

// A1 is 1, so the product is 2.5. B1 is "t", so joining "x" gives tx, without quotes. Both errors
// arrive as VT_ERROR, and the general format turns each back into its own name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, VariantCases,
    ::testing::Values(VariantCase{"Number", u"=A1*2.5", VT_R8, QStringLiteral("2.5")},
                      VariantCase{"String", u"=B1&\"x\"", VT_BSTR, QStringLiteral("tx")},
                      VariantCase{"Error", u"=1/0", VT_ERROR, QStringLiteral("#DIV/0!")},
                      VariantCase{"ValueError", u"=\"a\"*2", VT_ERROR, QStringLiteral("#VALUE!")}),
    [](const ::testing::TestParamInfo<VariantCase>& testInfo) { return testInfo.param.name; });

// A variant or a text holds one value, so a grid has neither. A null token gets E_POINTER, which a
// caller can tell from the type mismatch of a grid.
TEST_F(IxionEngineTest, ArraysAndMissingTokensHaveNoVariant)
{
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(engine.tokenToVariant(nullptr, &value), E_POINTER);
    Engine::Token* grid = evaluate(u"=A1:B1");
    EXPECT_EQ(engine.tokenToVariant(grid, &value), DISP_E_TYPEMISMATCH);
    QString text;
    EXPECT_FALSE(engine.tokenToText(*grid, &text));
    EXPECT_EQ(engine.releaseToken(grid), S_OK);
}

// Index 0 is the only one of the two tried that names a format; index 1 gives an empty string. The
// format's name is matched without regard to case, while a digit pattern such as 0.00 is refused
// and not approximated.
TEST_F(IxionEngineTest, OnlyTheGeneralFormatIsBuiltIn)
{
    EXPECT_EQ(engine.builtInFormat(0), QStringLiteral("General"));
    EXPECT_TRUE(engine.builtInFormat(1).isEmpty());
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R8;
    value.dblVal = 1;
    QString text;
    EXPECT_EQ(engine.formatValue(value, QStringLiteral("0.00"), &text), E_INVALIDARG);
    EXPECT_EQ(engine.formatValue(value, QStringLiteral("general"), &text), S_OK);
}

struct NumberCase
{
    const char* name;
    double value;
    QString text;
};

class GeneralNumberCases : public ::testing::TestWithParam<NumberCase>
{};

TEST_P(GeneralNumberCases, Format)
{
    EXPECT_EQ(SxGeneralFormat::number(GetParam().value), GetParam().text);
}

// Plain notation holds up to fifteen digits: fifteen nines are written out, and 1e15, with
// sixteen, turns to an exponent. At the small end 0.0001 is still plain and 0.00001234 is not. Two
// thirds is rounded at the fifteenth digit, which makes the last one a 7. Negative zero loses its
// sign, and infinity and NaN both become #NUM!.
INSTANTIATE_TEST_SUITE_P(
    Numbers, GeneralNumberCases,
    ::testing::Values(NumberCase{"Integer", 42, QStringLiteral("42")},
                      NumberCase{"NegativeZero", -0.0, QStringLiteral("0")},
                      NumberCase{"Fifteen9s", 999999999999999.0, QStringLiteral("999999999999999")},
                      NumberCase{"FromE15", 1e15, QStringLiteral("1E+15")},
                      NumberCase{"BelowE4", 0.00001234, QStringLiteral("1.234E-05")},
                      NumberCase{"AtE4", 0.0001, QStringLiteral("0.0001")},
                      NumberCase{"FifteenDigits", 2.0 / 3.0, QStringLiteral("0.666666666666667")},
                      NumberCase{"Infinity", std::numeric_limits<double>::infinity(),
                                 QStringLiteral("#NUM!")},
                      NumberCase{"NotANumber", std::nan(""), QStringLiteral("#NUM!")}),
    [](const ::testing::TestParamInfo<NumberCase>& testInfo) { return testInfo.param.name; });

} // namespace
