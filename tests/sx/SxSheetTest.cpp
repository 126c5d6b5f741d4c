// sx's workbook files and sheet grid without a browser: reading a CSV file whole, refusing what
// is not text, and loading all cells before one calculation.

#include "SxWorkbookModel.h"
#include "sheet/SxCsvReader.h"
#include "sheet/SxSheetModel.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the decode table. In the refused rows `decoded` stays empty and is not compared,
// because the test then expects its own starting value back.
struct DecodeCase
{
    const char* name;
    QByteArray bytes;
    bool text;
    QString decoded;
};

class DecodeCases : public ::testing::TestWithParam<DecodeCase>
{};

TEST_P(DecodeCases, AcceptOnlyText)
{
    // A non-empty starting value tells an untouched output from a cleared one. It serves the
    // accepted "Empty" row too: there decode must replace "unchanged" with an empty string, not
    // just return true.
    QString text = QStringLiteral("unchanged");
    QString error;
    EXPECT_EQ(SxCsvReader::decode(GetParam().bytes, &text, &error), GetParam().text);
    EXPECT_EQ(text, GetParam().text ? GetParam().decoded : QStringLiteral("unchanged"));
    // The message has to be there exactly when the bytes are refused, so an accepted row that sets
    // it fails as well.
    EXPECT_EQ(error.contains(QLatin1String("not a text file")), !GetParam().text)
        << error.toStdString();
}

// The rows with a NUL byte pass an explicit length (14 and 10), because a QByteArray made from a
// bare literal ends at the first NUL. Two literals are split after a hex escape, since the escape
// would otherwise swallow a following hex digit such as the "1" or the "E". The name of each row
// becomes part of its test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeCases,
    ::testing::Values(DecodeCase{"Plain", "1,2\n3,4\n", true, QStringLiteral("1,2\n3,4\n")},
                      DecodeCase{"Empty", "", true, QString()},
                      DecodeCase{"TabsAndCrLf", "a\tb\r\n", true, QStringLiteral("a\tb\r\n")},
                      DecodeCase{"ByteOrderMark",
                                 "\xEF\xBB\xBF"
                                 "1",
                                 true, QStringLiteral("1")},
                      DecodeCase{"NonAscii", "\xC3\xA9,\xF0\x9F\x98\x80", true,
                                 QStringLiteral("\u00e9,") + QString::fromUtf8("\xF0\x9F\x98\x80")},
                      // fromUtf8 stopped at the NUL and loaded two cells of three lines.
                      DecodeCase{
                          "NulAfterTheFirstLine", QByteArray("1,2\n\0junk\n3,4\n", 14), false, {}},
                      DecodeCase{"Latin1", "caf\xE9", false, {}},
                      DecodeCase{"CutSequenceAtTheEnd", "1,\xC3", false, {}},
                      DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", false, {}},
                      DecodeCase{"OtherControlCharacter", "1\x01", false, {}},
                      DecodeCase{"Binary",
                                 QByteArray("\x7F"
                                            "ELF\x02\x01\x01\0\0\0",
                                            10),
                                 false,
                                 {}}),
    [](const ::testing::TestParamInfo<DecodeCase>& row) { return std::string(row.param.name); });

TEST(SxCsvReader, ReadsTheWholeFileAndNamesItInErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray line = "1,2,3,4,5,6,7,8,9,10\n";
    // Each line is 21 bytes, so the file comes to 210,000 bytes, and a reader that stops after a
    // first block returns too little.
    for (int i = 0; i < 10000; ++i)
        file.write(line);
    file.close();
    QString text;
    QString error;
    ASSERT_TRUE(SxCsvReader::readFile(path, &text, &error)) << error.toStdString();
    // The content is plain ASCII, so one byte becomes one character and the sizes can be compared
    // directly.
    EXPECT_EQ(text.size(), line.size() * 10000);

    // The same file gets a single NUL as its last byte. Everything before it was accepted above,
    // so the refusal shows that the check reaches the very end.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray("\0", 1));
    file.close();
    EXPECT_FALSE(SxCsvReader::readFile(path, &text, &error));
    EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
    // A file that cannot be opened fails with a different message: it begins with "cannot read",
    // not with the path as for content that is refused.
    EXPECT_FALSE(SxCsvReader::readFile(dir.filePath(QStringLiteral("none.csv")), &text, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot read"))) << error.toStdString();
}

class SxSheetModelTest : public ::testing::Test
{
protected:
    // The tests address the sheet as index 0, so a workbook that numbered its first sheet
    // otherwise would stop them here.
    void SetUp() override { ASSERT_EQ(workbook.addSheet(QStringLiteral("Sheet1")), 0); }

    SxWorkbookModel workbook;
    // The model takes the workbook's address, so `workbook` must be declared first. It is built
    // for index 0 before SetUp adds that sheet.
    SxSheetModel sheet{&workbook, 0};
};

// Entered one by one, a top-down chain of N cells took N(N+1)/2 interpretations (288 s for
// 10,000 cells).
TEST_F(SxSheetModelTest, CsvLoadCalculatesOnceAfterTheLastCell)
{
    constexpr int kLength = 3000;
    QString csv;
    // Every formula refers to the row below, which is not loaded yet: A1 is =A2+1, A2999 is
    // =A3000+1, and A3000 is the number 1. Values therefore run upwards from the last line, giving
    // A2999 = 2 and finally A1 = 3000.
    for (int row = 1; row < kLength; ++row)
        csv += QStringLiteral("=A%1+1\n").arg(row + 1);
    csv += QStringLiteral("1\n");
    QString error;
    ASSERT_EQ(sheet.loadCsv(csv, &error), kLength) << error.toStdString();
    EXPECT_EQ(workbook.calculationCount(), 1u);
    // Of the 3000 cells the last is a plain number, which leaves 2999 formulas, each interpreted
    // once.
    EXPECT_EQ(workbook.interpretationCount(), std::size_t(kLength - 1));
    EXPECT_EQ(sheet.displayText(0, 0), QString::number(kLength));
    EXPECT_EQ(sheet.data(sheet.index(0, 0), Qt::EditRole).toString(), QStringLiteral("=A2+1"));
}

// One-cell files with the first three made ixion throw out of sx at start.
TEST_F(SxSheetModelTest, CsvFormulasTheWorkbookRefusesShowErrorValues)
{
    const QStringList refused = {QStringLiteral("=$8"), QStringLiteral("=+1:2147483648"),
                                 QStringLiteral("=S1:Z"), QStringLiteral("=SQRT(4)"),
                                 QStringLiteral("=1+")};
    QString error;
    // The count is 7: the five refused formulas of the first row and the two formulas of the
    // second. A refused formula still counts as a loaded cell and does not end the load.
    ASSERT_EQ(
        sheet.loadCsv(refused.join(QLatin1Char(',')) + QStringLiteral("\n=A1,=D1&\"\"\n"), &error),
        7)
        << error.toStdString();
    const QStringList shown = {QStringLiteral("#REF!"), QStringLiteral("#REF!"),
                               QStringLiteral("#REF!"), QStringLiteral("#NAME?"),
                               QStringLiteral("#ERR!")};
    for (int column = 0; column < refused.size(); ++column) {
        EXPECT_EQ(sheet.displayText(0, column), shown[column]) << column;
        // The edit role gives back the text as entered, so the user can correct a refused formula
        // and does not find the error value in its place.
        EXPECT_EQ(sheet.data(sheet.index(0, column), Qt::EditRole).toString(), refused[column]);
    }
    EXPECT_EQ(sheet.displayText(1, 0), QStringLiteral("#REF!")) << "a formula that refers to one";
    // B2 refers to D1, the SQRT cell, and shows that cell's own error, while A2 shows the one of
    // A1.
    EXPECT_EQ(sheet.displayText(1, 1), QStringLiteral("#NAME?"));
    // A2 is not entered again. Its reference to A1 has to outlast the refusal for the new 5 to
    // reach it.
    ASSERT_TRUE(sheet.enter(0, 0, QStringLiteral("5")));
    EXPECT_EQ(sheet.displayText(1, 0), QStringLiteral("5")) << "replaced, it is referred to again";
}

TEST_F(SxSheetModelTest, CsvLoadStopsAtACellOutsideTheSheetAndKeepsTheCellsBefore)
{
    QString error;
    // The second line has 16384 commas before its x, which puts x in the 16385th column, XFE, one
    // past the last column XFD. The first line is valid and gives B1 = 2*3 = 6.
    const QString wide =
        QStringLiteral("2,=A1*3\n") + QString(16384, QLatin1Char(',')) + QStringLiteral("x\n");
    // A failed load returns -1, not the number of cells stored so far, so a caller cannot learn
    // from the result that cells were kept.
    EXPECT_EQ(sheet.loadCsv(wide, &error), -1);
    EXPECT_EQ(error, QStringLiteral("cell XFE2 refused: x"));
    EXPECT_EQ(sheet.displayText(0, 1), QStringLiteral("6")) << "calculated all the same";
    EXPECT_EQ(sheet.loadCsv(QStringLiteral("\"open"), &error), -1);
    EXPECT_EQ(error, QStringLiteral("a quoted field is not closed"));
}

TEST_F(SxSheetModelTest, TypingStillCalculatesAtOnce)
{
    ASSERT_TRUE(sheet.enter(0, 0, QStringLiteral("4")));
    ASSERT_TRUE(sheet.enter(0, 1, QStringLiteral("=A1*2")));
    EXPECT_EQ(sheet.displayText(0, 1), QStringLiteral("8"));
    // Only A1 is entered again. B1 must go from 8 to 10 with no load and no explicit request to
    // calculate.
    ASSERT_TRUE(sheet.enter(0, 0, QStringLiteral("5")));
    EXPECT_EQ(sheet.displayText(0, 1), QStringLiteral("10"));
}

} // namespace
