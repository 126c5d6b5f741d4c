/*
 * Converts between JSON text and Qt variant maps, with a separate path that writes JsonCpp values.
 * Parsing first scans the text for an object that names a member again after the member has held
 * an array or object; a hit rejects the text before Qt's parser sees it. Writing walks the map
 * recursively and appends to a single string, leaving less common types to Qt's own JSON classes.
 * No state outlives a call.
 */
#include "host/js/HostJsonConvert.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QVariantList>

#include <json/json.h>

#include <QSet>

#include <vector>

namespace {

// Follows the nesting of a JSON text just far enough to know, for each object, the names of the
// members whose value is an array or an object.
class RepeatedMemberScanner
{
public:
    // Only a reference is kept, so the byte array must outlive the scanner.
    explicit RepeatedMemberScanner(const QByteArray& json)
        : m_json(json)
    {}

    bool scan()
    {
        // Only an object can repeat a member; most page calls carry none.
        if (!m_json.contains('{'))
            return false;
        // In {"a":{},"a":1} the first `a` becomes pending, its brace puts it in `containerNames`,
        // the comma expects a name again and the second `a` is found there: true. In
        // {"a":1,"a":{}} the set is still empty when the second `a` is read, so the answer is
        // false.
        while (m_at < m_json.size()) {
            const char c = m_json.at(m_at);
            if (c == '"') {
                // Outside an object, or after a member's name, a string is a value and is stepped
                // over; this also keeps braces and commas inside it from being taken for
                // structure.
                if (!inObject() || !m_frames.back().expectingName) {
                    if (!skipString())
                        return false; // the parser stops there too
                    continue;
                }
                QString text;
                if (!readString(&text))
                    return false;
                // Until the next comma at this level, further strings in this object are values.
                m_frames.back().expectingName = false;
                if (m_frames.back().containerNames.contains(text))
                    return true;
                m_frames.back().pendingName = text;
                continue;
            }
            ++m_at;
            if (c == '{' || c == '[') {
                // The container is noted in the enclosing object, so this must come before the new
                // frame is pushed and becomes the last one.
                noteContainerValue();
                // An object opens expecting a name. An array frame never does, since commas set
                // the flag only in objects.
                m_frames.push_back({c == '{', c == '{', {}, {}});
            } else if ((c == '}' || c == ']') && !m_frames.empty()) {
                // Either closer ends the innermost frame, and one with nothing open is ignored;
                // judging the syntax is left to the parser.
                m_frames.pop_back();
            } else if (c == ',' && inObject()) {
                m_frames.back().expectingName = true;
                m_frames.back().pendingName.clear();
            }
        }
        return false;
    }

private:
    struct Frame
    {
        bool isObject;
        bool expectingName;
        QString pendingName; // the member whose value comes next
        QSet<QString> containerNames;
    };

    bool inObject() const { return !m_frames.empty() && m_frames.back().isObject; }

    void noteContainerValue()
    {
        if (inObject() && !m_frames.back().expectingName)
            m_frames.back().containerNames.insert(m_frames.back().pendingName);
    }

    // Steps over the string at the opening quote, a value's: only names are compared.
    bool skipString()
    {
        ++m_at;
        // A backslash takes the next byte with it, so an escaped quote does not end the string.
        while (m_at < m_json.size() && m_json.at(m_at) != '"')
            m_at += m_json.at(m_at) == '\\' ? 2 : 1;
        ++m_at; // the closing quote
        // An unterminated string leaves the position beyond the size, whereas a closing quote as
        // the last byte leaves it exactly at the size, which still counts as ended.
        return m_at <= m_json.size();
    }

    // Reads the string at the opening quote as Qt decodes it, escapes included; false when it
    // does not end.
    bool readString(QString* text)
    {
        // Raw bytes are gathered up to the next escape and decoded together, because decoding them
        // singly would break multi-byte UTF-8 characters.
        QByteArray run;
        ++m_at;
        while (m_at < m_json.size() && m_json.at(m_at) != '"') {
            const char c = m_json.at(m_at++);
            if (c != '\\' || m_at >= m_json.size()) {
                run += c;
                continue;
            }
            *text += QString::fromUtf8(run);
            run.clear();
            const char escaped = m_json.at(m_at++);
            if (escaped == 'u' && m_at + 4 <= m_json.size()) {
                bool hex = false;
                const ushort unit = m_json.mid(m_at, 4).toUShort(&hex, 16);
                m_at += 4;
                *text += QChar(hex ? unit : 0xFFFD);
            } else {
                *text += QLatin1Char(escaped);
            }
        }
        *text += QString::fromUtf8(run);
        ++m_at; // the closing quote
        return m_at <= m_json.size();
    }

    const QByteArray& m_json;
    int m_at = 0;
    std::vector<Frame> m_frames;
};

// Writes variant maps straight into the text: answers are small, flat objects on the path of
// every page call, and a document round trip through UTF-8 costs more than the work behind them.
class JsonTextWriter
{
public:
    // Moves the text out, so a writer serves for one result.
    QString take() { return std::move(m_text); }

    void writeValue(const QVariant& value)
    {
        switch (value.userType()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            m_text += QLatin1String("null");
            break;
        case QMetaType::Bool:
            m_text += value.toBool() ? QLatin1String("true") : QLatin1String("false");
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
            m_text += QString::number(value.toLongLong());
            break;
        // Kept apart from the signed types because values above 9223372036854775807 do not fit the
        // signed 64-bit conversion.
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            m_text += QString::number(value.toULongLong());
            break;
        case QMetaType::QString:
            writeString(value.toString());
            break;
        case QMetaType::QVariantMap:
            writeObject(value.toMap());
            break;
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            // A string list is turned into a variant list first, so its items pass through
            // `writeValue` and get the same escaping.
            writeArray(value.toList());
            break;
        default:
            writeOther(value);
            break;
        }
    }

    void writeObject(const QVariantMap& map)
    {
        m_text += QLatin1Char('{');
        bool first = true;
        // QVariantMap iterates in key order, so members come out sorted by name and not in
        // insertion order.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!first)
                m_text += QLatin1Char(',');
            first = false;
            writeString(it.key());
            m_text += QLatin1Char(':');
            writeValue(it.value());
        }
        m_text += QLatin1Char('}');
    }

private:
    void writeArray(const QVariantList& list)
    {
        m_text += QLatin1Char('[');
        for (int i = 0; i < list.size(); ++i) {
            if (i > 0)
                m_text += QLatin1Char(',');
            writeValue(list.at(i));
        }
        m_text += QLatin1Char(']');
    }

    // Doubles and every other type take the document's own rules.
    void writeOther(const QVariant& value)
    {
        const QJsonValue json = QJsonValue::fromVariant(value);
        if (json.isDouble()) {
            const double number = json.toDouble();
            // JSON has no infinity or NaN, so both become null. Otherwise the shortest digits that
            // read back as the same double are used: 0.1 gives 0.1 and 3.0 gives 3.
            m_text += qIsFinite(number)
                          ? QString::number(number, 'g', QLocale::FloatingPointShortest)
                          : QStringLiteral("null");
        } else if (json.isString()) {
            writeString(json.toString());
        } else if (json.isBool()) {
            m_text += json.toBool() ? QLatin1String("true") : QLatin1String("false");
        } else if (json.isObject() || json.isArray()) {
            // QJsonDocument is what serialises nested values here, and it needs an object or array
            // at its root, hence the choice of constructor. Its UTF-8 output is decoded back
            // before being appended.
            const QJsonDocument document =
                json.isObject() ? QJsonDocument(json.toObject()) : QJsonDocument(json.toArray());
            m_text += QString::fromUtf8(document.toJson(QJsonDocument::Compact));
        } else {
            m_text += QLatin1String("null");
        }
    }

    void writeString(const QString& text)
    {
        m_text += QLatin1Char('"');
        const int length = text.size();
        for (int i = 0; i < length; ++i) {
            const QChar c = text.at(i);
            const ushort unit = c.unicode();
            // The quote and the backslash would otherwise end the string or start an escape.
            if (unit == '"' || unit == '\\') {
                m_text += QLatin1Char('\\');
                m_text += c;
            } else if (unit < 0x20) {
                // JSON does not allow raw characters below 0x20 inside a string.
                writeControl(unit);
            } else if (c.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
                m_text += c;
                // The increment consumes the low half along with the high one; without it the next
                // round would see that half as a lone surrogate and escape it again.
                m_text += text.at(++i);
            } else if (c.isSurrogate()) {
                writeEscaped(unit); // a lone half stays visible and the text stays valid
            } else {
                m_text += c;
            }
        }
        m_text += QLatin1Char('"');
    }

    void writeControl(ushort unit)
    {
        switch (unit) {
        case '\b':
            m_text += QLatin1String("\\b");
            break;
        case '\f':
            m_text += QLatin1String("\\f");
            break;
        case '\n':
            m_text += QLatin1String("\\n");
            break;
        case '\r':
            m_text += QLatin1String("\\r");
            break;
        case '\t':
            m_text += QLatin1String("\\t");
            break;
        default:
            writeEscaped(unit);
            break;
        }
    }

    void writeEscaped(ushort unit)
    {
        m_text += QLatin1String("\\u");
        m_text += QString::number(unit, 16).rightJustified(4, QLatin1Char('0'));
    }

    QString m_text;
};

} // namespace

QString HostJsonConvert::toJsonText(const QVariantMap& map)
{
    JsonTextWriter writer;
    writer.writeObject(map);
    return writer.take();
}

QString HostJsonConvert::toJsonText(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the whole value on one line, and `emitUTF8` leaves non-ASCII
    // characters unescaped, which is why the result is then decoded as UTF-8.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return QString::fromStdString(Json::writeString(builder, value));
}

QVariantMap HostJsonConvert::toVariantMap(const QString& text, bool* ok)
{
    const QByteArray json = text.toUtf8();
    QJsonParseError error{0, QJsonParseError::NoError};
    // The scan has to precede parsing, since the parsed document no longer shows that a name
    // occurred twice.
    const bool repeats = repeatsContainerMember(json);
    const QJsonDocument document =
        repeats ? QJsonDocument() : QJsonDocument::fromJson(json, &error);
    // The repeat flag is tested separately because `error` still says NoError when the parser was
    // skipped. A top-level array fails here as well, while {} succeeds with an empty map, so `ok`
    // is what tells an empty object from a failure.
    const bool isObject =
        !repeats && error.error == QJsonParseError::NoError && document.isObject();
    if (ok)
        *ok = isObject;
    return isObject ? document.object().toVariantMap() : QVariantMap();
}

bool HostJsonConvert::repeatsContainerMember(const QByteArray& json)
{
    // False means only that no such repeat was found before the scan ended; it does not say that
    // the text is valid JSON.
    return RepeatedMemberScanner(json).scan();
}
