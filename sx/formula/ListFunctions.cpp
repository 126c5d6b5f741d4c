// Prints the functions sx's formula engine evaluates, as the reference lists them: one line of
// names in backticks. `sx_formula_functions --update FILE` writes that line between the
// "formula functions" markers of FILE instead.

#include "SxFormulaCompiler.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

const QString kBegin = QStringLiteral("<!-- formula functions: begin -->\n");
const QString kEnd = QStringLiteral("<!-- formula functions: end -->");

QString functionLine()
{
    QStringList quoted;
    for (const QString& name : SxFormulaCompiler::implementedFunctionNames())
        quoted << QLatin1Char('`') + name + QLatin1Char('`');
    return quoted.join(QStringLiteral(", ")) + QLatin1Char('\n');
}

int update(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const int begin = text.indexOf(kBegin);
    const int end = text.indexOf(kEnd);
    if (begin < 0 || end < begin) {
        std::fprintf(stderr, "%s has no formula functions markers\n", qPrintable(path));
        return 1;
    }
    text.replace(begin + kBegin.size(), end - begin - kBegin.size(), functionLine());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.write(text.toUtf8());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--update"))
        return update(QString::fromLocal8Bit(argv[2]));
    std::fputs(functionLine().toUtf8().constData(), stdout);
    return 0;
}
