// The reference's list of sx's formula functions is the engine's own: the line between the
// markers in docs/javascript-api.md names exactly what the probe finds.

#include "SxFormulaCompiler.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(FormulaFunctionList, TheReferenceListsWhatTheEngineEvaluates)
{
    QFile file(QStringLiteral(TESSEL_SOURCE_DIR "/docs/javascript-api.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QString begin = QStringLiteral("<!-- formula functions: begin -->");
    const int from = text.indexOf(begin);
    const int to = text.indexOf(QStringLiteral("<!-- formula functions: end -->"));
    ASSERT_TRUE(from >= 0 && to > from);
    QStringList listed;
    auto names = QRegularExpression(QStringLiteral("`([A-Z0-9.]+)`"))
                     .globalMatch(text.mid(from + begin.size(), to - from - begin.size()));
    while (names.hasNext())
        listed << names.next().captured(1);
    const QStringList probed = SxFormulaCompiler::implementedFunctionNames();
    EXPECT_FALSE(probed.isEmpty());
    EXPECT_EQ(listed, probed) << "run sx_formula_functions --update docs/javascript-api.md";
}

} // namespace
