/*
 * Checks how HostJsValue, a VARIANT with an owner beside it, takes, copies, converts and frees its
 * contents, and how the jsargs readers turn such values into Qt and C++ types. Strings set on a
 * value are owned through a shared pointer, so copies share one BSTR, while a plain VARIANT is
 * duplicated because its owner is outside the value. Failed allocations must appear as VT_ERROR
 * with E_OUTOFMEMORY. The platform's count of live strings serves to detect leaks.
 */
#include "host/js/HostJsValue.h"
#include "jsapi/JsNativeFunction.h"

#include <gtest/gtest.h>

namespace {

// Makes every string allocation fail while it lives.
struct FailingStringAllocations
{
    // The setting belongs to the platform layer and not to this object, so the destructor must
    // lift it again. Tests keep the guard in a narrow block so that later allocations succeed.
    FailingStringAllocations() { platform::failStringAllocationsAfter(0); }
    ~FailingStringAllocations() { platform::failStringAllocationsAfter(-1); }
};

// Writes the raw fields directly and bypasses the setters, so the value has a pointer but no
// owner. The cast is needed because byref is not const.
HostJsValue coreValue(VARTYPE vt, const void* pointer = nullptr)
{
    HostJsValue value;
    value.variant().vt = vt;
    value.variant().byref = const_cast<void*>(pointer);
    return value;
}

} // namespace

TEST(HostJsValue, SetStringCopiesTheTextIntoAnOwnedBstr)
{
    HostJsValue value;
    value.setString(u"abc");
    ASSERT_EQ(value.type(), VT_BSTR);
    EXPECT_EQ(SysStringLen(value.variant().bstrVal), 3u);
    EXPECT_EQ(value.text(), QStringLiteral("abc"));
    // The owner and the variant must name the same BSTR, or the wrong string would be freed.
    EXPECT_EQ(value.owner().get(), value.variant().bstrVal);

    // With an explicit length only the first 2 of the 6 characters are taken.
    value.setString(u"abcdef", 2);
    EXPECT_EQ(value.text(), QStringLiteral("ab"));

    // Null text still gives a value of string type, with a null BSTR and no owner. The earlier
    // string must be gone from both places.
    value.setString(nullptr);
    EXPECT_EQ(value.type(), VT_BSTR);
    EXPECT_EQ(value.variant().bstrVal, nullptr);
    EXPECT_FALSE(value.owner());
}

TEST(HostJsValue, SetStringReportsOutOfMemoryAsAnErrorValue)
{
    HostJsValue value;
    {
        FailingStringAllocations failing;
        value.setString(u"abc");
    }
    EXPECT_EQ(value.type(), VT_ERROR);
    EXPECT_EQ(value.variant().scode, E_OUTOFMEMORY);
    EXPECT_FALSE(value.owner());
}

TEST(HostJsValue, CopiesShareTheOwnedBstrAndTheLastOneFreesIt)
{
    const long before = platform::liveStringCount();
    {
        HostJsValue source = HostJsValue::fromString(QStringLiteral("shared"));
        HostJsValue copy(source);
        EXPECT_EQ(copy.variant().bstrVal, source.variant().bstrVal);
        // Two values but only one more live string, because the copy shares the BSTR.
        EXPECT_EQ(platform::liveStringCount(), before + 1);
        // Clearing one holder must not free the string while the copy still uses it.
        source.clear();
        EXPECT_EQ(source.type(), VT_EMPTY);
        EXPECT_EQ(copy.text(), QStringLiteral("shared"));
        HostJsValue assigned;
        assigned = copy;
        EXPECT_EQ(assigned.variant().bstrVal, copy.variant().bstrVal);
    }
    EXPECT_EQ(platform::liveStringCount(), before);
}

TEST(HostJsValue, AssigningAPlainVariantDuplicatesItsBstr)
{
    VARIANT plain;
    VariantInit(&plain);
    plain.vt = VT_BSTR;
    plain.bstrVal = SysAllocString(u"plain");
    HostJsValue value;
    value = plain;
    // The plain variant keeps its own BSTR and will free it, so sharing the pointer would leave
    // the value dangling after the VariantClear below.
    EXPECT_NE(value.variant().bstrVal, plain.bstrVal);
    EXPECT_EQ(value.text(), QStringLiteral("plain"));
    VariantClear(&plain);
    EXPECT_EQ(value.text(), QStringLiteral("plain"));

    // VariantClear left the variant empty, so it is filled again for the failing copy. This string
    // is allocated before the guard starts.
    plain.vt = VT_BSTR;
    plain.bstrVal = SysAllocString(u"again");
    {
        FailingStringAllocations failing;
        value = plain;
    }
    EXPECT_EQ(value.type(), VT_ERROR);
    EXPECT_EQ(value.variant().scode, E_OUTOFMEMORY);
    VariantClear(&plain);
}

TEST(HostJsValue, MoveLeavesTheSourceEmpty)
{
    HostJsValue source = HostJsValue::fromString(QStringLiteral("moved"));
    HostJsValue target(std::move(source));
    EXPECT_EQ(source.type(), VT_EMPTY); // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(source.owner());       // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(target.text(), QStringLiteral("moved"));
}

TEST(HostJsValue, EnsureTypeConvertsInPlaceOrRefuses)
{
    HostJsValue number = HostJsValue::fromInt(42);
    // The conversion replaces the number with a newly allocated string, which the value then owns.
    EXPECT_TRUE(number.ensureType(VT_BSTR));
    EXPECT_EQ(number.type(), VT_BSTR);
    EXPECT_EQ(number.text(), QStringLiteral("42"));
    EXPECT_TRUE(number.owner());

    static const char16_t coreText[] = u"core";
    // Type 0x800D passes as a string without being converted, so the type stays as it was. It is
    // still refused as an integer.
    HostJsValue text = coreValue(0x800D, coreText);
    EXPECT_TRUE(text.ensureType(VT_BSTR));
    EXPECT_EQ(text.type(), 0x800D);
    EXPECT_FALSE(text.ensureType(VT_I4));

    HostJsValue opaque = coreValue(0x8001);
    EXPECT_FALSE(opaque.ensureType(VT_BSTR));
    EXPECT_EQ(opaque.type(), 0x8001);

    HostJsValue junk = HostJsValue::fromString(QStringLiteral("junk"));
    // A refused conversion must leave the old text readable.
    EXPECT_FALSE(junk.ensureType(VT_I4));
    EXPECT_EQ(junk.text(), QStringLiteral("junk"));
}

TEST(HostJsValue, ChangeTypeFromAnotherSourceReplacesTheValue)
{
    const HostJsValue source = HostJsValue::fromBool(true);
    HostJsValue value = HostJsValue::fromString(QStringLiteral("old"));
    EXPECT_EQ(value.changeType(VT_BSTR, &source), S_OK);
    // True is stored as -1 in a VARIANT, so its text is "-1" and not "1".
    EXPECT_EQ(value.text(), QStringLiteral("-1"));
    // Leading digits are not enough: "12abc" is a type mismatch and does not become 12.
    const HostJsValue junk = HostJsValue::fromString(QStringLiteral("12abc"));
    EXPECT_EQ(value.changeType(VT_I4, &junk), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(value.text(), QStringLiteral("-1")) << "a failed conversion leaves the value";
}

TEST(HostJsValue, ClearOfCoreTypesFreesOnlyOwnedResources)
{
    auto resource = std::make_shared<int>(5);
    std::weak_ptr<int> watch = resource;
    HostJsValue owned = coreValue(0x8002, resource.get());
    // The owner keeps the resource alive for the value.
    const_cast<std::shared_ptr<void>&>(owned.owner()) = resource;
    // Drops the test's own reference, so the value's owner is the only thing keeping the resource
    // alive until clear.
    resource.reset();
    EXPECT_FALSE(watch.expired());
    owned.clear();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(owned.type(), VT_EMPTY);

    // This value has no owner, so its made-up address must be neither freed nor followed. A copy
    // carries the address over as it is.
    HostJsValue plain = coreValue(0x8001, reinterpret_cast<void*>(0x1234));
    HostJsValue copy(plain);
    EXPECT_EQ(copy.type(), 0x8001);
    EXPECT_EQ(copy.variant().byref, reinterpret_cast<void*>(0x1234));
    plain.clear();
    EXPECT_EQ(plain.type(), VT_EMPTY);
}

// The parameter is not const because reading may convert the value in place. A failed read is
// reported here, and the text is returned all the same.
QString readLenient(HostJsValue& value)
{
    QString text;
    EXPECT_TRUE(tessel::jsargs::readLenientString(value, &text));
    return text;
}

TEST(LenientStringRule, ReadsEveryStringFormAndConvertsTheRest)
{
    static char16_t wide[] = u"wide";
    static char narrow[] = "narrow";
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
    // Integers and booleans are converted, so false reads as "0". Empty, null and opaque values
    // count as a successful read of no text.
    struct Case
    {
        const char* label;
        HostJsValue value;
        QString expected;
    } cases[] = {
        {"bstr", HostJsValue::fromString(QStringLiteral("id")), QStringLiteral("id")},
        {"lpwstr", coreValue(VT_LPWSTR, wide), QStringLiteral("wide")},
        {"lpstr", coreValue(VT_LPSTR, narrow), QStringLiteral("narrow")},
        {"integer", HostJsValue::fromInt(12), QStringLiteral("12")},
        {"boolean", HostJsValue::fromBool(false), QStringLiteral("0")},
        {"empty", HostJsValue(), QString()},
        {"null lpwstr", coreValue(VT_LPWSTR, nullptr), QString()},
        {"opaque core type", coreValue(0x8001), QString()},
    };
    for (Case& c : cases)
        EXPECT_EQ(readLenient(c.value), c.expected) << c.label;

    HostJsValue arrayValue;
    arrayValue.variant().vt = VT_ARRAY | VT_I4;
    arrayValue.variant().parray = array; // the value owns and destroys the array
    EXPECT_EQ(readLenient(arrayValue), QString());
}

TEST(LenientStringRule, AConversionOutOfMemoryIsNoText)
{
    HostJsValue number = HostJsValue::fromInt(12);
    // Starting with a known text shows that a failed read writes nothing to the output.
    QString text = QStringLiteral("unchanged");
    {
        FailingStringAllocations failing;
        EXPECT_FALSE(tessel::jsargs::readLenientString(number, &text));
    }
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_EQ(number.type(), VT_I4); // left as the JS core made it
}

TEST(ArgumentReading, ValuesOfAnotherTypeReadAsEmpty)
{
    // These readers do not convert, unlike the lenient rule: the text "5" reads as 0, not as 5.
    const HostJsValue text = HostJsValue::fromString(QStringLiteral("5"));
    EXPECT_EQ(tessel::jsargs::readInt(text), 0);
    EXPECT_FALSE(tessel::jsargs::readBool(text));
    EXPECT_EQ(tessel::jsargs::readString(HostJsValue::fromInt(5)), QString());
    HostJsValue nullBstr;
    nullBstr.setString(nullptr);
    EXPECT_EQ(tessel::jsargs::readString(nullBstr), QString());
    // Text is read up to its terminator.
    EXPECT_EQ(tessel::jsargs::readString(HostJsValue::fromString(QString::fromUtf16(u"a\0b", 3))),
              QStringLiteral("a"));
}

TEST(HostJsValue, ACopyOutOfMemoryIsAnErrorValueNotAnEmptyOne)
{
    SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 1);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(strings, &data), S_OK);
    // Copying the array means copying this string, and that is the allocation made to fail below.
    static_cast<BSTR*>(data)[0] = SysAllocString(u"x"); // the array owns it
    SafeArrayUnaccessData(strings);
    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | VT_BSTR;
    array.parray = strings;
    VARIANT bare;
    VariantInit(&bare);
    bare.vt = VT_SAFEARRAY;
    bare.parray = strings;
    // Taken after the array's own string exists, so any difference at the end comes from a copy
    // that failed halfway.
    const long before = platform::liveStringCount();
    // Both variants refer to the same array, once as a typed array and once as a bare one, and
    // each form must report the failure.
    for (const VARIANT* source : {&array, &bare}) {
        FailingStringAllocations failing;
        const HostJsValue copy(*source);
        EXPECT_EQ(copy.type(), VT_ERROR) << source->vt;
        EXPECT_EQ(copy.variant().scode, E_OUTOFMEMORY) << source->vt;
    }
    EXPECT_EQ(platform::liveStringCount(), before);
    // Destroyed once, for both variants. Neither is cleared, since that would free the shared
    // array a second time.
    SafeArrayDestroy(strings);
}
