/*
 * Writes a JSON value as compact text, recursing through arrays and objects while appending to one
 * string. scriptLiteral starts that string and append picks the form by type, with appendQuoted
 * serving both string values and object keys. SxPageContext places the result inside the script it
 * runs for a delivery, so the escaping must hold for JavaScript as well as JSON.
 */
#include "SxJsonText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

QString SxJsonText::scriptLiteral(const QJsonValue& value)
{
    QString text;
    append(&text, value);
    return text;
}

namespace {

// Works on single UTF-16 units, so both halves of a surrogate pair pass through unchanged.
void appendQuoted(QString* out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    // Room for the text and its two quotes; escapes may still make the string grow.
    out->reserve(out->size() + text.size() + 2);
    out->append(QLatin1Char('"'));
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'"' || unit == u'\\') {
            out->append(QLatin1Char('\\'));
            out->append(c);
        } else if (unit < 0x20 || unit == 0x2028 || unit == 0x2029) {
            const char escape[7] = {'\\',
                                    'u',
                                    hex[(unit >> 12) & 15],
                                    hex[(unit >> 8) & 15],
                                    hex[(unit >> 4) & 15],
                                    hex[unit & 15],
                                    0};
            out->append(QLatin1String(escape));
        } else {
            out->append(c);
        }
    }
    out->append(QLatin1Char('"'));
}

} // namespace

void SxJsonText::append(QString* out, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        appendQuoted(out, value.toString());
        return;
    case QJsonValue::Bool:
        out->append(value.toBool() ? QLatin1String("true") : QLatin1String("false"));
        return;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // JSON has no NaN or infinity, so both are written as null.
        if (!std::isfinite(number))
            out->append(QLatin1String("null"));
        else if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0)
            out->append(QString::number(qint64(number)));
        else
            out->append(QString::number(number, 'g', 17));
        return;
    }
    case QJsonValue::Array: {
        out->append(QLatin1Char('['));
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i) {
            if (i > 0)
                out->append(QLatin1Char(','));
            append(out, array.at(i));
        }
        out->append(QLatin1Char(']'));
        return;
    }
    case QJsonValue::Object: {
        out->append(QLatin1Char('{'));
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first)
                out->append(QLatin1Char(','));
            first = false;
            appendQuoted(out, it.key());
            out->append(QLatin1Char(':'));
            append(out, it.value());
        }
        out->append(QLatin1Char('}'));
        return;
    }
    // Undefined is written as null too, so the text stays valid JSON.
    default:
        out->append(QLatin1String("null"));
        return;
    }
}
