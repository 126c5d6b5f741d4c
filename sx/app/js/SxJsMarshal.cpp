/*
 * Converts both ways between the JSON a page sends and the VARIANT-based values native code takes.
 * toArgument follows the registered type and falls back to toUndeclaredArgument, which follows the
 * JSON type; both hand function numbers to the caller's maker. toNumber, toBoolean and toText do
 * the scalar work and also accept the tagged form of numbers JSON cannot carry. toJson is the way
 * back, and its return value tells whether there is anything to send. No state is kept between
 * calls.
 */
#include "SxJsMarshal.h"

#include "SxBridgeProtocol.h"

#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Numbers that JSON cannot carry arrive as {"n": "NaN" | "Infinity" | "-Infinity"}.
bool specialNumber(const QJsonValue& value, double* number)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // The tag must be the only key, so an ordinary object that happens to have it among others is
    // not taken for a number.
    if (object.size() != 1 || !object.value(SxBridgeProtocol::kNumberTag).isString())
        return false;
    const QString text = object.value(SxBridgeProtocol::kNumberTag).toString();
    if (text == QLatin1String("Infinity"))
        *number = std::numeric_limits<double>::infinity();
    else if (text == QLatin1String("-Infinity"))
        *number = -std::numeric_limits<double>::infinity();
    else
        *number = std::numeric_limits<double>::quiet_NaN();
    return true;
}

// Splits the number into its significant digits and a decimal exponent, then places the point by
// hand, because Qt's own formats switch to exponent form at other limits than JavaScript.
QString numberText(double number)
{
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (number == 0)
        return QStringLiteral("0"); // -0 too
    // JavaScript's Number::toString: the shortest digits that read back as the number, placed
    // as the language places them (1e21 and beyond, and below 1e-6, in exponent form).
    const QString scientific =
        QString::number(std::fabs(number), 'e', QLocale::FloatingPointShortest);
    const int e = scientific.indexOf(QLatin1Char('e'));
    const QString digits = scientific.left(e).remove(QLatin1Char('.'));
    const int k = digits.size();
    // For 1234.5 the text is "1.2345e+03", so digits is "12345", k is 5 and n is 4: n counts the
    // digits before the point.
    const int n = scientific.mid(e + 1).toInt() + 1; // the number is 0.digits x 10^n
    QString text = number < 0 ? QStringLiteral("-") : QString();
    // Whole numbers are padded with zeros: 1200 has digits "12" and n 4, so two are added.
    if (k <= n && n <= 21)
        return text + digits + QString(n - k, QLatin1Char('0'));
    // The point falls inside the digits: "12345" with n 4 gives 1234.5.
    if (0 < n && n <= 21)
        return text + digits.left(n) + QLatin1Char('.') + digits.mid(n);
    // Small fractions get -n zeros after the point: 0.00012 has digits "12" and n -3, giving "0."
    // + "000" + "12".
    if (-6 < n && n <= 0)
        return text + QStringLiteral("0.") + QString(-n, QLatin1Char('0')) + digits;
    // Exponent form shows one digit before the point, so the exponent is n - 1: 1.5e21 has n 22
    // and gives "1.5e+21", while 1e-7 has n -6 and gives "1e-7".
    text += digits.left(1);
    if (k > 1)
        text += QLatin1Char('.') + digits.mid(1);
    return text + QLatin1Char('e') + (n - 1 >= 0 ? QStringLiteral("+") : QStringLiteral("-")) +
           QString::number(std::abs(n - 1));
}

HostJsValue nullValue()
{
    HostJsValue value;
    value.variant().vt = VT_NULL;
    return value;
}

HostJsValue intValue(qint32 number)
{
    HostJsValue value;
    value.variant().vt = VT_INT;
    value.variant().intVal = number;
    return value;
}

// VT_UNKNOWN alone does not mean a function; the marker in the second reserved word does.
bool isFunctionDescriptor(const VARIANT& declared)
{
    return declared.vt == VT_UNKNOWN && declared.wReserved2 == HostJsFunctionArgMarker;
}

} // namespace

qint64 SxJsMarshal::functionId(const QJsonValue& value)
{
    if (!value.isObject())
        return -1;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(SxBridgeProtocol::kFunctionTag);
    if (object.size() != 1 || !id.isDouble())
        return -1;
    const double number = id.toDouble();
    // Accepts whole numbers from 1 to 2^53 - 1, the range in which a double holds each integer
    // exactly. The check comes before the cast, so the conversion to qint64 cannot overflow.
    if (number < 1 || number > 9007199254740991.0 || number != std::trunc(number))
        return -1;
    return qint64(number);
}

// Undefined, arrays and untagged objects give NaN, which toInt32 turns into 0 when the declared
// type is an integer.
double SxJsMarshal::toNumber(const QJsonValue& value)
{
    double special = 0;
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::Null:
        return 0;
    case QJsonValue::String: {
        // Surrounding white space is ignored, and a blank text counts as 0 rather than NaN.
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok)
            return number;
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            const qulonglong hex = text.mid(2).toULongLong(&ok, 16);
            if (ok)
                return double(hex);
        }
        return std::numeric_limits<double>::quiet_NaN();
    }
    default:
        if (specialNumber(value, &special))
            return special;
        return std::numeric_limits<double>::quiet_NaN();
    }
}

qint32 SxJsMarshal::toInt32(double number)
{
    if (!std::isfinite(number))
        return 0;
    // fmod keeps the sign of its input, so a negative remainder is moved up into 0 to 2^32 - 1: -1
    // becomes 4294967295.
    double wrapped = std::fmod(std::trunc(number), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    // Goes through quint32 because casting a double beyond the qint32 range directly is undefined;
    // 4294967295 comes out as -1 again, and 3000000000 as -1294967296.
    return qint32(quint32(wrapped));
}

bool SxJsMarshal::toBoolean(const QJsonValue& value)
{
    double special = 0;
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return false;
    default:
        // A tagged infinity is true and a tagged NaN false, as in JavaScript.
        if (specialNumber(value, &special))
            return !std::isnan(special);
        return true; // objects and functions
    }
}

QString SxJsMarshal::toText(const QJsonValue& value)
{
    double special = 0;
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        if (specialNumber(value, &special))
            return numberText(special);
        // null, undefined, objects and functions read as the empty text
        return QString();
    }
}

HostJsValue SxJsMarshal::toArgument(const QJsonValue& value, const VARIANT& declared,
                                    const FunctionMaker& makeFunction)
{
    if (isFunctionDescriptor(declared)) {
        // Anything but a function number becomes VT_NULL here, so native code never gets a text or
        // a number where it declared a function.
        const qint64 id = functionId(value);
        return id > 0 && makeFunction ? makeFunction(id) : nullValue();
    }
    switch (declared.vt) {
    case VT_BSTR:
        return HostJsValue::fromString(toText(value));
    case VT_INT:
    case VT_I4:
        return intValue(toInt32(toNumber(value)));
    case VT_BOOL:
        return HostJsValue::fromBool(toBoolean(value));
    default:
        return toUndeclaredArgument(value, makeFunction);
    }
}

HostJsValue SxJsMarshal::toUndeclaredArgument(const QJsonValue& value,
                                              const FunctionMaker& makeFunction)
{
    switch (value.type()) {
    case QJsonValue::String:
        return HostJsValue::fromString(value.toString());
    case QJsonValue::Bool:
        return HostJsValue::fromBool(value.toBool());
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers up to 2147483647 in size travel as VT_INT; fractions and larger numbers
        // stay doubles, so 3 is an integer but 0.5 and 3000000000 are VT_R8.
        if (number == std::trunc(number) && std::fabs(number) <= 2147483647.0)
            return intValue(qint32(number));
        HostJsValue result;
        result.variant().vt = VT_R8;
        result.variant().dblVal = number;
        return result;
    }
    default: {
        // Null, arrays and objects without a valid function number end as VT_NULL.
        const qint64 id = functionId(value);
        if (id > 0 && makeFunction)
            return makeFunction(id);
        return nullValue();
    }
    }
}

// Callers must heed the return value before using `out`: argumentsToJson puts null in place of a
// failed value, and finishCall records that the call has none.
bool SxJsMarshal::toJson(const HostJsValue& result, QJsonValue* out)
{
    const VARIANT& variant = result.variant();
    switch (variant.vt) {
    case VT_BSTR:
    case HostJsCoreText:
        *out = result.text();
        return true;
    case VT_BOOL:
        *out = variant.boolVal != VARIANT_FALSE;
        return true;
    case VT_I4:
        *out = double(variant.lVal);
        return true;
    case VT_INT:
        *out = double(variant.intVal);
        return true;
    case VT_R8:
        *out = variant.dblVal;
        // NaN and the infinities count as no value, since JSON has no form for them.
        return std::isfinite(variant.dblVal);
    case VT_NULL:
        *out = QJsonValue::Null;
        return true;
    default:
        return false;
    }
}
