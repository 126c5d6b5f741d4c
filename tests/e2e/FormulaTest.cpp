// Formulas in sx's pane: calculateFormula answers text, and formulas see the workbook sx opened
// from a CSV file, error values included, on the office engine too where it is built.

#include "EveryFunctionPage.h"

namespace {

// sx with `csv` as its workbook (and `options` before it) and formula.html in its pane: the
// page's "formulas" report, each formula's calculateFormula answer under its text; empty, with
// a failure, when sx did not start or the page never reported.
QJsonObject formulasOver(SxProcess& sx, const char* csv, const QStringList& options = {})
{
    const QString file = sx.writeFile(QStringLiteral("book.csv"), csv);
    if (!sx.start(options + QStringList{QStringLiteral("--workbook"), file,
                                        QStringLiteral("--open-pane"),
                                        SxProcess::pageUrl(QStringLiteral("formula.html")),
                                        QStringLiteral("--pane-title"), QStringLiteral("F")})) {
        ADD_FAILURE() << "sx did not start\n" << sx.log().toStdString();
        return {};
    }
    const QJsonObject report = sx.waitForReport(QStringLiteral("formulas"));
    if (report.contains(QStringLiteral("timeout"))) {
        ADD_FAILURE() << "no formulas report\n" << sx.log().toStdString();
        return {};
    }
    return report;
}

QString valueOf(const QJsonObject& report, const char* formula)
{
    return report.value(QLatin1String(formula))
        .toObject()
        .value(QStringLiteral("calculateValue"))
        .toString();
}

} // namespace

TEST_F(EveryFunction, CalculateFormulaAnswersText)
{
    EXPECT_TRUE(direct.value(QStringLiteral("calculateFormula")).isString());
}

TEST(MiniProgram, FormulasSeeTheWorkbookOpenedFromCsv)
{
    SxProcess sx;
    // Row 1 stays empty: formulas are evaluated at the current cell, A1.
    const QJsonObject r = formulasOver(sx, ",\n=1+2,hello\n4,\"a,b\"\n");
    ASSERT_FALSE(r.isEmpty());
    const auto value = [&](const char* formula) { return valueOf(r, formula); };
    EXPECT_EQ(value("=A3*2"), QStringLiteral("8"));
    EXPECT_EQ(value("=B3"), QStringLiteral("\"a,b\"")) << "a quoted field keeps its comma";
    EXPECT_EQ(value("=SUM(A2:A3)"), QStringLiteral("7")) << "A2 holds the formula =1+2";
    EXPECT_EQ(value("=B2&\"!\""), QStringLiteral("\"hello!\""));
    EXPECT_EQ(value("=SUM(A1:A3)"), QStringLiteral("7")) << "a range that holds the current cell";
    EXPECT_EQ(value("=A1+A3"), QStringLiteral("4")) << "the current cell itself";
    EXPECT_GT(value("=NOW()").toDouble(), 46000) << "a serial date, not days since 1970";
    for (const char* refused : {"+1:2147483648", "=1+$", "SUM(A:XFD)"}) {
        const QJsonObject answer = r.value(QLatin1String(refused)).toObject();
        EXPECT_EQ(answer.value(QStringLiteral("calculateResult")), QJsonValue(false)) << refused;
        EXPECT_EQ(answer.value(QStringLiteral("calculateValue")).toString(),
                  QStringLiteral("#VALUE"))
            << refused;
    }
    EXPECT_EQ(sx.quit(), 0);
}

#ifdef SX_HAVE_CALC_ENGINE
TEST(MiniProgram, FormulasOnTheOfficeEngineSeeTheWorkbookOpenedFromCsv)
{
    SxProcess sx;
    const QJsonObject r =
        formulasOver(sx, ",\n=1+2,hello\n4,\"a,b\"\n",
                     {QStringLiteral("--formula-engine"), QStringLiteral("calc")});
    ASSERT_FALSE(r.isEmpty());
    const auto value = [&](const char* formula) { return valueOf(r, formula); };
    EXPECT_EQ(value("=A3*2"), QStringLiteral("8")) << sx.log().toStdString();
    EXPECT_EQ(value("=B3"), QStringLiteral("\"a,b\""));
    EXPECT_EQ(value("=SUM(A2:A3)"), QStringLiteral("7")) << "A2 holds the formula =1+2";
    EXPECT_EQ(value("=SUM(A1:A3)"), QStringLiteral("7")) << "a range that holds the current cell";
    EXPECT_EQ(value("=ROUND(A3/3,2)"), QStringLiteral("1.33")) << "a function ixion lacks";
    EXPECT_GT(value("=NOW()").toDouble(), 46000) << "a serial date";
    EXPECT_EQ(r.value(QStringLiteral("=1+$")).toObject().value(QStringLiteral("calculateResult")),
              QJsonValue(false));
    EXPECT_EQ(sx.quit(), 0);
}
#endif

// One-cell files like these made ixion throw out of sx at start (exit code 134).
TEST(MiniProgram, FormulasTheWorkbookRefusesLoadAsErrorValues)
{
    SxProcess sx;
    const QJsonObject r = formulasOver(sx, "=$8,=+1:2147483648\n=S1:Z,=D:2\n");
    ASSERT_FALSE(r.isEmpty());
    // A1 holds =$8: ixion answers its general error for arithmetic on an error value.
    const QJsonObject sum = r.value(QStringLiteral("=A1+A3")).toObject();
    EXPECT_EQ(sum.value(QStringLiteral("calculateResult")).toBool(false), true);
    EXPECT_EQ(sum.value(QStringLiteral("calculateValue")).toString(), QStringLiteral("#ERR!"));
    EXPECT_EQ(sx.quit(), 0);
}
