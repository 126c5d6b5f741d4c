#include "OleAuto.h"
#include "OleAutoPrivate.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <string>

namespace {

// A source value as the conversions see it; it owns nothing.
struct Value
{
    enum class Kind
    {
        Empty,
        Null,
        Integer,
        Real,
        Bool,
        Text,
        Error,
        Object,
        Unsupported
    };
    Kind kind = Kind::Unsupported;
    bool negative = false;       // Integer, Error
    std::uint64_t magnitude = 0; // Integer, Error
    double real = 0;             // Real
    bool single = false;         // Real held as VT_R4: formatted in float precision
    bool flag = false;           // Bool
    const OLECHAR* text = nullptr;
    UINT length = 0; // Text
};

struct IntegerType
{
    bool isSigned;
    unsigned bits;
};

Value integerValue(std::int64_t number)
{
    Value value;
    value.kind = Value::Kind::Integer;
    value.negative = number < 0;
    value.magnitude = value.negative ? 0 - static_cast<std::uint64_t>(number)
                                     : static_cast<std::uint64_t>(number);
    return value;
}

Value unsignedValue(std::uint64_t number)
{
    Value value;
    value.kind = Value::Kind::Integer;
    value.magnitude = number;
    return value;
}

Value realValue(double number, bool single)
{
    Value value;
    value.kind = Value::Kind::Real;
    value.real = number;
    value.single = single;
    return value;
}

Value kindValue(Value::Kind kind)
{
    Value value;
    value.kind = kind;
    return value;
}

Value readValue(const VARIANT& v)
{
    switch (v.vt) {
    case VT_EMPTY:
        return kindValue(Value::Kind::Empty);
    case VT_NULL:
        return kindValue(Value::Kind::Null);
    case VT_I1:
        return integerValue(v.cVal);
    case VT_I2:
        return integerValue(v.iVal);
    case VT_I4:
    case VT_INT:
        return integerValue(v.lVal);
    case VT_I8:
        return integerValue(v.llVal);
    case VT_UI1:
        return unsignedValue(v.bVal);
    case VT_UI2:
        return unsignedValue(v.uiVal);
    case VT_UI4:
    case VT_UINT:
        return unsignedValue(v.ulVal);
    case VT_UI8:
        return unsignedValue(v.ullVal);
    case VT_R4:
        return realValue(v.fltVal, true);
    case VT_R8:
        return realValue(v.dblVal, false);
    case VT_BOOL: {
        Value value = kindValue(Value::Kind::Bool);
        value.flag = v.boolVal != VARIANT_FALSE;
        return value;
    }
    case VT_BSTR: {
        Value value = kindValue(Value::Kind::Text);
        value.text = v.bstrVal;
        value.length = SysStringLen(v.bstrVal);
        return value;
    }
    case VT_ERROR: {
        Value value = integerValue(v.scode);
        value.kind = Value::Kind::Error;
        return value;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return kindValue(Value::Kind::Object);
    default:
        return kindValue(Value::Kind::Unsupported);
    }
}

std::size_t referencedBytes(VARTYPE vt)
{
    if (vt & VT_ARRAY)
        return sizeof(SAFEARRAY*);
    return platform::detail::fixedValueBytes(vt);
}

// Resolves a VT_BYREF source into a direct view of the value it refers to, without ownership.
HRESULT directView(const VARIANT& source, VARIANT& view)
{
    std::memcpy(static_cast<void*>(&view), &source, sizeof(VARIANT));
    if (!(source.vt & VT_BYREF))
        return S_OK;
    if (!source.byref)
        return E_INVALIDARG;
    const VARTYPE vt = source.vt & ~VT_BYREF;
    if (vt == VT_VARIANT) {
        const auto& inner = *static_cast<const VARIANT*>(source.byref);
        if ((inner.vt & VT_BYREF) || !platform::detail::isValidVariantType(inner.vt))
            return DISP_E_BADVARTYPE;
        std::memcpy(static_cast<void*>(&view), &inner, sizeof(VARIANT));
        return S_OK;
    }
    const std::size_t bytes = referencedBytes(vt);
    if (bytes == 0)
        return DISP_E_BADVARTYPE;
    VariantInit(&view);
    view.vt = vt;
    std::memcpy(&view.llVal, source.byref, bytes);
    return S_OK;
}

bool isSpace(OLECHAR c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

bool isDigit(OLECHAR c)
{
    return c >= u'0' && c <= u'9';
}

// The text without surrounding white space, as [begin, end).
void trim(const Value& value, UINT& begin, UINT& end)
{
    begin = 0;
    end = value.length;
    while (begin < end && isSpace(value.text[begin]))
        ++begin;
    while (end > begin && isSpace(value.text[end - 1]))
        --end;
}

// Checks that the text is a decimal number ([sign] digits [. digits] [e [sign] digits]) and
// returns it as ASCII without a plus sign. `integral` tells whether it has neither a point nor
// an exponent.
bool scanNumber(const Value& value, std::string& ascii, bool& integral)
{
    UINT i = 0;
    UINT end = 0;
    trim(value, i, end);
    const OLECHAR* t = value.text;
    if (i < end && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            ascii += '-';
        ++i;
    }
    std::size_t digits = 0;
    for (; i < end && isDigit(t[i]); ++i, ++digits)
        ascii += char(t[i]);
    integral = true;
    if (i < end && t[i] == u'.') {
        integral = false;
        ascii += '.';
        for (++i; i < end && isDigit(t[i]); ++i, ++digits)
            ascii += char(t[i]);
    }
    if (digits == 0)
        return false;
    if (i < end && (t[i] == u'e' || t[i] == u'E')) {
        integral = false;
        ascii += 'e';
        ++i;
        if (i < end && (t[i] == u'+' || t[i] == u'-'))
            ascii += char(t[i++]);
        std::size_t exponentDigits = 0;
        for (; i < end && isDigit(t[i]); ++i, ++exponentDigits)
            ascii += char(t[i]);
        if (exponentDigits == 0)
            return false;
    }
    return i == end;
}

// Decimal order of magnitude of a scanned non-zero number: the power of ten of its first
// non-zero digit.
long decimalOrder(const std::string& ascii)
{
    const std::size_t e = std::min(ascii.find('e'), ascii.size());
    long integerDigits = 0;
    long firstNonZero = -1;
    long index = 0;
    bool seenPoint = false;
    for (std::size_t i = 0; i < e; ++i) {
        const char c = ascii[i];
        if (c == '.') {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (!seenPoint)
                ++integerDigits;
            if (firstNonZero < 0 && c != '0')
                firstNonZero = index;
            ++index;
        }
    }
    long exponent = 0;
    bool negativeExponent = false;
    for (std::size_t i = e + 1; i < ascii.size(); ++i) {
        if (ascii[i] == '-')
            negativeExponent = true;
        else if (ascii[i] >= '0' && ascii[i] <= '9' && exponent < 1000000)
            exponent = exponent * 10 + (ascii[i] - '0');
    }
    return integerDigits - 1 - firstNonZero + (negativeExponent ? -exponent : exponent);
}

template <typename Real>
HRESULT parseReal(const Value& value, Real& number)
{
    std::string ascii;
    bool integral = false;
    if (!scanNumber(value, ascii, integral))
        return DISP_E_TYPEMISMATCH;
    const char* end = ascii.data() + ascii.size();
    const auto [ptr, ec] = std::from_chars(ascii.data(), end, number);
    if (ec == std::errc::result_out_of_range) {
        if (decimalOrder(ascii) >= 0)
            return DISP_E_OVERFLOW;
        number = ascii[0] == '-' ? -Real(0) : Real(0);
        return S_OK;
    }
    return ec == std::errc() && ptr == end ? S_OK : DISP_E_TYPEMISMATCH;
}

HRESULT realToInteger(double real, Value& integer)
{
    if (std::isnan(real))
        return DISP_E_OVERFLOW;
    // Round half to even, as OLE does.
    const double rounded = std::nearbyint(real);
    if (rounded >= 0) {
        if (rounded >= 18446744073709551616.0)
            return DISP_E_OVERFLOW;
        integer = unsignedValue(static_cast<std::uint64_t>(rounded));
    } else {
        if (rounded < -9223372036854775808.0)
            return DISP_E_OVERFLOW;
        integer = integerValue(static_cast<std::int64_t>(rounded));
    }
    return S_OK;
}

HRESULT parseInteger(const Value& value, Value& integer)
{
    std::string ascii;
    bool integral = false;
    if (!scanNumber(value, ascii, integral))
        return DISP_E_TYPEMISMATCH;
    if (!integral) {
        double real = 0;
        const HRESULT hr = parseReal(value, real);
        return FAILED(hr) ? hr : realToInteger(real, integer);
    }
    const bool negative = ascii[0] == '-';
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] =
        std::from_chars(ascii.data() + (negative ? 1 : 0), ascii.data() + ascii.size(), magnitude);
    if (ec == std::errc::result_out_of_range)
        return DISP_E_OVERFLOW;
    if (ec != std::errc() || ptr != ascii.data() + ascii.size())
        return DISP_E_TYPEMISMATCH;
    integer = unsignedValue(magnitude);
    integer.negative = negative && magnitude != 0;
    return S_OK;
}

std::uint64_t maxMagnitude(IntegerType type, bool negative)
{
    const unsigned valueBits = type.isSigned ? type.bits - 1 : type.bits;
    const std::uint64_t max =
        valueBits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << valueBits) - 1;
    if (!negative)
        return max;
    return type.isSigned ? max + 1 : 0;
}

HRESULT integerOf(const Value& value, IntegerType type, Value& integer)
{
    switch (value.kind) {
    case Value::Kind::Empty:
        integer = unsignedValue(0);
        return S_OK;
    case Value::Kind::Integer:
    case Value::Kind::Error:
        integer = value;
        return S_OK;
    case Value::Kind::Bool:
        // True is all bits set: -1 for signed types, the maximum for unsigned ones.
        integer = unsignedValue(value.flag ? (type.isSigned ? 1 : maxMagnitude(type, false)) : 0);
        integer.negative = value.flag && type.isSigned;
        return S_OK;
    case Value::Kind::Real:
        return realToInteger(value.real, integer);
    case Value::Kind::Text:
        return parseInteger(value, integer);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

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

void storeInteger(VARTYPE vt, std::uint64_t bits, VARIANT& out)
{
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

HRESULT toInteger(const Value& value, VARTYPE vt, VARIANT& out)
{
    const IntegerType type = integerTypeOf(vt);
    Value integer;
    const HRESULT hr = integerOf(value, type, integer);
    if (FAILED(hr))
        return hr;
    if (integer.magnitude > maxMagnitude(type, integer.negative))
        return DISP_E_OVERFLOW;
    storeInteger(vt, integer.negative ? 0 - integer.magnitude : integer.magnitude, out);
    return S_OK;
}

double realOf(const Value& integer)
{
    const double magnitude = static_cast<double>(integer.magnitude);
    return integer.negative ? -magnitude : magnitude;
}

// Narrows with rounding to nearest; values that round beyond the float range overflow.
HRESULT narrowToFloat(double real, float& number)
{
    const double limit = double(FLT_MAX) + std::ldexp(1.0, 103);
    if (std::isfinite(real) && std::fabs(real) >= limit)
        return DISP_E_OVERFLOW;
    if (std::fabs(real) > double(FLT_MAX))
        number = real < 0 ? -FLT_MAX : FLT_MAX;
    else
        number = static_cast<float>(real);
    return S_OK;
}

HRESULT realOf(const Value& value, double& real)
{
    switch (value.kind) {
    case Value::Kind::Empty:
        real = 0;
        return S_OK;
    case Value::Kind::Integer:
        real = realOf(value);
        return S_OK;
    case Value::Kind::Real:
        real = value.real;
        return S_OK;
    case Value::Kind::Bool:
        real = value.flag ? -1.0 : 0.0;
        return S_OK;
    case Value::Kind::Text:
        return parseReal(value, real);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT toReal(const Value& value, VARTYPE vt, VARIANT& out)
{
    if (vt == VT_R4 && value.kind == Value::Kind::Text) {
        float number = 0;
        const HRESULT hr = parseReal(value, number);
        if (SUCCEEDED(hr)) {
            out.vt = VT_R4;
            out.fltVal = number;
        }
        return hr;
    }
    double real = 0;
    HRESULT hr = realOf(value, real);
    if (FAILED(hr))
        return hr;
    if (vt == VT_R8) {
        out.vt = VT_R8;
        out.dblVal = real;
        return S_OK;
    }
    float number = 0;
    hr = narrowToFloat(real, number);
    if (SUCCEEDED(hr)) {
        out.vt = VT_R4;
        out.fltVal = number;
    }
    return hr;
}

bool equalsIgnoringCase(const Value& value, UINT begin, UINT end, const char* word)
{
    const std::size_t length = std::strlen(word);
    if (end - begin != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        OLECHAR c = value.text[begin + i];
        if (c >= u'A' && c <= u'Z')
            c = OLECHAR(c - u'A' + u'a');
        if (c != OLECHAR(word[i]))
            return false;
    }
    return true;
}

HRESULT boolOfText(const Value& value, bool& flag)
{
    UINT begin = 0;
    UINT end = 0;
    trim(value, begin, end);
    if (equalsIgnoringCase(value, begin, end, "true") ||
        equalsIgnoringCase(value, begin, end, "false")) {
        flag = equalsIgnoringCase(value, begin, end, "true");
        return S_OK;
    }
    double real = 0;
    const HRESULT hr = parseReal(value, real);
    if (hr == DISP_E_OVERFLOW) {
        flag = true;
        return S_OK;
    }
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
        flag = value.real != 0;
        break;
    case Value::Kind::Bool:
        flag = value.flag;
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

// Lays out shortest round-trip digits like OLE: plain notation unless the decimal exponent is
// below -4 or reaches the type's precision (15 digits for doubles, 7 for floats).
std::string formatReal(double real, bool single)
{
    if (std::isnan(real))
        return "NaN";
    if (std::isinf(real))
        return real < 0 ? "-Infinity" : "Infinity";
    if (real == 0)
        return "0";
    char buffer[64];
    const auto result =
        single ? std::to_chars(buffer, buffer + sizeof buffer, float(real),
                               std::chars_format::scientific)
               : std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const std::size_t e = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (scientific[i] != '.')
            digits += scientific[i];
    }
    const int exponent = std::stoi(scientific.substr(e + 1));
    const int precision = single ? 7 : 15;

    std::string text = negative ? "-" : "";
    if (exponent < -4 || exponent >= precision) {
        text += digits[0];
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        const int magnitude = exponent < 0 ? -exponent : exponent;
        text += exponent < 0 ? "E-" : "E+";
        if (magnitude < 10)
            text += '0';
        text += std::to_string(magnitude);
    } else if (exponent < 0) {
        text += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    } else {
        const std::size_t integerDigits = std::size_t(exponent) + 1;
        if (digits.size() <= integerDigits) {
            text += digits + std::string(integerDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
        }
    }
    return text;
}

std::string formatInteger(const Value& integer)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, integer.magnitude);
    return (integer.negative ? "-" : "") + std::string(buffer, result.ptr);
}

HRESULT toText(const Value& value, VARIANT& out)
{
    std::string ascii;
    switch (value.kind) {
    case Value::Kind::Empty:
        break;
    case Value::Kind::Integer:
        ascii = formatInteger(value);
        break;
    case Value::Kind::Real:
        ascii = formatReal(value.real, value.single);
        break;
    case Value::Kind::Bool:
        ascii = value.flag ? "-1" : "0";
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    const std::u16string text(ascii.begin(), ascii.end());
    const BSTR bstr = SysAllocStringLen(text.data(), UINT(text.size()));
    if (!bstr)
        return E_OUTOFMEMORY;
    out.vt = VT_BSTR;
    out.bstrVal = bstr;
    return S_OK;
}

HRESULT toError(const Value& value, VARIANT& out)
{
    if (value.kind != Value::Kind::Integer)
        return DISP_E_TYPEMISMATCH;
    // Accepts both signed codes and their unsigned 32-bit spelling.
    const std::uint64_t limit = value.negative ? 0x80000000u : 0xFFFFFFFFu;
    if (value.magnitude > limit)
        return DISP_E_OVERFLOW;
    out.vt = VT_ERROR;
    out.scode = static_cast<SCODE>(
        static_cast<std::uint32_t>(value.negative ? 0 - value.magnitude : value.magnitude));
    return S_OK;
}

HRESULT convert(const VARIANT& source, VARTYPE vt, VARIANT& out)
{
    if (source.vt == vt)
        return VariantCopy(&out, &source);
    if (vt == VT_EMPTY)
        return S_OK;
    if ((source.vt | vt) & VT_ARRAY)
        return DISP_E_TYPEMISMATCH;
    const Value value = readValue(source);
    if (value.kind == Value::Kind::Unsupported)
        return DISP_E_BADVARTYPE;
    switch (vt) {
    case VT_NULL:
        if (value.kind != Value::Kind::Empty)
            return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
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
    case VT_BOOL:
        return toBool(value, out);
    case VT_BSTR:
        return toText(value, out);
    case VT_ERROR:
        return toError(value, out);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return DISP_E_TYPEMISMATCH;
    default:
        return DISP_E_BADVARTYPE;
    }
}

} // namespace

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                          VARTYPE vt)
{
    (void)wFlags; // only the default conversions exist here
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    if (!platform::detail::isValidVariantType(pvarSrc->vt) ||
        !platform::detail::isValidVariantType(vt) || (vt & VT_BYREF))
        return DISP_E_BADVARTYPE;
    try {
        VARIANT view;
        HRESULT hr = directView(*pvarSrc, view);
        if (FAILED(hr))
            return hr;
        VARIANT result;
        VariantInit(&result);
        hr = convert(view, vt, result);
        if (FAILED(hr))
            return hr;
        hr = VariantClear(pvargDest);
        if (FAILED(hr)) {
            VariantClear(&result);
            return hr;
        }
        *pvargDest = result;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
