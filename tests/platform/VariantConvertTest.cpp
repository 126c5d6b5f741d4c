/*
 * Checks VariantChangeType, mostly through a table of conversions that runs once into a separate
 * destination and once in place. A Sample describes a value without owning it, make turns it into
 * a VARIANT, the conversion runs, and holds compares the outcome with the expected Sample. The
 * fixture tests after the table cover interfaces, arrays, references, flags, allocation failure
 * and decimals. A failed conversion must leave its destination as it was, and StringLeakCheck
 * fails a test that leaves a BSTR behind, so variants that hold strings have to be cleared.
 */
#include "FakeUnknown.h"
#include "StringLeakCheck.h"

#include "platform/OleAuto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// A variant value described without owning anything, so it can sit in a static table.
struct Sample
{
    // Selects which of the fields below make and holds look at; the others keep their defaults.
    VARTYPE vt;
    // Signed values are stored sign-extended to 64 bits, and currency is kept here too, as its
    // count of units.
    std::uint64_t bits = 0; // integers, booleans and error codes
    double real = 0;
    // Only a view, so the characters must outlive the Sample; the string literals used in the
    // tables do.
    std::u16string_view text = {};
    // Tells a null BSTR from an allocated one of length zero, which an empty text alone could not
    // express.
    bool nullText = false;
};

// The cast keeps the sign in the upper bits: -1 becomes 64 one bits, and make later cuts that down
// to the width of vt.
Sample integer(VARTYPE vt, std::int64_t value)
{
    return {vt, std::uint64_t(value)};
}
Sample I1(std::int64_t v)
{
    return integer(VT_I1, v);
}
Sample I2(std::int64_t v)
{
    return integer(VT_I2, v);
}
Sample I4(std::int64_t v)
{
    return integer(VT_I4, v);
}
Sample I8(std::int64_t v)
{
    return integer(VT_I8, v);
}
Sample Int(std::int64_t v)
{
    return integer(VT_INT, v);
}
Sample UI1(std::uint64_t v)
{
    return {VT_UI1, v};
}
Sample UI2(std::uint64_t v)
{
    return {VT_UI2, v};
}
Sample UI4(std::uint64_t v)
{
    return {VT_UI4, v};
}
Sample UI8(std::uint64_t v)
{
    return {VT_UI8, v};
}
Sample UInt(std::uint64_t v)
{
    return {VT_UINT, v};
}
// The value stays a double here and is narrowed to float in make and holds, so R4(0.1) means the
// float nearest to 0.1.
Sample R4(double v)
{
    return {VT_R4, 0, v};
}
Sample R8(double v)
{
    return {VT_R8, 0, v};
}
// True is -1 in a VARIANT_BOOL, hence all bits set, which make cuts to 0xFFFF. A row that needs
// another non-zero boolean has to spell out the Sample, as the one with the value 1 does.
Sample Bool(bool v)
{
    return {VT_BOOL, v ? std::uint64_t(-1) : 0};
}
Sample Error(HRESULT v)
{
    return integer(VT_ERROR, v);
}
// Takes the raw count of 1/10000 units and not the amount: Cy(15000) is 1.5.
Sample Cy(std::int64_t units)
{
    return integer(VT_CY, units);
}
Sample Date(double v)
{
    return {VT_DATE, 0, v};
}
// A plain literal converts to a view that ends at its first NUL. To put a NUL inside the text,
// pass a sv literal, which carries its full length.
Sample Str(std::u16string_view v)
{
    return {VT_BSTR, 0, 0, v};
}
Sample NullStr()
{
    return {VT_BSTR, 0, 0, {}, true};
}
const Sample Empty{VT_EMPTY};
const Sample Null{VT_NULL};
const Sample None{VT_EMPTY}; // expected value of a failing row: not looked at

// Builds the VARIANT for a sample. For VT_BSTR the result owns a new string, so the caller must
// pass it to VariantClear or the fixture reports a leak; the other types own nothing.
VARIANT make(const Sample& sample)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = sample.vt;
    switch (sample.vt) {
    case VT_R4:
        v.fltVal = float(sample.real);
        break;
    case VT_R8:
    case VT_DATE:
        v.dblVal = sample.real;
        break;
    case VT_BSTR:
        // Allocated by length and not up to a NUL, so u"4\0 2"sv arrives as four characters and
        // the conversion itself has to find the end at the NUL.
        v.bstrVal = sample.nullText
                        ? nullptr
                        : SysAllocStringLen(sample.text.data(), UINT(sample.text.size()));
        break;
    case VT_I1:
    case VT_UI1:
        // The signed and unsigned byte share storage, so one write serves both: I1(-7) is cut to
        // 0xF9, which reads back as -7 through cVal.
        v.bVal = BYTE(sample.bits);
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        v.uiVal = USHORT(sample.bits);
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        v.ulVal = ULONG(sample.bits);
        break;
    default:
        // Takes the 64-bit types and currency whole. Types without a value, such as VT_EMPTY, and
        // the unsupported types in the last rows of the table also land here and get zero bits.
        v.ullVal = sample.bits;
        break;
    }
    return v;
}

// Widens the stored value back to the 64-bit form used by Sample, by sign for signed types and
// with zeros for unsigned ones. The byte 0xFF therefore gives -1 as VT_I1 but 255 as VT_UI1.
std::uint64_t bitsOf(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I1:
        return std::uint64_t(std::int64_t(v.cVal));
    case VT_UI1:
        return v.bVal;
    case VT_I2:
    case VT_BOOL:
        return std::uint64_t(std::int64_t(v.iVal));
    case VT_UI2:
        return v.uiVal;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
        return std::uint64_t(std::int64_t(v.lVal));
    case VT_UI4:
    case VT_UINT:
        return v.ulVal;
    default:
        // Reads all eight bytes, so the variant must have been filled to that width; a narrower
        // type needs a case of its own above.
        return v.ullVal;
    }
}

// Uses the stored length, so characters after an embedded NUL are kept. A null BSTR and an empty
// one both give empty text, which is why holds also checks the pointer.
std::u16string textOf(const VARIANT& v)
{
    return v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string();
}

// Text for failure messages and test parameters only; no comparison depends on it.
std::string describe(const VARIANT& v)
{
    std::string text = "vt " + std::to_string(v.vt);
    if (v.vt == VT_BSTR) {
        const std::u16string value = textOf(v);
        // Each UTF-16 unit is narrowed to one char, which is readable for the ASCII texts used in
        // these tables.
        text += " \"" + std::string(value.begin(), value.end()) + "\"";
    } else if (v.vt == VT_R8 || v.vt == VT_DATE || v.vt == VT_R4) {
        text += " " + std::to_string(v.vt == VT_R4 ? v.fltVal : v.dblVal);
    } else {
        // Printed as signed whatever the type, so the largest VT_UI8 value shows up as -1 in a
        // message.
        text += " " + std::to_string(std::int64_t(bitsOf(v)));
    }
    return text;
}

// NaN counts as equal to NaN, which == alone would deny. Zero and minus zero also count as equal,
// so a row cannot tell them apart by this check. For VT_R4 both sides are floats; comparing the
// stored float with the double 0.1 would fail.
template <typename Real>
bool sameReal(Real a, Real b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

::testing::AssertionResult holds(const VARIANT& v, const Sample& expected)
{
    // The type has to match before a value is read, because it decides which union member is
    // valid. Reals, strings and integers then each get their own comparison, while VT_EMPTY and
    // VT_NULL are settled by the type alone, as they carry no value.
    bool same = v.vt == expected.vt;
    if (same && (v.vt == VT_R8 || v.vt == VT_DATE))
        same = sameReal(v.dblVal, expected.real);
    else if (same && v.vt == VT_R4)
        same = sameReal(v.fltVal, float(expected.real));
    else if (same && v.vt == VT_BSTR)
        same = expected.nullText ? v.bstrVal == nullptr : v.bstrVal && textOf(v) == expected.text;
    else if (same && v.vt != VT_EMPTY && v.vt != VT_NULL)
        same = bitsOf(v) == bitsOf(make(expected));
    if (same)
        return ::testing::AssertionSuccess();
    // Only needed for the message, so that both sides are printed by describe. It may own a
    // string, hence the clear once the text has been streamed.
    VARIANT wanted = make(expected);
    auto failure = ::testing::AssertionFailure()
                   << "holds " << describe(v) << ", expected " << describe(wanted);
    VariantClear(&wanted);
    return failure;
}

// One row of the table. The expected sample counts only when result is a success code; for a
// failure the tests require the destination to keep its former value instead.
struct Conversion
{
    Sample source;
    VARTYPE target;
    HRESULT result;
    Sample expected;
};

// GoogleTest uses this to print the row as a test parameter. The temporary variant is cleared
// again, so printing does not disturb the count of live strings.
std::ostream& operator<<(std::ostream& out, const Conversion& row)
{
    VARIANT source = make(row.source);
    out << describe(source) << " -> vt " << row.target;
    VariantClear(&source);
    return out;
}

// -2^63, which a double holds exactly and VT_I8 can still store. The positive counterpart 2^63 is
// one more than the largest VT_I8 value, so the table expects an overflow for it.
constexpr double int64Min = -9223372036854775808.0;

// Halves go to the even neighbour when converting to whole numbers: 2.5 gives 2, 3.5 gives 4 and
// -0.5 gives 0. Text from a double rounds a tie away from zero instead, so 1234567890123455 ends
// in 346E+15. A date before day 0 counts whole days back but its time forward: 12/29/1899 6:00 AM
// is -1.25, one day back plus a quarter day. Two-digit years split between 29 and 30: 1/1/29 is
// day 47119, in 2029, and 1-1-30 is day 10959, in 1930.
const Conversion conversions[] = {
    // numbers and booleans to text
    {I4(42), VT_BSTR, S_OK, Str(u"42")},
    {I1(-7), VT_BSTR, S_OK, Str(u"-7")},
    {I8(std::numeric_limits<std::int64_t>::min()), VT_BSTR, S_OK, Str(u"-9223372036854775808")},
    {UI8(std::numeric_limits<std::uint64_t>::max()), VT_BSTR, S_OK, Str(u"18446744073709551615")},
    {R8(1.5), VT_BSTR, S_OK, Str(u"1.5")},
    {R8(2.0), VT_BSTR, S_OK, Str(u"2")},
    {R8(-0.25), VT_BSTR, S_OK, Str(u"-0.25")},
    {R8(0.1 + 0.2), VT_BSTR, S_OK, Str(u"0.3")}, // at most 15 significant digits
    {R8(123456789012345.0), VT_BSTR, S_OK, Str(u"123456789012345")},
    {R8(1e15), VT_BSTR, S_OK, Str(u"1E+15")},
    {R8(1e20), VT_BSTR, S_OK, Str(u"1E+20")},
    {R8(0.0001), VT_BSTR, S_OK, Str(u"0.0001")},
    {R8(1.5e-7), VT_BSTR, S_OK, Str(u"1.5E-07")},
    {R8(int64Min), VT_BSTR, S_OK, Str(u"-9.22337203685478E+18")},
    {R4(0.1), VT_BSTR, S_OK, Str(u"0.1")},
    {R4(1234567.0), VT_BSTR, S_OK, Str(u"1234567")},
    {R4(1e10), VT_BSTR, S_OK, Str(u"1E+10")},
    {R8(-0.0), VT_BSTR, S_OK, Str(u"0")},
    {R8(123456789012345.6), VT_BSTR, S_OK, Str(u"123456789012346")},
    {R8(999999999999999.9), VT_BSTR, S_OK, Str(u"1E+15")},
    {R8(1234567890123455.0), VT_BSTR, S_OK, Str(u"1.23456789012346E+15")}, // a tie rounds away
    {R8(-1234567890123445.0), VT_BSTR, S_OK, Str(u"-1.23456789012345E+15")},
    {R4(0.0000125f), VT_BSTR, S_OK, Str(u"1.25E-05")},
    {R4(9999999.5f), VT_BSTR, S_OK, Str(u"1E+07")},
    {Bool(true), VT_BSTR, S_OK, Str(u"-1")},
    {Bool(false), VT_BSTR, S_OK, Str(u"0")},
    {Empty, VT_BSTR, S_OK, Str(u"")},
    {Null, VT_BSTR, DISP_E_TYPEMISMATCH, None},
    {Error(E_FAIL), VT_BSTR, DISP_E_TYPEMISMATCH, None},

    // text to numbers
    {Str(u"  42\t"), VT_I4, S_OK, I4(42)},
    {Str(u"-17"), VT_I2, S_OK, I2(-17)},
    {Str(u"+5"), VT_UI1, S_OK, UI1(5)},
    {Str(u"2.5"), VT_I4, S_OK, I4(2)},
    {Str(u"3.5"), VT_I4, S_OK, I4(4)},
    {Str(u"-2.5"), VT_INT, S_OK, Int(-2)},
    {Str(u"1e3"), VT_I4, S_OK, I4(1000)},
    {Str(u"32768"), VT_I2, DISP_E_OVERFLOW, None},
    {Str(u"-1"), VT_UI4, DISP_E_OVERFLOW, None},
    {Str(u"-0"), VT_UI4, S_OK, UI4(0)},
    {Str(u"9223372036854775807"), VT_I8, S_OK, I8(std::numeric_limits<std::int64_t>::max())},
    {Str(u"-9223372036854775808"), VT_I8, S_OK, I8(std::numeric_limits<std::int64_t>::min())},
    {Str(u"18446744073709551615"), VT_UI8, S_OK, UI8(std::numeric_limits<std::uint64_t>::max())},
    {Str(u"18446744073709551616"), VT_UI8, DISP_E_OVERFLOW, None},
    {Str(u"4x"), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"4\0 2"sv), VT_I4, S_OK, I4(4)}, // the text ends at its first NUL
    {Str(u"0x10"), VT_I4, DISP_E_TYPEMISMATCH, None},
    // &H and &O literals take the bits of a narrower type they fit
    {Str(u" &HFFFF "), VT_I4, S_OK, I4(65535)},
    {Str(u"&H10000"), VT_I2, DISP_E_OVERFLOW, None},
    {Str(u"&HFFFFFFFF"), VT_UI4, S_OK, UI4(4294967295u)},
    {Str(u"&H8000000000000000"), VT_UI8, S_OK, UI8(9223372036854775808u)},
    {Str(u"&H10000000000000000"), VT_UI8, DISP_E_OVERFLOW, None},
    {Str(u"&o777"), VT_I2, S_OK, I2(511)},
    {Str(u"&O8"), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"&HG"), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"&B1"), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"-&H1"), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"&HFF"), VT_R8, S_OK, R8(255)},
    // signs, parentheses, currency and thousands around the digits
    {Str(u"1,234,567.5"), VT_R8, S_OK, R8(1234567.5)},
    {Str(u"1.5,0"), VT_R8, DISP_E_TYPEMISMATCH, None},
    {Str(u"(5"), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"5)"), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"( 5 )"), VT_I4, S_OK, I4(-5)},
    {Str(u"-5-"), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"$$5"), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"$5 "), VT_I4, S_OK, I4(5)},
    // whole numbers are rounded from the exact decimal, not from a double
    {Str(u"9223372036854775807.4"), VT_I8, S_OK, I8(std::numeric_limits<std::int64_t>::max())},
    {Str(u"18446744073709551615.5"), VT_UI8, DISP_E_OVERFLOW, None},
    {Str(u"0.5"), VT_I4, S_OK, I4(0)},
    {Str(u"1.5"), VT_I4, S_OK, I4(2)},
    {Str(u"1e-999999999"), VT_I4, S_OK, I4(0)},
    {Str(u"1e999999999"), VT_I4, DISP_E_OVERFLOW, None},
    {Str(u"1 2"), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u""), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"   "), VT_I4, DISP_E_TYPEMISMATCH, None},
    {NullStr(), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u" 1.25 "), VT_R8, S_OK, R8(1.25)},
    {Str(u"-3e2"), VT_R8, S_OK, R8(-300)},
    {Str(u".5"), VT_R8, S_OK, R8(0.5)},
    {Str(u"1e400"), VT_R8, DISP_E_OVERFLOW, None},
    {Str(u"1e-400"), VT_R8, S_OK, R8(0)},
    {Str(u"3.4028235e38"), VT_R4, S_OK, R4(3.4028234663852886e38)},
    {Str(u"3.5e38"), VT_R4, DISP_E_OVERFLOW, None},
    {Str(u"."), VT_R8, DISP_E_TYPEMISMATCH, None},
    {Str(u"1e"), VT_R8, DISP_E_TYPEMISMATCH, None},
    {Str(u"inf"), VT_R8, DISP_E_TYPEMISMATCH, None},
    {Str(u"nan"), VT_R8, DISP_E_TYPEMISMATCH, None},

    // text and numbers to booleans
    {Str(u"True"), VT_BOOL, S_OK, Bool(true)},
    {Str(u"fALSE"), VT_BOOL, S_OK, Bool(false)},
    {Str(u" fALSE "), VT_BOOL, DISP_E_TYPEMISMATCH, None},
    {Str(u"0"), VT_BOOL, S_OK, Bool(false)},
    {Str(u"-2.5"), VT_BOOL, S_OK, Bool(true)},
    {Str(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, None},
    {Str(u"#TRUE#"), VT_BOOL, S_OK, Bool(true)},
    {Str(u"#FALSE#"), VT_BOOL, S_OK, Bool(false)},
    {Str(u"#True#"), VT_BOOL, DISP_E_TYPEMISMATCH, None},
    {Str(u"&HFFFF"), VT_BOOL, S_OK, Bool(true)},
    {Sample{VT_BOOL, 1}, VT_I4, S_OK, I4(1)}, // a VARIANT_BOOL of 1 stays 1
    {I4(0), VT_BOOL, S_OK, Bool(false)},
    {I4(-3), VT_BOOL, S_OK, Bool(true)},
    {R8(0.5), VT_BOOL, S_OK, Bool(true)},

    // numbers among themselves
    {I4(255), VT_UI1, S_OK, UI1(255)},
    {I4(300), VT_UI1, DISP_E_OVERFLOW, None},
    // same width, other signedness: the bits are kept
    {I4(-1), VT_UI4, S_OK, UI4(4294967295u)},
    {UI4(4294967295u), VT_I4, S_OK, I4(-1)},
    {I8(2147483648LL), VT_INT, DISP_E_OVERFLOW, None},
    {UI8(std::numeric_limits<std::uint64_t>::max()), VT_I8, S_OK, I8(-1)},
    {I1(-128), VT_I8, S_OK, I8(-128)},
    {UInt(7), VT_INT, S_OK, Int(7)},
    {UI2(65535), VT_I2, S_OK, I2(-1)},
    {R8(2.5), VT_I4, S_OK, I4(2)},
    {R8(-0.5), VT_I4, S_OK, I4(0)},
    {R8(1e10), VT_I4, DISP_E_OVERFLOW, None},
    {R8(int64Min), VT_I8, S_OK, I8(std::numeric_limits<std::int64_t>::min())},
    {R8(9223372036854775808.0), VT_I8, DISP_E_OVERFLOW, None},
    {R8(1.5), VT_R4, S_OK, R4(1.5)},
    {R8(1e300), VT_R4, DISP_E_OVERFLOW, None},
    {R8(std::numeric_limits<double>::infinity()), VT_R4, DISP_E_OVERFLOW, None},
    {R8(-std::numeric_limits<double>::infinity()), VT_R4, DISP_E_OVERFLOW, None},
    {I8(16777217), VT_R4, S_OK, R4(16777216)},
    {UI8(std::numeric_limits<std::uint64_t>::max()), VT_R4, S_OK, R4(18446744073709551616.0)},

    // currency: 1/10000 units, rounded half to even
    {Cy(15000), VT_BSTR, S_OK, Str(u"1.5")},
    {Cy(-5), VT_BSTR, S_OK, Str(u"-0.0005")},
    {Cy(std::numeric_limits<std::int64_t>::min()), VT_BSTR, S_OK, Str(u"-922337203685477.5808")},
    {Cy(35000), VT_I4, S_OK, I4(4)},
    {Cy(-25000), VT_I4, S_OK, I4(-2)},
    {Cy(15000), VT_R4, S_OK, R4(1.5)},
    {Cy(0), VT_BOOL, S_OK, Bool(false)},
    {Str(u"922337203685477.5807"), VT_CY, S_OK, Cy(std::numeric_limits<std::int64_t>::max())},
    {Str(u"-922337203685477.5808"), VT_CY, S_OK, Cy(std::numeric_limits<std::int64_t>::min())},
    {Str(u"0.00005"), VT_CY, S_OK, Cy(0)},
    {Str(u"0.00015"), VT_CY, S_OK, Cy(2)},
    {Str(u"&HFF"), VT_CY, S_OK, Cy(2550000)},
    {R8(1.5), VT_CY, S_OK, Cy(15000)},
    {R8(std::numeric_limits<double>::quiet_NaN()), VT_CY, DISP_E_OVERFLOW, None},
    {I8(922337203685477), VT_CY, S_OK, Cy(9223372036854770000)},
    {I8(922337203685478), VT_CY, DISP_E_OVERFLOW, None},

    // dates: days since 30 December 1899 and the time of day
    {Date(36526.75), VT_BSTR, S_OK, Str(u"1/1/2000 6:00:00 PM")},
    {Date(0), VT_BSTR, S_OK, Str(u"12:00:00 AM")},
    {Date(1), VT_BSTR, S_OK, Str(u"12/31/1899")},
    {Date(2958465.5), VT_BSTR, S_OK, Str(u"12/31/9999 12:00:00 PM")},
    {Date(-657434), VT_BSTR, S_OK, Str(u"1/1/100")},
    {Date(-657435), VT_BSTR, DISP_E_OVERFLOW, None},
    {Date(36526.99999999), VT_BSTR, S_OK, Str(u"1/2/2000")},
    {Date(36526.5), VT_CY, S_OK, Cy(365265000)},
    {Date(36526.5), VT_BOOL, S_OK, Bool(true)},
    {Str(u" 1/1/2000 6:00 PM "), VT_DATE, S_OK, Date(36526.75)},
    {Str(u"1/1/2000 6:00:00 pm"), VT_DATE, S_OK, Date(36526.75)},
    {Str(u"12/29/1899 6:00:00 AM"), VT_DATE, S_OK, Date(-1.25)},
    {Str(u"13:30"), VT_DATE, S_OK, Date(0.5625)},
    {Str(u"12:00 AM"), VT_DATE, S_OK, Date(0)},
    {Str(u"2/29/2000"), VT_DATE, S_OK, Date(36585)},
    {Str(u"2000/2/29"), VT_DATE, S_OK, Date(36585)},
    {Str(u"1-1-30"), VT_DATE, S_OK, Date(10959)},
    {Str(u"1/1/29"), VT_DATE, S_OK, Date(47119)},
    {Str(u"2/29/2001"), VT_DATE, DISP_E_TYPEMISMATCH, None},
    {Str(u"1/1/99999"), VT_DATE, DISP_E_TYPEMISMATCH, None},
    {Str(u"1/1-2000"), VT_DATE, DISP_E_TYPEMISMATCH, None},
    {Str(u"1/2"), VT_DATE, DISP_E_TYPEMISMATCH, None},
    {Str(u"25:00"), VT_DATE, DISP_E_TYPEMISMATCH, None},
    {Str(u"13:00 PM"), VT_DATE, DISP_E_TYPEMISMATCH, None},
    {Str(u"12:5"), VT_DATE, DISP_E_TYPEMISMATCH, None},
    {Str(u"1/1/2000 x"), VT_DATE, DISP_E_TYPEMISMATCH, None},
    {R8(1e10), VT_DATE, DISP_E_OVERFLOW, None},
    {R8(std::numeric_limits<double>::quiet_NaN()), VT_DATE, DISP_E_OVERFLOW, None},
    {I4(-657435), VT_DATE, DISP_E_OVERFLOW, None},
    {I4(7), VT_R8, S_OK, R8(7)},
    {Bool(true), VT_I4, S_OK, I4(-1)},
    {Bool(true), VT_UI1, S_OK, UI1(255)},
    {Bool(true), VT_R8, S_OK, R8(-1)},
    // error codes convert to and from nothing but VT_ERROR
    {Error(E_FAIL), VT_I4, DISP_E_TYPEMISMATCH, None},
    {UI4(0x80004005u), VT_ERROR, DISP_E_TYPEMISMATCH, None},
    {R8(1), VT_ERROR, DISP_E_TYPEMISMATCH, None},

    // empty and null
    {Empty, VT_I4, S_OK, I4(0)},
    {Empty, VT_R8, S_OK, R8(0)},
    {Empty, VT_BOOL, S_OK, Bool(false)},
    {Empty, VT_NULL, S_OK, Null},
    {Null, VT_NULL, S_OK, Null},
    {Null, VT_EMPTY, DISP_E_TYPEMISMATCH, None},
    {Null, VT_I4, DISP_E_TYPEMISMATCH, None},
    {Null, VT_BOOL, DISP_E_TYPEMISMATCH, None},
    {I4(3), VT_NULL, S_OK, Null},
    {Str(u"gone"), VT_EMPTY, S_OK, Empty},

    // identity and types outside the conversions
    {Str(u"same"), VT_BSTR, S_OK, Str(u"same")},
    {NullStr(), VT_BSTR, S_OK, NullStr()}, // stays null; the reference platform makes it empty
    {I4(1), VT_CY, S_OK, Cy(10000)},
    {I4(1), VARTYPE(0x7FF), DISP_E_BADVARTYPE, None},
    {I4(1), VT_I4 | VT_BYREF, DISP_E_TYPEMISMATCH, None},
    {I4(1), VT_VARIANT, DISP_E_TYPEMISMATCH, None},
    {Sample{VARTYPE(15)}, VT_I4, DISP_E_BADVARTYPE, None},
    {Sample{VT_LPWSTR}, VT_BSTR, DISP_E_BADVARTYPE, None},
};

// Joins the leak check with the row parameter. Strings are counted anew for each row, so a leak is
// reported against the conversion that caused it.
class VariantChangeTypeTest : public StringLeakCheck,
                              public ::testing::WithParamInterface<Conversion>
{};

TEST_P(VariantChangeTypeTest, ConvertsIntoSeparateDestination)
{
    const Conversion& row = GetParam();
    VARIANT source = make(row.source);
    // 77 is a marker that no row expects as its result, so a destination that was wrongly written
    // or wrongly left alone can be recognised.
    VARIANT dest = make(I4(77));
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, row.target), row.result);
    // On failure the marker must still be there; the row's expected sample is ignored.
    EXPECT_TRUE(holds(dest, SUCCEEDED(row.result) ? row.expected : I4(77)));
    EXPECT_TRUE(holds(source, row.source)) << "source untouched";
    VariantClear(&source);
    VariantClear(&dest);
}

// Source and destination are the same variant, so the old value has to be read before it is
// released. When a string is converted, the fixture also notices if the old one is never freed.
TEST_P(VariantChangeTypeTest, ConvertsInPlace)
{
    const Conversion& row = GetParam();
    VARIANT value = make(row.source);
    EXPECT_EQ(VariantChangeType(&value, &value, 0, row.target), row.result);
    // A failed conversion must give back the original value, string included, and not a
    // half-cleared variant.
    EXPECT_TRUE(holds(value, SUCCEEDED(row.result) ? row.expected : row.source));
    VariantClear(&value);
}

// Turns each table row into one instance of both TEST_P bodies, so a new row is tested both ways
// without further code.
INSTANTIATE_TEST_SUITE_P(Conversions, VariantChangeTypeTest, ::testing::ValuesIn(conversions));

using VariantObjectConversionTest = StringLeakCheck;

TEST_F(VariantObjectConversionTest, InterfacesConvertOnlyToThemselves)
{
    FakeUnknown object;
    VARIANT source;
    VARIANT dest;
    VariantInit(&source);
    VariantInit(&dest);
    source.vt = VT_UNKNOWN;
    // Borrowed without AddRef, so source must not be cleared: that would release the one reference
    // the object holds for itself.
    source.punkVal = &object;
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), DISP_E_TYPEMISMATCH);
    // The two refused conversions must not have left a reference behind.
    EXPECT_EQ(object.references(), 1u);
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_UNKNOWN), S_OK);
    // The destination took a reference of its own, which the clear below gives back.
    EXPECT_EQ(object.references(), 2u);
    EXPECT_EQ(VariantClear(&dest), S_OK);
    EXPECT_EQ(object.references(), 1u);
}

TEST_F(VariantObjectConversionTest, ArraysAreNotText)
{
    VARIANT array;
    VARIANT dest;
    VariantInit(&array);
    VariantInit(&dest);
    array.vt = VT_ARRAY | VT_BSTR;
    array.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
    // The string now belongs to the array, so clearing the variant at the end frees it along with
    // the array.
    static_cast<BSTR*>(array.parray->pvData)[0] = SysAllocString(u"item");
    EXPECT_EQ(VariantChangeType(&dest, &array, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    // The in-place refusal must leave the array alive, as the steps below still convert and clear
    // it.
    EXPECT_EQ(VariantChangeType(&array, &array, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(dest.vt, VT_EMPTY);
    EXPECT_EQ(VariantChangeType(&dest, &array, 0, VT_ARRAY | VT_BSTR), S_OK);
    // Converting to the same type makes a separate array. Both variants are cleared below, so
    // sharing one would destroy it twice.
    EXPECT_NE(dest.parray, array.parray);
    EXPECT_EQ(VariantClear(&dest), S_OK);
    EXPECT_EQ(VariantClear(&array), S_OK);
}

// A reference is resolved first and its target then converted as if passed directly. The reference
// to inner thus goes from the text "7" to the number 7, while inner keeps its own string.
TEST_F(VariantObjectConversionTest, ReferencesAreFollowed)
{
    LONG number = 5;
    VARIANT inner = make(Str(u"7"));
    VARIANT byNumber;
    VARIANT byVariant;
    VARIANT dest;
    VariantInit(&byNumber);
    VariantInit(&byVariant);
    VariantInit(&dest);
    byNumber.vt = VT_BYREF | VT_I4;
    byNumber.byref = &number;
    byVariant.vt = VT_BYREF | VT_VARIANT;
    byVariant.byref = &inner;

    EXPECT_EQ(VariantChangeType(&dest, &byNumber, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(holds(dest, Str(u"5")));
    // dest still holds the string "5" here, so a successful conversion also has to free the former
    // value.
    EXPECT_EQ(VariantChangeType(&dest, &byVariant, 0, VT_I4), S_OK);
    EXPECT_TRUE(holds(dest, I4(7)));
    EXPECT_EQ(VariantChangeType(&dest, &byVariant, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(holds(dest, Str(u"7")));
    // Even with nothing to convert, the string must be duplicated, because dest and inner are each
    // cleared below.
    EXPECT_NE(dest.bstrVal, inner.bstrVal);
    VariantClear(&dest);
    VariantClear(&inner);
}

TEST_F(VariantObjectConversionTest, AllocationFailureLeavesDestinationUntouched)
{
    VARIANT source = make(I4(42));
    VARIANT dest = make(Str(u"before"));
    // Zero lets no allocation through. It is set only now because make needs a working allocator
    // to build the "before" string.
    platform::failStringAllocationsAfter(0);
    // The new string has to be obtained before the old one is released; otherwise "before" would
    // already be lost at this point.
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_BSTR), E_OUTOFMEMORY);
    // Disarmed before the check, since holds allocates a string of its own if it has a mismatch to
    // report.
    platform::failStringAllocationsAfter(-1);
    EXPECT_TRUE(holds(dest, Str(u"before")));
    VariantClear(&dest);
}

TEST_F(VariantObjectConversionTest, UnknownBecomesDispatchOnlyThroughQueryInterface)
{
    // Answers IDispatch by handing out its own IUnknown face.
    class Dispatchable final : public IUnknown
    {
    public:
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
        {
            // Both identifiers lead to the same object. For others the out pointer is nulled, as
            // COM requires of a failed QueryInterface.
            if (riid != IID_IUnknown && riid != IID_IDispatch) {
                *ppvObject = nullptr;
                return E_NOINTERFACE;
            }
            // The pointer handed out carries a reference that the receiver must release.
            AddRef();
            *ppvObject = this;
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
        // Counts only and never deletes, since the object lives on the stack of the test.
        ULONG STDMETHODCALLTYPE Release() override { return --references; }
        // Starts at 1 for the test itself; source borrows the pointer without adding to it.
        ULONG references = 1;
    } object;
    VARIANT source;
    VARIANT dest;
    VariantInit(&source);
    VariantInit(&dest);
    source.vt = VT_UNKNOWN;
    source.punkVal = &object;

    ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(dest.vt, VT_DISPATCH);
    EXPECT_EQ(dest.punkVal, &object);
    // One for the test and one for dest, so the reference obtained through QueryInterface was
    // neither lost nor doubled.
    EXPECT_EQ(object.references, 2u);
    // The destination is its own source here. It gains a reference as VT_UNKNOWN and gives up the
    // one it had as VT_DISPATCH, so the count has to end at 2 again.
    ASSERT_EQ(VariantChangeType(&dest, &dest, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(dest.vt, VT_UNKNOWN);
    EXPECT_EQ(object.references, 2u) << "in place, the dispatch reference gave way";
    EXPECT_EQ(VariantClear(&dest), S_OK);
    EXPECT_EQ(object.references, 1u);
}

// Bytes are moved as they are, without widening to characters. Three bytes make a BSTR of byte
// length 3, which is one and a half UTF-16 units, and the way back yields the same three elements.
TEST_F(VariantObjectConversionTest, ByteVectorsAndStringsConvertByteForByte)
{
    VARIANT bytes;
    VARIANT dest;
    VariantInit(&bytes);
    VariantInit(&dest);
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
    std::memcpy(bytes.parray->pvData, "AxB", 3);

    ASSERT_EQ(VariantChangeType(&dest, &bytes, 0, VT_BSTR), S_OK);
    // Measured in bytes, because SysStringLen counts whole characters and would report 1 for three
    // bytes.
    EXPECT_EQ(SysStringByteLen(dest.bstrVal), 3u);
    EXPECT_EQ(std::memcmp(dest.bstrVal, "AxB", 3), 0);
    VARIANT back;
    VariantInit(&back);
    ASSERT_EQ(VariantChangeType(&back, &dest, 0, VT_ARRAY | VT_UI1), S_OK);
    // Stops the test if the size is wrong, since the comparison below reads three bytes.
    ASSERT_EQ(back.parray->rgsabound[0].cElements, 3u);
    EXPECT_EQ(std::memcmp(back.parray->pvData, "AxB", 3), 0);
    EXPECT_EQ(VariantChangeType(&dest, &bytes, 0, VT_ARRAY | VT_I2), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&dest, &back, 0, VT_I4), DISP_E_TYPEMISMATCH);

    // Only one-dimensional byte arrays have a string form. This 2 by 2 matrix has the right
    // element type, so it is refused for its shape, with E_INVALIDARG and not with a type
    // mismatch.
    const SAFEARRAYBOUND square[2] = {{2, 0}, {2, 0}};
    VARIANT matrix;
    VariantInit(&matrix);
    matrix.vt = VT_ARRAY | VT_UI1;
    matrix.parray = SafeArrayCreate(VT_UI1, 2, square);
    EXPECT_EQ(VariantChangeType(&dest, &matrix, 0, VT_BSTR), E_INVALIDARG);
    EXPECT_EQ(dest.vt, VT_BSTR) << "left as it was";
    // dest still owns the string from the first conversion, as the failed calls since then left it
    // alone.
    for (VARIANT* v : {&bytes, &dest, &back, &matrix})
        EXPECT_EQ(VariantClear(v), S_OK);
}

TEST_F(VariantObjectConversionTest, ReferencesOfOddShapesAreRefused)
{
    LONG number = 9;
    VARIANT byNumber;
    VARIANT byReference;
    VARIANT byNothing;
    VARIANT dest;
    VariantInit(&byNumber);
    VariantInit(&byReference);
    VariantInit(&byNothing);
    VariantInit(&dest);
    byNumber.vt = VT_BYREF | VT_VARIANT;
    // Builds a chain: byReference refers to byNumber, which refers to byNothing, which is itself a
    // reference to a number.
    byNumber.byref = &byNothing;
    byReference.vt = VT_BYREF | VT_VARIANT;
    byReference.byref = &byNumber;
    byNothing.vt = VT_BYREF | VT_I4;

    EXPECT_EQ(VariantChangeType(&dest, &byNothing, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&dest, &byReference, 0, VT_BSTR), DISP_E_TYPEMISMATCH)
        << "a variant referring on to a variant";
    // Gives the chain an end. From byNumber one variant reference and then one number reference
    // lead to 9, which is allowed; byReference was refused because its first step lands on another
    // variant reference.
    byNothing.byref = &number;
    EXPECT_EQ(VariantChangeType(&dest, &byNumber, 0, VT_I2), S_OK);
    EXPECT_EQ(dest.vt, VT_I2);
    EXPECT_EQ(dest.iVal, 9);
    // With exactly the same reference type as target nothing is followed or converted. dest then
    // only refers to number and owns nothing, so it needs no clear.
    EXPECT_EQ(VariantChangeType(&dest, &byNothing, 0, VT_BYREF | VT_I4), S_OK);
    EXPECT_EQ(dest.byref, &number) << "same type: a shallow copy";
    EXPECT_EQ(VariantChangeType(&dest, &byNothing, 0, VT_BYREF | VT_I2), DISP_E_TYPEMISMATCH);
}

// Without flags a boolean becomes its number, so true is "-1". VARIANT_ALPHABOOL and
// VARIANT_LOCALBOOL switch to words, where a value of 1 is also "True", while VARIANT_NOVALUEPROP
// leaves the numeric form.
TEST_F(VariantObjectConversionTest, BooleanTextFollowsTheFlags)
{
    const struct
    {
        VARIANT_BOOL value;
        USHORT flags;
        std::u16string_view text;
    } rows[] = {
        {VARIANT_TRUE, 0, u"-1"},
        {VARIANT_TRUE, VARIANT_ALPHABOOL, u"True"},
        {VARIANT_FALSE, VARIANT_ALPHABOOL, u"False"},
        {VARIANT_TRUE, VARIANT_LOCALBOOL, u"True"},
        {1, VARIANT_ALPHABOOL, u"True"},
        {VARIANT_FALSE, VARIANT_NOVALUEPROP, u"0"},
    };
    for (const auto& row : rows) {
        VARIANT source;
        VARIANT dest;
        VariantInit(&source);
        VariantInit(&dest);
        source.vt = VT_BOOL;
        source.boolVal = row.value;
        ASSERT_EQ(VariantChangeType(&dest, &source, row.flags, VT_BSTR), S_OK);
        EXPECT_TRUE(holds(dest, Str(row.text))) << row.flags;
        VariantClear(&dest);
    }
}

// The value is (high * 2^64 + low) / 10^scale with the sign kept apart, so decimal(1, true, 0, 35)
// is -3.5. It owns nothing and needs no clear.
VARIANT decimal(BYTE scale, bool negative, ULONG high, ULONGLONG low)
{
    VARIANT v;
    VariantInit(&v);
    setVariantDecimal(v, DECIMAL{0, scale, BYTE(negative ? DECIMAL_NEG : 0), high, low});
    return v;
}

::testing::AssertionResult holdsDecimal(const VARIANT& v, BYTE scale, bool negative, ULONG high,
                                        ULONGLONG low)
{
    // Compares the stored parts and not the numeric value. 12345 at scale 1 and 123450 at scale 2
    // are both 1234.5, but only the expected form passes.
    const DECIMAL value = variantDecimal(v);
    if (v.vt == VT_DECIMAL && value.scale == scale && value.sign == (negative ? DECIMAL_NEG : 0) &&
        value.Hi32 == high && value.Lo64 == low)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "vt " << v.vt << " scale " << int(value.scale) << " sign " << int(value.sign)
           << " hi " << value.Hi32 << " lo " << value.Lo64;
}

TEST_F(VariantObjectConversionTest, DecimalsKeep96BitsAndUpTo28Places)
{
    // The low 64 bits, all set. Together with a high part of 0xFFFFFFFF they form 2^96 - 1, the
    // largest magnitude a decimal can hold.
    const ULONGLONG all = ~ULONGLONG(0);
    // Trailing zeros are dropped, so "1,234.50" is 12345 at scale 1. The long row with 29 places
    // would round at 28 places to a number ending in 336, one above the 96-bit maximum, so it is
    // rounded at 27 places instead. Rows for failing texts leave out the remaining fields, which
    // are then zero.
    const struct
    {
        std::u16string_view text;
        HRESULT result;
        BYTE scale;
        bool negative;
        ULONG high;
        ULONGLONG low;
    } fromText[] = {
        {u"79228162514264337593543950335", S_OK, 0, false, 0xFFFFFFFFu, all},
        {u"-79228162514264337593543950335", S_OK, 0, true, 0xFFFFFFFFu, all},
        {u"79228162514264337593543950336", DISP_E_OVERFLOW},
        {u"79228162514264337593543950335.5", DISP_E_OVERFLOW}, // rounds up past the maximum
        {u"7.9228162514264337593543950335", S_OK, 28, false, 0xFFFFFFFFu, all},
        // rounding to 28 places carries past 96 bits: one place fewer
        {u"7.92281625142643375935439503355", S_OK, 27, false, 429496729u, 11068046444225730970u},
        {u"0.00000000000000000000000000015", S_OK, 28, false, 0, 2}, // half to even
        {u"0.00000000000000000000000000005", S_OK, 0, false, 0, 0},
        {u"1,234.50", S_OK, 1, false, 0, 12345},
        {u"-0", S_OK, 0, false, 0, 0},
        {u"1e28", S_OK, 0, false, 0x204FCE5Eu, 0x3E25026110000000u},
        {u"1e29", DISP_E_OVERFLOW},
        {u"x", DISP_E_TYPEMISMATCH},
    };
    for (const auto& row : fromText) {
        VARIANT source = make(Str(row.text));
        VARIANT dest;
        VariantInit(&dest);
        ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_DECIMAL), row.result)
            << std::string(row.text.begin(), row.text.end());
        // The decimal parts are looked at only after a success; the failing rows do not describe
        // any.
        if (SUCCEEDED(row.result)) {
            EXPECT_TRUE(holdsDecimal(dest, row.scale, row.negative, row.high, row.low))
                << std::string(row.text.begin(), row.text.end());
        }
        VariantClear(&source);
    }

    // The values here fit in 64 bits, so the high part is always expected to be 0. The smallest
    // VT_I8 value shows why sign and magnitude are separate: 9223372036854775808 fits the unsigned
    // low part but no signed 64-bit integer.
    const struct
    {
        Sample source;
        BYTE scale;
        bool negative;
        ULONGLONG low;
    } fromNumbers[] = {
        {R8(0.1), 1, false, 1}, // the digits the double shows, not its binary expansion
        {R8(-2.5), 1, true, 25},
        {R4(0.1f), 1, false, 1},
        {Cy(-15000), 1, true, 15},
        {I8(std::numeric_limits<std::int64_t>::min()), 0, true, 9223372036854775808u},
        {Bool(false), 0, false, 0},
    };
    for (const auto& row : fromNumbers) {
        VARIANT source = make(row.source);
        VARIANT dest;
        VariantInit(&dest);
        ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_DECIMAL), S_OK) << row.low;
        EXPECT_TRUE(holdsDecimal(dest, row.scale, row.negative, 0, row.low)) << row.low;
    }
    // Infinity has no digits to store, so it is reported as an overflow like a number that is too
    // large.
    VARIANT infinite = make(R8(std::numeric_limits<double>::infinity()));
    VARIANT dest;
    VariantInit(&dest);
    EXPECT_EQ(VariantChangeType(&dest, &infinite, 0, VT_DECIMAL), DISP_E_OVERFLOW);
}

TEST_F(VariantObjectConversionTest, DecimalsConvertExactly)
{
    // The source is a ready VARIANT because a Sample has no room for a 96-bit number. In the rows,
    // 1.23456 becomes 12345.6 currency units and rounds to 12346, while 10^15 would need 10^19
    // units and overflows. 0.001 is true although it would round to 0, and a zero with a negative
    // sign is false.
    const struct
    {
        VARIANT source;
        VARTYPE target;
        HRESULT result;
        Sample expected;
    } rows[] = {
        {decimal(1, false, 0, 25), VT_I4, S_OK, I4(2)},
        {decimal(1, true, 0, 35), VT_I4, S_OK, I4(-4)},
        {decimal(0, false, 0, 256), VT_UI1, DISP_E_OVERFLOW, None},
        {decimal(0, false, 1, 0), VT_I8, DISP_E_OVERFLOW, None},
        {decimal(0, false, 0xFFFFFFFFu, ~ULONGLONG(0)), VT_R8, S_OK, R8(7.922816251426434e28)},
        {decimal(28, false, 0xFFFFFFFFu, ~ULONGLONG(0)), VT_BSTR, S_OK,
         Str(u"7.9228162514264337593543950335")},
        {decimal(5, true, 0, 1), VT_BSTR, S_OK, Str(u"-0.00001")},
        {decimal(2, false, 0, 100), VT_BSTR, S_OK, Str(u"1")},
        {decimal(5, false, 0, 123456), VT_CY, S_OK, Cy(12346)},
        {decimal(0, false, 0, 1000000000000000ull), VT_CY, DISP_E_OVERFLOW, None},
        {decimal(3, false, 0, 1), VT_BOOL, S_OK, Bool(true)},
        {decimal(3, true, 0, 0), VT_BOOL, S_OK, Bool(false)},
        {decimal(1, false, 0, 365265), VT_DATE, S_OK, Date(36526.5)},
        {decimal(1, false, 0, 15), VT_R4, S_OK, R4(1.5)},
    };
    for (const auto& row : rows) {
        // The same marker as in the table test: the overflow rows must leave 77 in place.
        VARIANT dest = make(I4(77));
        EXPECT_EQ(VariantChangeType(&dest, &row.source, 0, row.target), row.result)
            << row.target << " " << row.source.ullVal;
        EXPECT_TRUE(holds(dest, SUCCEEDED(row.result) ? row.expected : I4(77)))
            << row.target << " " << row.source.ullVal;
        // Needed for the rows that convert to text, where dest owns a string; the sources own
        // nothing.
        VariantClear(&dest);
    }
}

} // namespace
