/*
 * Converts a VARIANT to another type on behalf of VariantChangeType. References are first resolved
 * into a plain view, and then copies, arrays, nulls and interfaces are settled. What remains is
 * read into a Value, and the target type picks the function that converts it. Currency, decimals
 * and numeric text go through DecimalNumber, while reals and dates are worked on as doubles. The
 * result is built in a separate VARIANT and replaces the destination only after success, so the
 * destination may also be the source.
 */
#include "DateText.h"
#include "NumberText.h"
#include "OleAuto.h"
#include "OleAutoPrivate.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

namespace {

using platform::detail::DecimalNumber;
using platform::detail::ParsedNumber;

// A source value as the conversions see it; it owns nothing.
struct Value
{
    // The kind decides which of the fields below mean anything; the others keep their defaults.
    enum class Kind
    {
        Empty,
        Integer,
        Real,
        Date,
        Currency,
        Decimal,
        Bool,
        Text,
        // Interfaces and whatever else readValue does not know; the converters answer these with
        // DISP_E_TYPEMISMATCH.
        Other
    };
    Kind kind = Kind::Other;
    // Sign and magnitude are kept apart so that one form covers both the lowest VT_I8 and the
    // highest VT_UI8.
    bool negative = false;       // Integer
    std::uint64_t magnitude = 0; // Integer
    bool isSigned = false;       // Integer: the source type's signedness and width
    unsigned bits = 0;
    double real = 0;       // Real, Date
    bool single = false;   // Real held as VT_R4: written with float precision
    LONGLONG units = 0;    // Currency
    DECIMAL decimal = {};  // Decimal
    std::int16_t flag = 0; // Bool: the VARIANT_BOOL as stored
    // Borrowed from the source BSTR, so it is valid only while the source lives. It may be null.
    const OLECHAR* text = nullptr;
    UINT length = 0; // Text
};

struct IntegerType
{
    bool isSigned;
    unsigned bits;
};

Value integerValue(std::int64_t number, unsigned bits)
{
    Value value;
    value.kind = Value::Kind::Integer;
    value.negative = number < 0;
    // Negating in unsigned arithmetic avoids signed overflow: the lowest VT_I8, -2^63, gives the
    // magnitude 2^63.
    value.magnitude = value.negative ? 0 - static_cast<std::uint64_t>(number)
                                     : static_cast<std::uint64_t>(number);
    value.isSigned = true;
    value.bits = bits;
    return value;
}

Value unsignedValue(std::uint64_t number, unsigned bits)
{
    Value value;
    value.kind = Value::Kind::Integer;
    value.magnitude = number;
    value.bits = bits;
    return value;
}

// `kind` must be Real or Date. A float widens to double exactly, and `single` records that only 7
// of its digits are to be shown.
Value realValue(Value::Kind kind, double number, bool single)
{
    Value value;
    value.kind = kind;
    value.real = number;
    value.single = single;
    return value;
}

// Expects a direct view, since a type word that still has VT_BYREF or VT_ARRAY set would end up as
// Other.
Value readValue(const VARIANT& v)
{
    Value value;
    switch (v.vt) {
    case VT_EMPTY:
        value.kind = Value::Kind::Empty;
        return value;
    case VT_I1:
        return integerValue(v.cVal, 8);
    case VT_I2:
        return integerValue(v.iVal, 16);
    case VT_I4:
    case VT_INT:
        return integerValue(v.lVal, 32);
    case VT_I8:
        return integerValue(v.llVal, 64);
    case VT_UI1:
        return unsignedValue(v.bVal, 8);
    case VT_UI2:
        return unsignedValue(v.uiVal, 16);
    case VT_UI4:
    case VT_UINT:
        return unsignedValue(v.ulVal, 32);
    case VT_UI8:
        return unsignedValue(v.ullVal, 64);
    case VT_R4:
        return realValue(Value::Kind::Real, v.fltVal, true);
    case VT_R8:
        return realValue(Value::Kind::Real, v.dblVal, false);
    case VT_DATE:
        return realValue(Value::Kind::Date, v.date, false);
    case VT_CY:
        value.kind = Value::Kind::Currency;
        value.units = v.cyVal.int64;
        return value;
    case VT_DECIMAL:
        value.kind = Value::Kind::Decimal;
        value.decimal = variantDecimal(v);
        return value;
    case VT_BOOL:
        value.kind = Value::Kind::Bool;
        value.flag = v.boolVal;
        return value;
    case VT_BSTR:
        value.kind = Value::Kind::Text;
        value.text = v.bstrVal;
        value.length = SysStringLen(v.bstrVal);
        return value;
    default:
        return value;
    }
}

// Types a VARIANT may name but whose values never convert to another type.
bool isOpaqueType(VARTYPE vt)
{
    return vt == VT_VARIANT || vt == VT_RECORD || vt == VT_CLSID;
}

// Builds a VARIANT that borrows the strings, interfaces or arrays behind the reference. It must
// not be cleared, as that would release what the source still owns.
HRESULT viewOfReference(VARTYPE vt, const void* target, VARIANT& view)
{
    VariantInit(&view);
    view.vt = vt;
    if (vt == VT_DECIMAL) {
        std::memcpy(static_cast<void*>(&view), target, sizeof(DECIMAL));
        // The decimal has just overwritten the type word, so the type is set again.
        view.vt = VT_DECIMAL;
        return S_OK;
    }
    // A reference to an array points at a SAFEARRAY pointer, whatever the element type.
    const std::size_t bytes =
        (vt & VT_ARRAY) ? sizeof(SAFEARRAY*) : platform::detail::fixedValueBytes(vt);
    if (bytes == 0)
        return DISP_E_TYPEMISMATCH;
    std::memcpy(&view.llVal, target, bytes);
    return S_OK;
}

// Resolves a VT_BYREF source, and a VT_VARIANT it refers to, into a direct view of the value,
// without ownership. A reference to a VARIANT that refers on to a VARIANT is refused.
HRESULT directView(const VARIANT& source, VARIANT& view)
{
    std::memcpy(static_cast<void*>(&view), &source, sizeof(VARIANT));
    if (!(source.vt & VT_BYREF))
        return S_OK;
    if (!source.byref)
        return DISP_E_TYPEMISMATCH;
    const VARTYPE vt = source.vt & ~VT_BYREF;
    if (vt != VT_VARIANT)
        return viewOfReference(vt, source.byref, view);
    const auto& inner = *static_cast<const VARIANT*>(source.byref);
    if (!platform::detail::isValidVariantType(inner.vt))
        return DISP_E_BADVARTYPE;
    // This refusal ends the recursion: the next call meets either a plain value or a reference to
    // something other than a VARIANT.
    if (inner.vt == (VT_BYREF | VT_VARIANT))
        return DISP_E_TYPEMISMATCH;
    return directView(inner, view);
}

// ---- integers ----------------------------------------------------------------------------

IntegerType integerTypeOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
        return {true, 8};
    case VT_I2:
        return {true, 16};
    case VT_I4:
    case VT_INT:
        return {true, 32};
    case VT_I8:
        return {true, 64};
    case VT_UI1:
        return {false, 8};
    case VT_UI2:
        return {false, 16};
    case VT_UI4:
    case VT_UINT:
        return {false, 32};
    default:
        return {false, 64};
    }
}

// A signed type reaches one further below zero: for VT_I1 it has 7 value bits, so the limit is
// 127, or 128 when negative. Unsigned types allow no negative magnitude but 0.
std::uint64_t maxMagnitude(IntegerType type, bool negative)
{
    const unsigned valueBits = type.isSigned ? type.bits - 1 : type.bits;
    // Shifting a 64-bit value by 64 is undefined, so the full width is handled apart.
    const std::uint64_t max =
        valueBits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << valueBits) - 1;
    if (!negative)
        return max;
    return type.isSigned ? max + 1 : 0;
}

// Stores the low bits of `bits` as the integer type `vt`.
void storeBits(VARTYPE vt, std::uint64_t bits, VARIANT& out)
{
    // Higher bits are dropped without notice, so any range check has to come first.
    out.vt = vt;
    switch (vt) {
    case VT_I1:
        out.cVal = static_cast<signed char>(bits);
        break;
    case VT_UI1:
        out.bVal = static_cast<BYTE>(bits);
        break;
    case VT_I2:
        out.iVal = static_cast<std::int16_t>(bits);
        break;
    case VT_UI2:
        out.uiVal = static_cast<USHORT>(bits);
        break;
    case VT_I4:
    case VT_INT:
        out.lVal = static_cast<LONG>(bits);
        break;
    case VT_UI4:
    case VT_UINT:
        out.ulVal = static_cast<ULONG>(bits);
        break;
    case VT_I8:
        out.llVal = static_cast<LONGLONG>(bits);
        break;
    default:
        out.ullVal = bits;
        break;
    }
}

HRESULT storeInRange(VARTYPE vt, bool negative, std::uint64_t magnitude, VARIANT& out)
{
    if (magnitude > maxMagnitude(integerTypeOf(vt), negative && magnitude != 0))
        return DISP_E_OVERFLOW;
    // Subtracting from zero gives the two's complement bits: a magnitude of 5 ends in 0xFB, which
    // is -5 as VT_I1.
    storeBits(vt, negative ? 0 - magnitude : magnitude, out);
    return S_OK;
}

// Rounds before the range check, so the limits of the target type apply to the rounded number and
// not to the original.
HRESULT storeRounded(VARTYPE vt, const DecimalNumber& number, VARIANT& out)
{
    std::uint64_t magnitude = 0;
    const HRESULT hr = platform::detail::roundToInteger(number, magnitude);
    return FAILED(hr) ? hr : storeInRange(vt, number.negative, magnitude, out);
}

// Rounds half to even, as OLE does; not a number has no integer value.
HRESULT storeRoundedReal(VARTYPE vt, double real, VARIANT& out)
{
    // Follows the current floating-point rounding mode; under the default one 2.5 gives 2 and 3.5
    // gives 4.
    const double rounded = std::nearbyint(real);
    if (std::isnan(rounded) || rounded >= 18446744073709551616.0 ||
        rounded < -18446744073709551616.0)
        return DISP_E_OVERFLOW;
    const bool negative = rounded < 0;
    return storeInRange(vt, negative, static_cast<std::uint64_t>(negative ? -rounded : rounded),
                        out);
}

// An &H or &O literal that fits the width of a narrower type stands for its bits there
// ("&HFFFF" is -1 as VT_I2); 64-bit types take its value.
HRESULT storeLiteral(VARTYPE vt, std::uint64_t literal, VARIANT& out)
{
    // As VT_UI1, &HFF gives 255 and &H1FF overflows. As VT_I8, a literal above 2^63 - 1 overflows
    // and does not turn negative.
    const IntegerType type = integerTypeOf(vt);
    if (type.bits == 64)
        return storeInRange(vt, false, literal, out);
    if (literal > (std::uint64_t(1) << type.bits) - 1)
        return DISP_E_OVERFLOW;
    storeBits(vt, literal, out);
    return S_OK;
}

HRESULT toInteger(const Value& value, VARTYPE vt, VARIANT& out)
{
    const IntegerType type = integerTypeOf(vt);
    switch (value.kind) {
    case Value::Kind::Empty:
        storeBits(vt, 0, out);
        return S_OK;
    case Value::Kind::Integer:
        // Between the signed and unsigned types of one width the bits are kept.
        if (value.bits == type.bits && value.isSigned != type.isSigned) {
            // -1 as VT_I2 becomes 65535 as VT_UI2, but as VT_UI4 it overflows, because the widths
            // differ.
            storeBits(vt, value.negative ? 0 - value.magnitude : value.magnitude, out);
            return S_OK;
        }
        return storeInRange(vt, value.negative, value.magnitude, out);
    case Value::Kind::Bool:
        // Sign extension keeps every bit of true (-1) set, so it becomes -1 in signed types and
        // 255 in VT_UI1. No range check applies.
        storeBits(vt, static_cast<std::uint64_t>(std::int64_t(value.flag)), out);
        return S_OK;
    case Value::Kind::Real:
    case Value::Kind::Date:
        return storeRoundedReal(vt, value.real, out);
    case Value::Kind::Currency:
        return storeRounded(vt, platform::detail::decimalOfCurrency(value.units), out);
    case Value::Kind::Decimal:
        return storeRounded(vt, platform::detail::decimalOfDecimal(value.decimal), out);
    case Value::Kind::Text: {
        ParsedNumber number;
        const HRESULT hr = platform::detail::parseNumber(value.text, value.length, number);
        if (FAILED(hr))
            return hr;
        // A literal keeps its bit pattern, while ordinary numeric text is rounded and checked for
        // range.
        return number.radixLiteral ? storeLiteral(vt, number.literal, out)
                                   : storeRounded(vt, number.decimal, out);
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// ---- reals, currency, dates and decimals ---------------------------------------------------

// The value as an exact decimal where it has one; false for reals, dates and the rest.
bool exactDecimalOf(const Value& value, DecimalNumber& number, HRESULT& hr)
{
    // There are two signals here. False means that the kind has no exact decimal; true with a
    // failed `hr` means that the text did not parse. Callers must test both before using `number`.
    hr = S_OK;
    switch (value.kind) {
    case Value::Kind::Empty:
        number = DecimalNumber{};
        return true;
    case Value::Kind::Integer:
        number = platform::detail::decimalOfInteger(value.negative, value.magnitude);
        return true;
    case Value::Kind::Bool:
        // True counts as -1, and any other stored flag keeps its own value. Widening to int first
        // lets even -32768 be negated.
        number = platform::detail::decimalOfInteger(value.flag < 0,
                                                    std::uint64_t(std::abs(int(value.flag))));
        return true;
    case Value::Kind::Currency:
        number = platform::detail::decimalOfCurrency(value.units);
        return true;
    case Value::Kind::Decimal:
        number = platform::detail::decimalOfDecimal(value.decimal);
        return true;
    case Value::Kind::Text: {
        ParsedNumber parsed;
        hr = platform::detail::parseNumber(value.text, value.length, parsed);
        number = parsed.radixLiteral ? platform::detail::decimalOfInteger(false, parsed.literal)
                                     : parsed.decimal;
        return true;
    }
    default:
        hr = DISP_E_TYPEMISMATCH;
        return false;
    }
}

// Yields the value as a double. Integers are converted directly and currency by a single division,
// so 12345 units give 1.2345. The other kinds go through an exact decimal, and VT_EMPTY gives 0.
HRESULT realOf(const Value& value, double& real)
{
    if (value.kind == Value::Kind::Real || value.kind == Value::Kind::Date) {
        real = value.real;
        return S_OK;
    }
    if (value.kind == Value::Kind::Currency) {
        real = double(value.units) / 10000.0;
        return S_OK;
    }
    if (value.kind == Value::Kind::Integer) {
        const double magnitude = static_cast<double>(value.magnitude);
        real = value.negative ? -magnitude : magnitude;
        return S_OK;
    }
    DecimalNumber number;
    HRESULT hr = S_OK;
    if (!exactDecimalOf(value, number, hr) || FAILED(hr))
        return hr;
    return platform::detail::toDouble(number, real);
}

// Narrows with rounding to nearest; values that round beyond the float range overflow.
HRESULT narrowToFloat(double real, float& number)
{
    // FLT_MAX is 2^128 - 2^104, and half a step above it is 2^128 - 2^103. From that point on,
    // rounding to nearest would leave the float range, so the limit itself overflows too.
    const double limit = double(FLT_MAX) + std::ldexp(1.0, 103);
    if (std::fabs(real) >= limit)
        return DISP_E_OVERFLOW;
    // Values between FLT_MAX and the limit round down to FLT_MAX. This is done by hand because
    // casting a double outside the float range is undefined.
    if (std::fabs(real) > double(FLT_MAX))
        number = real < 0 ? -FLT_MAX : FLT_MAX;
    else
        number = static_cast<float>(real);
    // Infinity has overflowed by now, but not a number fails both comparisons and passes through
    // the cast.
    return S_OK;
}

// Goes to float in one rounding where it can, because passing through double may round twice. 2^60
// + 2^36 + 1 rounds up to 2^60 + 2^37, but a double would drop the 1 and leave a tie that falls to
// 2^60.
HRESULT floatOf(const Value& value, float& number)
{
    if (value.kind == Value::Kind::Integer) {
        const float magnitude = static_cast<float>(value.magnitude);
        number = value.negative ? -magnitude : magnitude;
        return S_OK;
    }
    DecimalNumber exact;
    HRESULT hr = S_OK;
    if (exactDecimalOf(value, exact, hr))
        return FAILED(hr) ? hr : platform::detail::toFloat(exact, number);
    // Only reals, dates and unconvertible kinds get here; realOf reports the type mismatch for the
    // last.
    double real = 0;
    hr = realOf(value, real);
    return FAILED(hr) ? hr : narrowToFloat(real, number);
}

// Handles VT_R4, and treats any other `vt` as VT_R8. `out` is written only on success.
HRESULT toReal(const Value& value, VARTYPE vt, VARIANT& out)
{
    if (vt == VT_R4) {
        float number = 0;
        const HRESULT hr = floatOf(value, number);
        if (SUCCEEDED(hr)) {
            out.vt = VT_R4;
            out.fltVal = number;
        }
        return hr;
    }
    double real = 0;
    const HRESULT hr = realOf(value, real);
    if (SUCCEEDED(hr)) {
        out.vt = VT_R8;
        out.dblVal = real;
    }
    return hr;
}

HRESULT toCurrency(const Value& value, VARIANT& out)
{
    LONGLONG units = 0;
    if (value.kind == Value::Kind::Real || value.kind == Value::Kind::Date) {
        // Scales to 1/10000 units before rounding: 1.23456 becomes 12345.6 and then 12346 units,
        // or 1.2346.
        const double rounded = std::nearbyint(value.real * 10000.0);
        // The test is written as a negated range so that not a number, which fails every
        // comparison, overflows as well.
        if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
            return DISP_E_OVERFLOW;
        units = static_cast<LONGLONG>(rounded);
    } else {
        DecimalNumber number;
        HRESULT hr = S_OK;
        if (!exactDecimalOf(value, number, hr) || FAILED(hr))
            return hr;
        hr = platform::detail::toCurrency(number, units);
        if (FAILED(hr))
            return hr;
    }
    out.vt = VT_CY;
    out.cyVal.int64 = units;
    return S_OK;
}

// Text is parsed as a date; any other kind is taken as a count of days, so the number 1.5 is noon
// on 31 December 1899. Both routes go through the same range check.
HRESULT toDate(const Value& value, VARIANT& out)
{
    double date = 0;
    HRESULT hr = value.kind == Value::Kind::Text
                     ? platform::detail::parseDate(value.text, value.length, date)
                     : realOf(value, date);
    if (FAILED(hr))
        return hr;
    if (!platform::detail::isDateInRange(date))
        return DISP_E_OVERFLOW;
    out.vt = VT_DATE;
    out.date = date;
    return S_OK;
}

HRESULT toDecimal(const Value& value, VARIANT& out)
{
    DecimalNumber number;
    HRESULT hr = S_OK;
    if (value.kind == Value::Kind::Real || value.kind == Value::Kind::Date) {
        // Infinity and not a number have no decimal digits to offer.
        if (!std::isfinite(value.real))
            return DISP_E_OVERFLOW;
        // The digits the value shows as text, so 0.1 stays 0.1.
        number = platform::detail::decimalOfReal(value.real, value.single ? 7 : 15);
    } else if (value.kind == Value::Kind::Bool) {
        // OLE Automation makes true 1 here, unlike for every other numeric type.
        number = platform::detail::decimalOfInteger(false, value.flag != 0);
    } else if (!exactDecimalOf(value, number, hr) || FAILED(hr)) {
        // The call in the condition also fills `number`, so on success control goes on to the
        // packing below.
        return hr;
    }
    DECIMAL decimal;
    hr = platform::detail::toDecimal(number, decimal);
    if (SUCCEEDED(hr))
        setVariantDecimal(out, decimal);
    return hr;
}

// ---- booleans and text -------------------------------------------------------------------

UINT terminatedLength(const Value& value)
{
    // A BSTR may hold zero units inside its text. For word matching it ends at the first one, and
    // a null text has length 0.
    UINT end = 0;
    while (value.text && end < value.length && value.text[end] != 0)
        ++end;
    return end;
}

// Only the letters A to Z of the text are folded, so `word` has to be lower case when case is
// ignored.
bool isWord(const Value& value, const char* word, bool ignoringCase)
{
    const UINT length = terminatedLength(value);
    if (length != std::strlen(word))
        return false;
    for (UINT i = 0; i < length; ++i) {
        OLECHAR c = value.text[i];
        if (ignoringCase && c >= u'A' && c <= u'Z')
            c = OLECHAR(c - u'A' + u'a');
        if (c != OLECHAR(word[i]))
            return false;
    }
    return true;
}

// Tries the words first and then a number: "TRUE" and "-2" are true, "0.0" and "&H0" are false.
// The forms with # signs must match in case.
HRESULT boolOfText(const Value& value, bool& flag)
{
    if (isWord(value, "true", true) || isWord(value, "#TRUE#", false)) {
        flag = true;
        return S_OK;
    }
    if (isWord(value, "false", true) || isWord(value, "#FALSE#", false)) {
        flag = false;
        return S_OK;
    }
    ParsedNumber number;
    HRESULT hr = platform::detail::parseNumber(value.text, value.length, number);
    // After a failed parse the flag has no meaning; toBool stores it only when the result code is
    // a success.
    if (FAILED(hr) || number.radixLiteral) {
        flag = number.literal != 0;
        return hr;
    }
    double real = 0;
    hr = platform::detail::toDouble(number.decimal, real);
    flag = real != 0;
    return hr;
}

HRESULT toBool(const Value& value, VARIANT& out)
{
    bool flag = false;
    HRESULT hr = S_OK;
    switch (value.kind) {
    case Value::Kind::Empty:
        break;
    case Value::Kind::Integer:
        flag = value.magnitude != 0;
        break;
    case Value::Kind::Real:
    case Value::Kind::Date:
        // Not a number differs from 0 and therefore counts as true.
        flag = value.real != 0;
        break;
    case Value::Kind::Currency:
        flag = value.units != 0;
        break;
    case Value::Kind::Decimal:
        // Scale and sign play no part, so zero is false however it is written.
        flag = value.decimal.Hi32 != 0 || value.decimal.Lo64 != 0;
        break;
    case Value::Kind::Bool:
        flag = value.flag != 0;
        break;
    case Value::Kind::Text:
        hr = boolOfText(value, flag);
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    if (SUCCEEDED(hr)) {
        out.vt = VT_BOOL;
        out.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return hr;
}

// Writes the value as plain text into `ascii`. VT_EMPTY leaves it untouched, so the caller's empty
// string becomes a BSTR of length zero.
HRESULT textOf(const Value& value, USHORT flags, std::string& ascii)
{
    switch (value.kind) {
    case Value::Kind::Empty:
        return S_OK;
    case Value::Kind::Integer: {
        // The largest magnitude, 2^64 - 1, has 20 digits, and the sign is added outside the
        // buffer.
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.magnitude);
        ascii = (value.negative ? "-" : "") + std::string(buffer, result.ptr);
        return S_OK;
    }
    case Value::Kind::Currency:
    case Value::Kind::Decimal: {
        DecimalNumber number;
        HRESULT hr = S_OK;
        // The return value can be ignored because both of these kinds have an exact decimal.
        exactDecimalOf(value, number, hr);
        ascii = platform::detail::formatDecimal(number);
        return hr;
    }
    case Value::Kind::Bool:
        // Without either flag, true is written as its number, "-1", and false as "0".
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            ascii = value.flag ? "True" : "False";
        else
            ascii = std::to_string(value.flag);
        return S_OK;
    case Value::Kind::Real:
        ascii = platform::detail::formatReal(value.real, value.single ? 7 : 15);
        return S_OK;
    case Value::Kind::Date:
        if (!platform::detail::isDateInRange(value.real))
            return DISP_E_OVERFLOW;
        ascii = platform::detail::formatDate(value.real);
        return S_OK;
    // Text sources do not come this way, since convert copies a value that already has the wanted
    // type.
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Passes a newly allocated BSTR to `out`, which then owns it. The length is in bytes and may be
// odd when it comes from a byte array.
HRESULT storeText(const void* bytes, UINT byteCount, VARIANT& out)
{
    const BSTR bstr = platform::detail::allocStringBytes(bytes, byteCount);
    if (!bstr)
        return E_OUTOFMEMORY;
    out.vt = VT_BSTR;
    out.bstrVal = bstr;
    return S_OK;
}

HRESULT toText(const Value& value, USHORT flags, VARIANT& out)
{
    std::string ascii;
    const HRESULT hr = textOf(value, flags, ascii);
    if (FAILED(hr))
        return hr;
    // Widening each char to one unit is right only for ASCII, so textOf must not produce any other
    // bytes.
    const std::u16string text(ascii.begin(), ascii.end());
    return storeText(text.data(), UINT(text.size() * sizeof(OLECHAR)), out);
}

// ---- the shapes around values --------------------------------------------------------------

// A byte vector and a BSTR convert into each other byte for byte.
HRESULT convertArray(const VARIANT& source, VARTYPE vt, VARIANT& out)
{
    if (source.vt == (VT_ARRAY | VT_UI1) && vt == VT_BSTR) {
        const SAFEARRAY* array = source.parray;
        if (!array || array->cDims != 1)
            return E_INVALIDARG;
        // Bytes are taken as they are and not widened: the two bytes 41 00 become the one-letter
        // string "A".
        return storeText(array->pvData, array->rgsabound[0].cElements, out);
    }
    if (source.vt == VT_BSTR && vt == (VT_ARRAY | VT_UI1)) {
        // The length in bytes, not in units: "AB" gives the four bytes 41 00 42 00.
        const UINT bytes = SysStringByteLen(source.bstrVal);
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, bytes);
        if (!array)
            return E_OUTOFMEMORY;
        // An empty array has no data block to copy into.
        if (bytes)
            std::memcpy(array->pvData, source.bstrVal, bytes);
        out.vt = vt;
        out.parray = array;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

// VT_EMPTY and VT_NULL take any value but an error, a null and the opaque types.
HRESULT toNothing(VARTYPE source, VARTYPE vt, VARIANT& out)
{
    // The comparison also shuts out arrays, whose type words are larger than VT_UINT. VT_EMPTY may
    // become VT_NULL, but not the reverse.
    if (source > VT_UINT || source == VT_ERROR || (source == VT_NULL && vt == VT_EMPTY))
        return DISP_E_TYPEMISMATCH;
    out.vt = vt;
    return S_OK;
}

// Converts between the two interface types through QueryInterface, whose new reference then
// belongs to `out`. A null pointer stays null and succeeds.
HRESULT toInterface(const VARIANT& source, VARTYPE vt, VARIANT& out)
{
    if (source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;
    void* object = nullptr;
    if (source.punkVal) {
        const HRESULT hr = source.punkVal->QueryInterface(
            vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
        if (FAILED(hr))
            return hr;
    }
    out.vt = vt;
    // IDispatch derives from IUnknown, so its pointer can be stored and later released through
    // punkVal.
    out.punkVal = static_cast<IUnknown*>(object);
    return S_OK;
}

// Expects a direct view with arrays, nulls, errors and opaque types already dealt with by convert.
// Interface targets are taken first because they need the object itself and not a Value.
HRESULT convertValue(const VARIANT& source, USHORT flags, VARTYPE vt, VARIANT& out)
{
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH)
        return toInterface(source, vt, out);
    // A null object is reported as a bad type; any other object becomes a Value of kind Other and
    // gives a type mismatch.
    if (source.vt == VT_DISPATCH && !source.punkVal)
        return DISP_E_BADVARTYPE;
    const Value value = readValue(source);
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
        return toInteger(value, vt, out);
    case VT_R4:
    case VT_R8:
        return toReal(value, vt, out);
    case VT_CY:
        return toCurrency(value, out);
    case VT_DATE:
        return toDate(value, out);
    case VT_DECIMAL:
        return toDecimal(value, out);
    case VT_BOOL:
        return toBool(value, out);
    case VT_BSTR:
        return toText(value, flags, out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT convert(const VARIANT& source, USHORT flags, VARTYPE vt, VARIANT& out)
{
    // Comes before references are resolved, so a reference asked for as its own type is copied as
    // a reference.
    if (source.vt == vt)
        return VariantCopy(&out, &source);
    VARIANT view;
    const HRESULT hr = directView(source, view);
    if (FAILED(hr))
        return hr;
    // The reference leads to a value of the wanted type. The view only borrows it, so VariantCopy
    // is used to make the result own its contents.
    if (view.vt == vt)
        return VariantCopy(&out, &view);
    // A new reference would need storage to point at, and a conversion has none to offer.
    if (vt & VT_BYREF)
        return DISP_E_TYPEMISMATCH;
    if ((view.vt | vt) & VT_ARRAY)
        return convertArray(view, vt, out);
    if (isOpaqueType(view.vt) || isOpaqueType(vt))
        return DISP_E_TYPEMISMATCH;
    // Must precede the next test, which would refuse a VT_NULL source before toNothing could judge
    // it.
    if (vt == VT_EMPTY || vt == VT_NULL)
        return toNothing(view.vt, vt, out);
    if (view.vt == VT_NULL || view.vt == VT_ERROR || vt == VT_ERROR)
        return DISP_E_TYPEMISMATCH;
    return convertValue(view, flags, vt, out);
}

} // namespace

// Checks both types, converts into a local result and then swaps it in. A failed conversion,
// running out of memory included, leaves the destination as it was.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                          VARTYPE vt)
{
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    if (!platform::detail::isValidVariantType(pvarSrc->vt) ||
        !platform::detail::isValidVariantType(vt))
        return DISP_E_BADVARTYPE;
    try {
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = convert(*pvarSrc, wFlags, vt, result);
        if (FAILED(hr))
            return hr;
        // The destination may be the source, so it can be cleared only once the conversion no
        // longer needs it.
        hr = VariantClear(pvargDest);
        if (FAILED(hr)) {
            // The result was never handed over, so it has to be released here.
            VariantClear(&result);
            return hr;
        }
        *pvargDest = result;
        return S_OK;
    } catch (const std::bad_alloc&) {
        // The text conversions build standard strings that may throw; the exception is turned into
        // a result code so that it does not leave the function.
        return E_OUTOFMEMORY;
    }
}
