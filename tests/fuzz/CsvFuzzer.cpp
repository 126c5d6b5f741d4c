// A CSV file as sx reads it with --workbook: into the first sheet of a new workbook, from A1.

#include "FuzzSupport.h"

#include "SxWorkbookModel.h"
#include "sheet/SxSheetModel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SxWorkbookModel workbook;
    workbook.addSheet(QStringLiteral("Sheet1"));
    SxSheetModel sheet(&workbook, 0);
    QString error;
    const int entered =
        sheet.loadCsv(QByteArray(reinterpret_cast<const char*>(data), int(size)), &error);
    fuzzsupport::require(entered >= 0 || !error.isEmpty(), "a refused file says why");
    return 0;
}
