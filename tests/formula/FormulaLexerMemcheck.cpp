// Texts that made ixion's lexer and name resolver read past the formula text. Run under
// valgrind (ctest: formula_lexer_memcheck), which sees reads past the heap block that holds the
// text ixion is given; each text is longer than a short string's inline buffer.

#include "SxWorkbookModel.h"

#include <QString>

#include <cstdio>

int main()
{
    SxWorkbookModel workbook;
    workbook.addSheet(QStringLiteral("Sheet1"));
    workbook.addSheet(QString(40, QLatin1Char('L')));
    const QString longSheetName(40, QLatin1Char('L'));
    const QStringList texts = {
        // Refused: read on without bound.
        QStringLiteral("=1+1+1+1+1+1+1+1+$"),
        QStringLiteral("=SUM(1,2,3,4,5,6,$)"),
        // Compiled from a padded copy: read a few bytes past the end.
        QStringLiteral("=Sheet1+Sheet1+Sheet1"),
        QStringLiteral("=1+1+1+1+1+1+1+1+1+1.1"),
        QStringLiteral("=1+1+1+1+1+1+1+1+ASheet1"),
        QLatin1Char('=') + longSheetName,
        QStringLiteral("=1+") + longSheetName + QStringLiteral("+1"),
    };
    int compiled = 0;
    for (const QString& text : texts) {
        if (workbook.setFormula(0, 0, 0, text))
            ++compiled;
    }
    std::printf("%d of %d texts compiled\n", compiled, int(texts.size()));
    return 0;
}
