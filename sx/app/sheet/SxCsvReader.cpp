#include "SxCsvReader.h"

#include <QFile>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#else
#include <QTextCodec>
#endif

namespace {

bool isTextCharacter(QChar c)
{
    return c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// Decodes all of bytes as UTF-8 with a leading byte order mark dropped; false when a sequence is
// invalid or cut off at the end.
bool decodeUtf8(const QByteArray& bytes, QString* decoded)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *decoded = decoder.decode(bytes);
    return !decoder.hasError();
#else
    QTextCodec::ConverterState state;
    *decoded = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
#endif
}

} // namespace

bool SxCsvReader::readFile(const QString& path, QString* text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = tr("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QString reason;
    if (!decode(bytes, text, &reason)) {
        *error = tr("%1: %2").arg(path, reason);
        return false;
    }
    return true;
}

bool SxCsvReader::decode(const QByteArray& bytes, QString* text, QString* error)
{
    QString decoded;
    if (!decodeUtf8(bytes, &decoded)) {
        *error = tr("not a text file (not UTF-8)");
        return false;
    }
    for (int i = 0; i < decoded.size(); ++i) {
        if (!isTextCharacter(decoded.at(i))) {
            *error = tr("not a text file (control character U+%1 at character %2)")
                         .arg(decoded.at(i).unicode(), 4, 16, QLatin1Char('0'))
                         .arg(i + 1);
            return false;
        }
    }
    *text = decoded;
    return true;
}

bool SxCsvReader::split(const QString& text, QList<QStringList>* rows, QString* error)
{
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            rows->append(row);
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) {
        *error = tr("a quoted field is not closed");
        return false;
    }
    if (fieldStarted || !row.isEmpty()) {
        row << field;
        rows->append(row);
    }
    return true;
}
