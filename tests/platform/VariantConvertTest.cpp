#include "FakeUnknown.h"
#include "StringLeakCheck.h"

#include "platform/OleAuto.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// A variant value described without owning anything, so it can sit in a static table.
struct Sample
{
    VARTYPE vt;
    std::uint64_t bits = 0; // integers, booleans and error codes
    double real = 0;
    std::u16string_view text = {};
    bool nullText = false;
};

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
Sample R4(double v)
{
    return {VT_R4, 0, v};
}
Sample R8(double v)
{
    return {VT_R8, 0, v};
}
Sample Bool(bool v)
{
    return {VT_BOOL, v ? std::uint64_t(-1) : 0};
}
Sample Error(HRESULT v)
{
    return integer(VT_ERROR, v);
}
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
        v.dblVal = sample.real;
        break;
    case VT_BSTR:
        v.bstrVal = sample.nullText
                        ? nullptr
                        : SysAllocStringLen(sample.text.data(), UINT(sample.text.size()));
        break;
    case VT_I1:
    case VT_UI1:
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
        v.ullVal = sample.bits;
        break;
    }
    return v;
}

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
        return v.ullVal;
    }
}

std::u16string textOf(const VARIANT& v)
{
    return v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string();
}

std::string describe(const VARIANT& v)
{
    std::string text = "vt " + std::to_string(v.vt);
    if (v.vt == VT_BSTR) {
        const std::u16string value = textOf(v);
        text += " \"" + std::string(value.begin(), value.end()) + "\"";
    } else if (v.vt == VT_R8 || v.vt == VT_R4) {
        text += " " + std::to_string(v.vt == VT_R8 ? v.dblVal : v.fltVal);
    } else {
        text += " " + std::to_string(std::int64_t(bitsOf(v)));
    }
    return text;
}

::testing::AssertionResult holds(const VARIANT& v, const Sample& expected)
{
    bool same = v.vt == expected.vt;
    if (same && v.vt == VT_R8)
        same = v.dblVal == expected.real;
    else if (same && v.vt == VT_R4)
        same = v.fltVal == float(expected.real);
    else if (same && v.vt == VT_BSTR)
        same = expected.nullText ? v.bstrVal == nullptr : v.bstrVal && textOf(v) == expected.text;
    else if (same && v.vt != VT_EMPTY && v.vt != VT_NULL)
        same = bitsOf(v) == bitsOf(make(expected));
    if (same)
        return ::testing::AssertionSuccess();
    VARIANT wanted = make(expected);
    auto failure = ::testing::AssertionFailure()
                   << "holds " << describe(v) << ", expected " << describe(wanted);
    VariantClear(&wanted);
    return failure;
}

struct Conversion
{
    Sample source;
    VARTYPE target;
    HRESULT result;
    Sample expected;
};

std::ostream& operator<<(std::ostream& out, const Conversion& row)
{
    VARIANT source = make(row.source);
    out << describe(source) << " -> vt " << row.target;
    VariantClear(&source);
    return out;
}

constexpr double int64Min = -9223372036854775808.0;

const Conversion conversions[] = {
    // numbers and booleans to text
    {I4(42), VT_BSTR, S_OK, Str(u"42")},
    {I1(-7), VT_BSTR, S_OK, Str(u"-7")},
    {I8(std::numeric_limits<std::int64_t>::min()), VT_BSTR, S_OK, Str(u"-9223372036854775808")},
    {UI8(std::numeric_limits<std::uint64_t>::max()), VT_BSTR, S_OK, Str(u"18446744073709551615")},
    {R8(1.5), VT_BSTR, S_OK, Str(u"1.5")},
    {R8(2.0), VT_BSTR, S_OK, Str(u"2")},
    {R8(-0.25), VT_BSTR, S_OK, Str(u"-0.25")},
    {R8(0.1 + 0.2), VT_BSTR, S_OK, Str(u"0.30000000000000004")},
    {R8(123456789012345.0), VT_BSTR, S_OK, Str(u"123456789012345")},
    {R8(1e15), VT_BSTR, S_OK, Str(u"1E+15")},
    {R8(1e20), VT_BSTR, S_OK, Str(u"1E+20")},
    {R8(0.0001), VT_BSTR, S_OK, Str(u"0.0001")},
    {R8(1.5e-7), VT_BSTR, S_OK, Str(u"1.5E-07")},
    {R8(int64Min), VT_BSTR, S_OK, Str(u"-9.223372036854776E+18")},
    {R4(0.1), VT_BSTR, S_OK, Str(u"0.1")},
    {R4(1234567.0), VT_BSTR, S_OK, Str(u"1234567")},
    {R4(1e10), VT_BSTR, S_OK, Str(u"1E+10")},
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
    {Str(u"4\0 2"sv), VT_I4, DISP_E_TYPEMISMATCH, None},
    {Str(u"0x10"), VT_I4, DISP_E_TYPEMISMATCH, None},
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
    {Str(u" fALSE "), VT_BOOL, S_OK, Bool(false)},
    {Str(u"0"), VT_BOOL, S_OK, Bool(false)},
    {Str(u"-2.5"), VT_BOOL, S_OK, Bool(true)},
    {Str(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, None},
    {I4(0), VT_BOOL, S_OK, Bool(false)},
    {I4(-3), VT_BOOL, S_OK, Bool(true)},
    {R8(0.5), VT_BOOL, S_OK, Bool(true)},

    // numbers among themselves
    {I4(255), VT_UI1, S_OK, UI1(255)},
    {I4(300), VT_UI1, DISP_E_OVERFLOW, None},
    {I4(-1), VT_UI4, DISP_E_OVERFLOW, None},
    {UI4(4294967295u), VT_I4, DISP_E_OVERFLOW, None},
    {I8(2147483648LL), VT_INT, DISP_E_OVERFLOW, None},
    {UI8(std::numeric_limits<std::uint64_t>::max()), VT_I8, DISP_E_OVERFLOW, None},
    {I1(-128), VT_I8, S_OK, I8(-128)},
    {UInt(7), VT_INT, S_OK, Int(7)},
    {UI2(65535), VT_I2, DISP_E_OVERFLOW, None},
    {R8(2.5), VT_I4, S_OK, I4(2)},
    {R8(-0.5), VT_I4, S_OK, I4(0)},
    {R8(1e10), VT_I4, DISP_E_OVERFLOW, None},
    {R8(int64Min), VT_I8, S_OK, I8(std::numeric_limits<std::int64_t>::min())},
    {R8(9223372036854775808.0), VT_I8, DISP_E_OVERFLOW, None},
    {R8(1.5), VT_R4, S_OK, R4(1.5)},
    {R8(1e300), VT_R4, DISP_E_OVERFLOW, None},
    {I4(7), VT_R8, S_OK, R8(7)},
    {Bool(true), VT_I4, S_OK, I4(-1)},
    {Bool(true), VT_UI1, S_OK, UI1(255)},
    {Bool(true), VT_R8, S_OK, R8(-1)},
    {Error(E_FAIL), VT_I4, S_OK, I4(E_FAIL)},
    {UI4(0x80004005u), VT_ERROR, S_OK, Error(E_FAIL)},
    {R8(1), VT_ERROR, DISP_E_TYPEMISMATCH, None},

    // empty and null
    {Empty, VT_I4, S_OK, I4(0)},
    {Empty, VT_R8, S_OK, R8(0)},
    {Empty, VT_BOOL, S_OK, Bool(false)},
    {Empty, VT_NULL, S_OK, Null},
    {Null, VT_NULL, S_OK, Null},
    {Null, VT_EMPTY, S_OK, Empty},
    {Null, VT_I4, DISP_E_TYPEMISMATCH, None},
    {Null, VT_BOOL, DISP_E_TYPEMISMATCH, None},
    {I4(3), VT_NULL, DISP_E_TYPEMISMATCH, None},
    {Str(u"gone"), VT_EMPTY, S_OK, Empty},

    // identity and types outside the conversions
    {Str(u"same"), VT_BSTR, S_OK, Str(u"same")},
    {NullStr(), VT_BSTR, S_OK, NullStr()},
    {I4(1), VT_CY, DISP_E_BADVARTYPE, None},
    {I4(1), VARTYPE(0x7FF), DISP_E_BADVARTYPE, None},
    {I4(1), VT_I4 | VT_BYREF, DISP_E_BADVARTYPE, None},
    {I4(1), VT_VARIANT, DISP_E_BADVARTYPE, None},
    {Sample{VARTYPE(15)}, VT_I4, DISP_E_BADVARTYPE, None},
    {Sample{VT_LPWSTR}, VT_BSTR, DISP_E_BADVARTYPE, None},
};

class VariantChangeTypeTest : public StringLeakCheck,
                              public ::testing::WithParamInterface<Conversion>
{};

TEST_P(VariantChangeTypeTest, ConvertsIntoSeparateDestination)
{
    const Conversion& row = GetParam();
    VARIANT source = make(row.source);
    VARIANT dest = make(I4(77));
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, row.target), row.result);
    EXPECT_TRUE(holds(dest, SUCCEEDED(row.result) ? row.expected : I4(77)));
    EXPECT_TRUE(holds(source, row.source)) << "source untouched";
    VariantClear(&source);
    VariantClear(&dest);
}

TEST_P(VariantChangeTypeTest, ConvertsInPlace)
{
    const Conversion& row = GetParam();
    VARIANT value = make(row.source);
    EXPECT_EQ(VariantChangeType(&value, &value, 0, row.target), row.result);
    EXPECT_TRUE(holds(value, SUCCEEDED(row.result) ? row.expected : row.source));
    VariantClear(&value);
}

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
    source.punkVal = &object;
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(object.references(), 1u);
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_UNKNOWN), S_OK);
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
    static_cast<BSTR*>(array.parray->pvData)[0] = SysAllocString(u"item");
    EXPECT_EQ(VariantChangeType(&dest, &array, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&array, &array, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(dest.vt, VT_EMPTY);
    EXPECT_EQ(VariantChangeType(&dest, &array, 0, VT_ARRAY | VT_BSTR), S_OK);
    EXPECT_NE(dest.parray, array.parray);
    EXPECT_EQ(VariantClear(&dest), S_OK);
    EXPECT_EQ(VariantClear(&array), S_OK);
}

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
    EXPECT_EQ(VariantChangeType(&dest, &byVariant, 0, VT_I4), S_OK);
    EXPECT_TRUE(holds(dest, I4(7)));
    EXPECT_EQ(VariantChangeType(&dest, &byVariant, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(holds(dest, Str(u"7")));
    EXPECT_NE(dest.bstrVal, inner.bstrVal);
    VariantClear(&dest);
    VariantClear(&inner);
}

TEST_F(VariantObjectConversionTest, AllocationFailureLeavesDestinationUntouched)
{
    VARIANT source = make(I4(42));
    VARIANT dest = make(Str(u"before"));
    platform::failStringAllocationsAfter(0);
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_BSTR), E_OUTOFMEMORY);
    platform::failStringAllocationsAfter(-1);
    EXPECT_TRUE(holds(dest, Str(u"before")));
    VariantClear(&dest);
}

} // namespace
