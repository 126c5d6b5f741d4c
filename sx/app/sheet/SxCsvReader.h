#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// Reads workbook files: CSV text in UTF-8 (RFC 4180 quoting), read whole. A file with bytes that
// are not UTF-8, or with control characters other than tab, carriage return and line feed (a NUL,
// say), is not text and is refused rather than read in part.
class SxCsvReader final
{
    Q_DECLARE_TR_FUNCTIONS(SxCsvReader)

public:
    // False with `error` set when the file cannot be read or is not text.
    static bool readFile(const QString& path, QString* text, QString* error);
    // A byte order mark at the start is dropped.
    static bool decode(const QByteArray& bytes, QString* text, QString* error);
    // Rows of fields; quotes may hold separators, doubled quotes and newlines. False with `error`
    // set when a quoted field is not closed.
    static bool split(const QString& text, QList<QStringList>* rows, QString* error);
};
