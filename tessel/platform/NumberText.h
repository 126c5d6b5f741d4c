#pragma once

// Numbers as OLE Automation reads and writes them in locale 0x0409, and the exact decimal
// arithmetic behind VT_CY and VT_DECIMAL; not exported.

#include "OleAuto.h"

#include <string>

namespace platform::detail {

// An exact decimal number: (-1)^negative * digits * 10^exponent. `digits` holds ASCII digits
// without leading or trailing zeros, and is empty for zero (which may be negative, for R8).
struct DecimalNumber
{
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

// What a text holds as a number: a decimal number, or the bits of an &H or &O literal.
struct ParsedNumber
{
    bool radixLiteral = false;
    std::uint64_t literal = 0;
    DecimalNumber decimal;
};

// Reads `text` up to its first NUL: white space, a sign (also trailing), parentheses for a
// negative value and a '$' around digits with ',' between thousands, a '.' and an exponent; or
// an &H/&O literal. DISP_E_TYPEMISMATCH when it is no number, DISP_E_OVERFLOW when a literal
// exceeds 64 bits.
HRESULT parseNumber(const OLECHAR* text, UINT length, ParsedNumber& number);

DecimalNumber decimalOfInteger(bool negative, std::uint64_t magnitude);
DecimalNumber decimalOfCurrency(LONGLONG units);
DecimalNumber decimalOfDecimal(const DECIMAL& value);
// The value as shown with `significantDigits` digits, as formatReal writes it.
DecimalNumber decimalOfReal(double real, int significantDigits);

// Rounds half to even to a whole number; DISP_E_OVERFLOW beyond 64 bits of magnitude.
HRESULT roundToInteger(const DecimalNumber& number, std::uint64_t& magnitude);
HRESULT toDouble(const DecimalNumber& number, double& real);
HRESULT toFloat(const DecimalNumber& number, float& real);
HRESULT toCurrency(const DecimalNumber& number, LONGLONG& units);
HRESULT toDecimal(const DecimalNumber& number, DECIMAL& value);

// Plain notation: "-123.45", "0.001", "1200".
std::string formatDecimal(const DecimalNumber& number);
// At most `significantDigits` digits (15 for doubles, 7 for floats), rounded half away from
// zero, trailing zeros dropped; exponent notation ("1.5E-07", "1E+15") below 1E-4 or from
// 10^significantDigits on. Not a number and the infinities read "NaN", "Infinity", "-Infinity".
std::string formatReal(double real, int significantDigits);

} // namespace platform::detail
