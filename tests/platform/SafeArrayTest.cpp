/*
 * Checks how SafeArray functions create, copy, lock and destroy arrays, and who owns the elements.
 * Most tests build an array, fill it through pvData, copy it, compare the two and destroy both, so
 * a copy that shared storage or a destroy that skipped elements would show. StringLeakCheck counts
 * live BSTRs before and after each test, which turns a forgotten destroy of a string array into a
 * failure. Interface elements are checked through the reference count of the object instead.
 */
#include "FakeUnknown.h"
#include "StringLeakCheck.h"

#include "platform/OleAuto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using SafeArrayTest = StringLeakCheck;

// The caller owns the result and must destroy it. A null text stays a null element, because
// SysAllocString returns null for null, so {u"one", u"two", nullptr} adds two live strings and not
// three.
SAFEARRAY* makeStringVector(std::initializer_list<const char16_t*> texts)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, ULONG(texts.size()));
    auto* items = static_cast<BSTR*>(array->pvData);
    for (const char16_t* text : texts)
        *items++ = SysAllocString(text);
    return array;
}

// Counts index from the start of the storage, whatever the lower bound is. The element must not be
// null, because the string is built from the bare pointer.
std::u16string textAt(SAFEARRAY* array, std::size_t index)
{
    return static_cast<BSTR*>(array->pvData)[index];
}

TEST_F(SafeArrayTest, VectorDescribesItsElements)
{
    // Lower bound 5 with 3 elements means the valid indices are 5 to 7.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 5, 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->cDims, 1);
    EXPECT_EQ(array->cbElements, 4u);
    EXPECT_EQ(array->rgsabound[0].cElements, 3u);
    EXPECT_EQ(array->rgsabound[0].lLbound, 5);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
    EXPECT_EQ(vt, VT_I4);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(SafeArrayTest, InvalidShapesAreRefused)
{
    // (2^32 - 1) squared is just under 2^64, so multiplying it by the size of a VARIANT no longer
    // fits 64 bits.
    const SAFEARRAYBOUND huge[2] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, huge), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, huge), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr) << "element count overflows";
    // A bogus non-null start value, so the null checked below proves that SafeArrayCopy wrote to
    // it.
    SAFEARRAY* copy = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(SafeArrayCopy(nullptr, &copy), S_OK);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

// An array without elements has no data block, also when copied.
TEST_F(SafeArrayTest, EmptyArrayHasNoData)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 3, 0);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->pvData, nullptr);
    EXPECT_EQ(array->rgsabound[0].lLbound, 3);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pvData, nullptr);
    EXPECT_EQ(copy->rgsabound[0].cElements, 0u);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(SafeArrayTest, CopyOfMultiDimensionalScalarsKeepsShapeAndData)
{
    const SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, -1}};
    SAFEARRAY* array = SafeArrayCreate(VT_R8, 2, bounds);
    ASSERT_NE(array, nullptr);
    auto* values = static_cast<double*>(array->pvData);
    for (int i = 0; i < 6; ++i)
        values[i] = i * 1.5;

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->pvData, array->pvData);
    EXPECT_EQ(copy->cDims, 2);
    for (int d = 0; d < 2; ++d) {
        // Compared with the source's descriptor and not with bounds, so the check holds in
        // whichever order the dimensions are stored.
        EXPECT_EQ(copy->rgsabound[d].cElements, array->rgsabound[d].cElements);
        EXPECT_EQ(copy->rgsabound[d].lLbound, array->rgsabound[d].lLbound);
    }
    EXPECT_EQ(std::memcmp(copy->pvData, array->pvData, 6 * sizeof(double)), 0);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(SafeArrayTest, StringArrayCopyDuplicatesAndDestroyFreesEveryString)
{
    const long start = platform::liveStringCount();
    SAFEARRAY* array = makeStringVector({u"one", u"two", nullptr});
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
    // Two strings in the source and two in the copy; the null element adds none.
    EXPECT_EQ(platform::liveStringCount(), start + 4);
    EXPECT_NE(static_cast<BSTR*>(copy->pvData)[0], static_cast<BSTR*>(array->pvData)[0]);
    // With the source gone, the texts read below can only come from strings the copy owns.
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    EXPECT_EQ(textAt(copy, 0), u"one");
    EXPECT_EQ(textAt(copy, 1), u"two");
    EXPECT_EQ(static_cast<BSTR*>(copy->pvData)[2], nullptr);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(platform::liveStringCount(), start);
}

TEST_F(SafeArrayTest, FailedStringCopyReleasesWhatItCopied)
{
    SAFEARRAY* array = makeStringVector({u"a", u"b", u"c"});
    // Taken once the source exists, so it includes its three strings. The hook then lets one
    // allocation through: "a" is copied, "b" fails, and the copy of "a" must be freed to return to
    // this count.
    const long before = platform::liveStringCount();
    platform::failStringAllocationsAfter(1);
    SAFEARRAY* copy = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(SafeArrayCopy(array, &copy), E_OUTOFMEMORY);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(platform::liveStringCount(), before);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(SafeArrayTest, InterfaceAndVariantElementsAreReferencedByTheCopy)
{
    FakeUnknown object;
    SAFEARRAY* interfaces = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
    static_cast<IUnknown**>(interfaces->pvData)[0] = &object;
    // Storing the raw pointer takes no reference, so the array is given one here to release when
    // destroyed. With the variant's reference the count is 3, and the two copies bring it to 5.
    object.AddRef();
    SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    auto* items = static_cast<VARIANT*>(variants->pvData);
    items[0].vt = VT_UNKNOWN;
    items[0].punkVal = &object;
    object.AddRef();
    items[1].vt = VT_BSTR;
    items[1].bstrVal = SysAllocString(u"inside");

    SAFEARRAY* interfacesCopy = nullptr;
    SAFEARRAY* variantsCopy = nullptr;
    ASSERT_EQ(SafeArrayCopy(interfaces, &interfacesCopy), S_OK);
    ASSERT_EQ(SafeArrayCopy(variants, &variantsCopy), S_OK);
    EXPECT_EQ(object.references(), 5u);
    EXPECT_EQ(static_cast<VARIANT*>(variantsCopy->pvData)[1].vt, VT_BSTR);
    EXPECT_EQ(std::u16string(static_cast<VARIANT*>(variantsCopy->pvData)[1].bstrVal), u"inside");

    for (SAFEARRAY* array : {interfaces, variants, interfacesCopy, variantsCopy})
        EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    EXPECT_EQ(object.references(), 1u);
}

// Clearing a variant that holds a locked array fails and leaves the variant as it was, type
// included: the reference platform empties the type and keeps the array alive.
TEST_F(SafeArrayTest, LockedArrayIsNotDestroyed)
{
    SAFEARRAY* array = makeStringVector({u"kept"});
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    EXPECT_EQ(data, array->pvData);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);

    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_ARRAY | VT_BSTR;
    holder.parray = array;
    EXPECT_EQ(VariantClear(&holder), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(holder.parray, array);
    EXPECT_EQ(textAt(array, 0), u"kept");

    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    // SafeArrayUnaccessData already gave back the only lock, so there is none left to release.
    EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);
    // The kept type is proved here: had it been emptied, this clear would free nothing and
    // TearDown would report "kept" as leaked.
    EXPECT_EQ(VariantClear(&holder), S_OK);
}

TEST_F(SafeArrayTest, VariantCopyOfArrayCopiesTheArray)
{
    VARIANT source;
    VARIANT copy;
    VariantInit(&source);
    VariantInit(&copy);
    source.vt = VT_ARRAY | VT_BSTR;
    source.parray = makeStringVector({u"x"});
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    // Both variants are cleared below, so a shared pointer would be destroyed twice.
    EXPECT_NE(copy.parray, source.parray);
    EXPECT_EQ(textAt(copy.parray, 0), u"x");
    EXPECT_EQ(VariantClear(&source), S_OK);
    EXPECT_EQ(VariantClear(&copy), S_OK);
}

} // namespace
