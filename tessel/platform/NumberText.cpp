/*
 * Converts numbers between text, integers, currency, decimals and floating point by way of one
 * exact form, a digit string with a power of ten. The parser and the decimalOf functions build
 * that form and pass it through normalize; the conversions and formatters then read it and rely on
 * empty digits meaning zero. Whole numbers, currency and decimals round half to even, while reals
 * prepared for display round half away from zero. Range checks come before digits are expanded or
 * narrowed, so an oversized value ends in an error and not in a wrapped result.
 */
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform::detail {

namespace {

// 128 bits hold any number of 38 decimal digits, which leaves room to build a value first and
// compare it with a 64-bit or 96-bit limit afterwards.
__extension__ typedef unsigned __int128 Wide;

constexpr Wide maxDecimalMantissa = (Wide(1) << 96) - 1;
constexpr BYTE maxDecimalScale = 28;
// The largest 96-bit mantissa has 29 digits, but not every 29-digit number fits in it, so this
// count is only a first filter.
constexpr std::size_t maxDecimalDigits = 29;
// Significant digits enough for the exact expansion of every double.
constexpr int exactDoubleDigits = 767;
// Exponents beyond this make every value overflow or vanish anyway.
constexpr long exponentLimit = 100000;

bool isSpace(OLECHAR c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

bool isDigit(OLECHAR c)
{
    return c >= u'0' && c <= u'9';
}

UINT terminatedLength(const OLECHAR* text, UINT length)
{
    if (!text)
        return 0;
    UINT end = 0;
    while (end < length && text[end] != 0)
        ++end;
    return end;
}

// Brings the digits to the form the other functions expect without changing the value. "00120"
// with exponent 0 loses its leading zeros, then its last zero, and becomes "12" with exponent 1.
// All zeros become an empty string with exponent 0; the sign is kept, so a negative zero survives.
void normalize(DecimalNumber& number)
{
    std::string& digits = number.digits;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        digits.clear();
        number.exponent = 0;
        return;
    }
    digits.erase(0, first);
    const std::size_t last = digits.find_last_not_of('0');
    number.exponent += long(digits.size() - 1 - last);
    digits.erase(last + 1);
}

// Gives -1 for a character that is no digit in this base. An '8' therefore ends an octal literal,
// and the caller then rejects the text because something is left over.
int digitValue(OLECHAR c, unsigned base)
{
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    return value >= 0 && unsigned(value) < base ? value : -1;
}

// "&H1F", "&O17" with white space around.
HRESULT parseLiteral(const OLECHAR* text, UINT begin, UINT end, ParsedNumber& number)
{
    UINT i = begin + 1;
    if (i >= end)
        return DISP_E_TYPEMISMATCH;
    const OLECHAR kind = text[i++];
    const unsigned base = (kind == u'H' || kind == u'h')   ? 16
                          : (kind == u'O' || kind == u'o') ? 8
                                                           : 0;
    if (base == 0)
        return DISP_E_TYPEMISMATCH;
    std::uint64_t value = 0;
    UINT digits = 0;
    for (int digit = 0; i < end && (digit = digitValue(text[i], base)) >= 0; ++i, ++digits) {
        // Tests before multiplying, since the product itself could wrap. Sixteen hex digits F just
        // fit; one more significant digit is an overflow, while leading zeros cost nothing.
        if (value > (std::numeric_limits<std::uint64_t>::max() - unsigned(digit)) / base)
            return DISP_E_OVERFLOW;
        value = value * base + unsigned(digit);
    }
    while (i < end && isSpace(text[i]))
        ++i;
    if (digits == 0 || i != end)
        return DISP_E_TYPEMISMATCH;
    number.radixLiteral = true;
    number.literal = value;
    return S_OK;
}

// The signs, parentheses and currency symbol around the digits; each may appear once.
struct Affixes
{
    bool plus = false;
    bool minus = false;
    bool openParen = false;
    bool closeParen = false;
    bool currency = false;

    bool takeLeading(OLECHAR c)
    {
        return take(c == u'+', plus) || take(c == u'-', minus) || take(c == u'(', openParen) ||
               take(c == u'$', currency);
    }
    bool takeTrailing(OLECHAR c)
    {
        // Taken before either sign is tried: a trailing sign counts only if none has been seen, so
        // "5-" is accepted and "-5-" is not. A closing parenthesis needs an earlier opening one,
        // and the '$' may stand on one side only.
        const bool hasSign = plus || minus;
        return (!hasSign && (take(c == u'+', plus) || take(c == u'-', minus))) ||
               (openParen && take(c == u')', closeParen)) || take(c == u'$', currency);
    }

private:
    // A repeated symbol is refused just like a foreign character, so the caller's loop stops or
    // fails on it.
    static bool take(bool matches, bool& seen)
    {
        if (!matches || seen)
            return false;
        seen = true;
        return true;
    }
};

// Digits with thousands separators, an optional fraction and exponent, from text[i].
bool scanDigits(const OLECHAR* text, UINT& i, UINT end, DecimalNumber& number)
{
    bool any = false;
    long fractionDigits = 0;
    // Commas are skipped anywhere after the first digit, with no check of group size: "1,2,3"
    // reads as 123. A comma before any digit ends the scan.
    for (; i < end; ++i) {
        if (isDigit(text[i])) {
            number.digits += char(text[i]);
            any = true;
        } else if (!(text[i] == u',' && any)) {
            break;
        }
    }
    if (i < end && text[i] == u'.') {
        for (++i; i < end && isDigit(text[i]); ++i, ++fractionDigits) {
            number.digits += char(text[i]);
            any = true;
        }
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, a lone "." does not.
    if (!any)
        return false;
    long exponent = 0;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        const bool negativeExponent = i < end && text[i] == u'-';
        if (i < end && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        const UINT first = i;
        // The cap is applied at each step, so an exponent of any length cannot overflow the long.
        for (; i < end && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - u'0'), exponentLimit);
        // An 'e' must be followed by digits; "5e" and "5e+" are rejected as a whole.
        if (i == first)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    // The point is folded into the exponent: "12.34e5" gives the digits 1234 and the exponent 5 -
    // 2 = 3.
    number.exponent = exponent - fractionDigits;
    return true;
}

// The first `count` significant digits of a finite non-zero `real` (correctly rounded), and its
// power of ten.
std::string leadingDigits(double real, int count, long& order)
{
    // The spare room takes the decimal point and the exponent part that stand beside the digits.
    char buffer[exactDoubleDigits + 16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(real),
                                      std::chars_format::scientific, count - 1);
    const std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    // The text after the 'e' carries its own sign, which stol accepts: "+02" gives 2 and "-07"
    // gives -7.
    order = std::stol(text.substr(e + 1));
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            digits += text[i];
    }
    return digits;
}

// There is no overflow check here; callers must pass at most 38 digits. An empty string gives 0.
Wide wideOf(const std::string& digits)
{
    Wide value = 0;
    for (const char c : digits)
        value = value * 10 + Wide(c - '0');
    return value;
}

std::string digitsOf(Wide value)
{
    std::string digits;
    // The body runs at least once, so zero yields "0", which normalize later turns into the empty
    // form.
    do {
        digits += char('0' + int(value % 10));
        value /= 10;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Whether the dropped digits round the kept part up, half to even.
bool roundsUp(const std::string& dropped, bool keptIsOdd)
{
    // With 2.5 the dropped "5" is an exact tie and the even 2 stays; 3.5 goes to 4. With 2.51 a
    // non-zero digit follows the 5, so it is no tie and the result is 3.
    if (dropped.empty() || dropped[0] < '5')
        return false;
    if (dropped[0] > '5' || dropped.find_first_not_of('0', 1) != std::string::npos)
        return true;
    return keptIsOdd;
}

// The whole part of the digits when `drop` of them are cut off, rounded half to even; false
// when it exceeds `limit`.
bool roundedPart(const std::string& digits, std::size_t drop, Wide limit, Wide& value)
{
    // More places are cut than there are digits, so the value is below a tenth of a unit and
    // rounds to zero. When the two are equal the general path below applies: "7" with one digit
    // cut keeps nothing and rounds up to 1.
    if (drop > digits.size()) {
        value = 0;
        return true;
    }
    const std::size_t keep = digits.size() - drop;
    // A 39-digit value could overflow Wide, and it is far above the limits used here in any case.
    // Rounding may add one, which is why the limit is compared last.
    if (keep > 38)
        return false;
    value = wideOf(digits.substr(0, keep));
    if (roundsUp(digits.substr(keep), value % 2 == 1))
        ++value;
    return value <= limit;
}

} // namespace

HRESULT parseNumber(const OLECHAR* text, UINT length, ParsedNumber& number)
{
    const UINT end = terminatedLength(text, length);
    UINT i = 0;
    while (i < end && isSpace(text[i]))
        ++i;
    // A literal may have only white space before it; a sign or '$' in front of the '&' leads to
    // the decimal path, which rejects it.
    if (i < end && text[i] == u'&')
        return parseLiteral(text, i, end, number);

    Affixes affixes;
    // Starts again from 0 so that white space and symbols may be mixed in any order, as in " - $
    // 5".
    for (i = 0; i < end && (isSpace(text[i]) || affixes.takeLeading(text[i]));)
        ++i;
    DecimalNumber decimal;
    if (!scanDigits(text, i, end, decimal))
        return DISP_E_TYPEMISMATCH;
    for (; i < end; ++i) {
        if (!isSpace(text[i]) && !affixes.takeTrailing(text[i]))
            return DISP_E_TYPEMISMATCH;
    }
    if (affixes.openParen != affixes.closeParen)
        return DISP_E_TYPEMISMATCH;
    // The two marks do not cancel: "(5)", "-5" and "(-5)" are all negative.
    decimal.negative = affixes.minus || affixes.openParen;
    normalize(decimal);
    number.radixLiteral = false;
    number.decimal = decimal;
    return S_OK;
}

DecimalNumber decimalOfInteger(bool negative, std::uint64_t magnitude)
{
    DecimalNumber number;
    number.negative = negative;
    number.digits = std::to_string(magnitude);
    normalize(number);
    return number;
}

DecimalNumber decimalOfCurrency(LONGLONG units)
{
    const bool negative = units < 0;
    // Subtracting from an unsigned zero gives the magnitude even for the lowest LONGLONG, whose
    // negation would not fit the signed type.
    DecimalNumber number =
        decimalOfInteger(negative, negative ? 0 - std::uint64_t(units) : std::uint64_t(units));
    // Units are ten-thousandths, so 12345 means 1.2345. Zero is left out because its exponent must
    // stay 0.
    if (!number.digits.empty())
        number.exponent -= 4;
    return number;
}

DecimalNumber decimalOfDecimal(const DECIMAL& value)
{
    DecimalNumber number;
    number.negative = (value.sign & DECIMAL_NEG) != 0;
    number.digits = digitsOf((Wide(value.Hi32) << 64) | value.Lo64);
    number.exponent = -long(value.scale);
    normalize(number);
    return number;
}

DecimalNumber decimalOfReal(double real, int significantDigits)
{
    DecimalNumber number;
    number.negative = std::signbit(real);
    // Infinities and NaN come back looking like zero, so a caller that must tell them apart has to
    // test first, as formatReal does. A negative zero keeps its sign.
    if (real == 0 || !std::isfinite(real))
        return number;
    // Three more digits settle the rounding unless they read 500, which may stand for a tie or
    // for a value just below one; then the exact expansion does.
    long order = 0;
    std::string digits = leadingDigits(real, significantDigits + 3, order);
    if (digits.compare(std::size_t(significantDigits), 3, "500") == 0)
        digits = leadingDigits(real, exactDoubleDigits, order);
    const bool up = digits[std::size_t(significantDigits)] >= '5'; // half away from zero
    digits.resize(std::size_t(significantDigits));
    // The carry runs left through the nines. For 9.96 at two digits, "99" turns to "00", a 1 goes
    // in front, the last 0 is dropped to keep the length, and the order rises from 0 to 1: the
    // result is 10.
    if (up) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++order;
        } else {
            ++digits[i - 1];
        }
    }
    number.digits = digits;
    // order is the power of ten of the first digit; the exponent belongs to the last one,
    // significantDigits - 1 places lower.
    number.exponent = order - (significantDigits - 1);
    normalize(number);
    return number;
}

HRESULT roundToInteger(const DecimalNumber& number, std::uint64_t& magnitude)
{
    const long wholeDigits = long(number.digits.size()) + number.exponent;
    // The largest 64-bit value has 20 digits. Testing this first also limits how many zeros are
    // appended below and keeps wideOf within its range.
    if (wholeDigits > 20)
        return DISP_E_OVERFLOW;
    const Wide limit = std::numeric_limits<std::uint64_t>::max();
    Wide value = 0;
    if (number.exponent >= 0) {
        value = wideOf(number.digits + std::string(std::size_t(number.exponent), '0'));
    } else if (!roundedPart(number.digits, std::size_t(-number.exponent), limit, value)) {
        return DISP_E_OVERFLOW;
    }
    if (value > limit)
        return DISP_E_OVERFLOW;
    magnitude = std::uint64_t(value);
    return S_OK;
}

// Writes the number as text such as "-12345e-2" and lets from_chars round it to the target type.
// Real is converted directly, so a float is not rounded twice by way of a double.
template <typename Real>
HRESULT toReal(const DecimalNumber& number, Real& real)
{
    const std::string ascii = std::string(number.negative ? "-" : "") +
                              (number.digits.empty() ? "0" : number.digits) + "e" +
                              std::to_string(number.exponent);
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), real);
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small alike, and the power of the first digit tells
        // them apart: 1e400 overflows, while 1e-400 becomes a zero that keeps the sign.
        if (long(number.digits.size()) - 1 + number.exponent >= 0)
            return DISP_E_OVERFLOW;
        real = number.negative ? -Real(0) : Real(0);
        return S_OK;
    }
    return ec == std::errc() ? S_OK : DISP_E_TYPEMISMATCH;
}

HRESULT toDouble(const DecimalNumber& number, double& real)
{
    return toReal(number, real);
}

HRESULT toFloat(const DecimalNumber& number, float& real)
{
    return toReal(number, real);
}

HRESULT toCurrency(const DecimalNumber& number, LONGLONG& units)
{
    DecimalNumber scaled = number;
    // Counts in ten-thousandths before rounding: 1.23455 becomes 12345.5, a tie that goes to the
    // even 12346.
    if (!scaled.digits.empty())
        scaled.exponent += 4;
    std::uint64_t magnitude = 0;
    const HRESULT hr = roundToInteger(scaled, magnitude);
    if (FAILED(hr))
        return hr;
    // The negative side reaches one further than the positive. At that extreme the subtraction
    // from zero yields the bit pattern of the lowest LONGLONG.
    const std::uint64_t limit =
        std::uint64_t(std::numeric_limits<LONGLONG>::max()) + (number.negative ? 1 : 0);
    if (magnitude > limit)
        return DISP_E_OVERFLOW;
    units = number.negative ? LONGLONG(0 - magnitude) : LONGLONG(magnitude);
    return S_OK;
}

HRESULT toDecimal(const DecimalNumber& number, DECIMAL& value)
{
    value = DECIMAL{};
    if (number.digits.empty())
        return S_OK;
    std::string digits = number.digits;
    long scale = -number.exponent;
    // A DECIMAL scale cannot be negative, so the power of ten is written out: "12" with exponent 3
    // becomes "12000" with scale 0. The length test comes first to bound the string.
    if (scale < 0) {
        if (digits.size() + std::size_t(-scale) > maxDecimalDigits)
            return DISP_E_OVERFLOW;
        digits.append(std::size_t(-scale), '0');
        scale = 0;
    }
    // Cut digits off the end until the scale and the mantissa fit, rounding once.
    std::size_t drop = std::size_t(std::max(0L, scale - long(maxDecimalScale)));
    if (digits.size() > drop + maxDecimalDigits)
        drop = digits.size() - maxDecimalDigits;
    Wide mantissa = 0;
    // Each attempt rounds the original digits again, not the previous result, so no error builds
    // up. Twenty-nine nines with scale 1 are too big as they stand; with one digit cut they round
    // to 10^28 with scale 0.
    while (!roundedPart(digits, drop, maxDecimalMantissa, mantissa)) {
        if (long(drop) >= scale)
            return DISP_E_OVERFLOW;
        ++drop;
    }
    // Cutting more digits than the scale would remove whole-number places, not just fraction, so
    // the value is too large.
    if (long(drop) > scale)
        return DISP_E_OVERFLOW;
    value.scale = BYTE(scale - long(drop));
    value.sign = number.negative && mantissa != 0 ? DECIMAL_NEG : 0;
    value.Hi32 = ULONG(mantissa >> 64);
    value.Lo64 = ULONGLONG(mantissa);
    // A value that rounds away, such as 1e-40, becomes plain zero with neither sign nor scale.
    if (mantissa == 0)
        value.scale = 0;
    return S_OK;
}

std::string formatDecimal(const DecimalNumber& number)
{
    if (number.digits.empty())
        return "0";
    std::string text = number.negative ? "-" : "";
    // The number of digits before the decimal point. "12345" with exponent -2 gives 3 and reads
    // "123.45"; "1" with exponent -3 gives -2, so two zeros follow "0." and it reads "0.001".
    const long point = long(number.digits.size()) + number.exponent;
    if (number.exponent >= 0)
        return text + number.digits + std::string(std::size_t(number.exponent), '0');
    if (point > 0)
        return text + number.digits.substr(0, std::size_t(point)) + "." +
               number.digits.substr(std::size_t(point));
    return text + "0." + std::string(std::size_t(-point), '0') + number.digits;
}

std::string formatReal(double real, int significantDigits)
{
    if (std::isnan(real))
        return "NaN";
    if (std::isinf(real))
        return real < 0 ? "-Infinity" : "Infinity";
    const DecimalNumber number = decimalOfReal(real, significantDigits);
    if (number.digits.empty())
        return "0";
    // Taken after rounding, so a double just under 1E+15 that rounds up at 15 digits is shown in
    // exponent notation.
    const long order = long(number.digits.size()) - 1 + number.exponent;
    if (order >= -4 && order < significantDigits)
        return formatDecimal(number);
    std::string text = number.negative ? "-" : "";
    text += number.digits[0];
    if (number.digits.size() > 1)
        text += "." + number.digits.substr(1);
    const long magnitude = order < 0 ? -order : order;
    text += order < 0 ? "E-" : "E+";
    if (magnitude < 10)
        text += '0';
    return text + std::to_string(magnitude);
}

} // namespace platform::detail
