// Formula text to result: calculateFormula as the add-in runs it, on sx's libixion engine over
// a small sheet (numbers in A1:B1, a text in A2), evaluated at J10.

#include "FuzzSupport.h"

#include "SxIxionFormulaEngine.h"
#include "SxWorkbookModel.h"

#include "functions/FormulaFunctions.h"

#include "host/base/HostRuntime.h"

namespace {

struct Host
{
    Host()
    {
        HostRuntime::install(&runtime);
        workbook.addSheet(QStringLiteral("Sheet1"));
        workbook.setNumber(0, 0, 0, 1);
        workbook.setNumber(0, 0, 1, 2);
        workbook.setString(0, 1, 0, QStringLiteral("text"));
        workbook.setCurrentCell(9, 9);
        engine.setWorkbook(&workbook);
        HostFormulaEngine::install(&engine);
    }

    HostRuntime runtime;
    SxWorkbookModel workbook;
    SxIxionFormulaEngine engine;
};

Host* host = nullptr; // made once, lives as long as the process

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    host = new Host;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString answer = tessel::calculateFormula(fuzzsupport::textOf(data, size));
    fuzzsupport::require(answer.startsWith(QLatin1String("{\"calculateResult\":")),
                         "the answer is the JSON object of a calculation");
    fuzzsupport::require(host->engine.liveTokenCount() == 0, "every token is released");
    return 0;
}
