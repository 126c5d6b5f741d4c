/*
 * Exercises BSTR allocation and the copying and clearing of VARIANTs in the platform layer. The
 * string tests look at the memory around the characters and at the layer's counters, while the
 * VARIANT tests copy a value, clear one side and check what the other side still holds. Fake
 * objects count references and record calls, which makes ownership visible. The allocation fault
 * hook is shared state: a test that arms it switches it off with -1 before it needs further
 * strings.
 */
#include "FakeRecordInfo.h"
#include "FakeUnknown.h"
#include "StringLeakCheck.h"

#include "platform/OleAuto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OleAutoTest = StringLeakCheck;

std::uint32_t prefixOf(BSTR bstr)
{
    std::uint32_t bytes = 0;
    // The byte length sits in the four bytes directly before the first character. It is read with
    // memcpy, which needs no uint32_t object at that address.
    std::memcpy(&bytes, reinterpret_cast<const char*>(bstr) - sizeof bytes, sizeof bytes);
    return bytes;
}

TEST_F(OleAutoTest, StringCarriesByteLengthPrefixAndTerminator)
{
    const char16_t text[] = u"ab\0cd";
    // The explicit length makes the NUL in the middle ordinary text: five units, so a prefix of 10
    // bytes, which does not count the terminator.
    const BSTR bstr = SysAllocStringLen(text, 5);
    ASSERT_NE(bstr, nullptr);
    EXPECT_EQ(SysStringLen(bstr), 5u);
    EXPECT_EQ(SysStringByteLen(bstr), 10u);
    EXPECT_EQ(prefixOf(bstr), 10u);
    EXPECT_EQ(std::u16string(bstr, 5), std::u16string(text, 5)) << "embedded NUL kept";
    EXPECT_EQ(bstr[5], u'\0');
    SysFreeString(bstr);
}

TEST_F(OleAutoTest, StringIsAlignedLikeAPointer)
{
    // Lengths 0 to 8 give texts of 0 to 16 bytes. The four-byte prefix in front must not push the
    // text off a pointer boundary, whatever the length.
    for (UINT length = 0; length < 9; ++length) {
        const BSTR bstr = SysAllocStringLen(nullptr, length);
        ASSERT_NE(bstr, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bstr) % alignof(void*), 0u) << length;
        EXPECT_EQ(prefixOf(bstr), length * 2);
        SysFreeString(bstr);
    }
}

TEST_F(OleAutoTest, StringFromTerminatedTextStopsAtFirstNul)
{
    const BSTR bstr = SysAllocString(u"hello\0world");
    ASSERT_NE(bstr, nullptr);
    EXPECT_EQ(SysStringLen(bstr), 5u);
    EXPECT_EQ(std::u16string(bstr), u"hello");
    SysFreeString(bstr);
}

TEST_F(OleAutoTest, NullAndEmptyStrings)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);

    // An empty string is not a null one: it has its own allocation with a terminator and must be
    // freed.
    const BSTR empty = SysAllocStringLen(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], u'\0');
    SysFreeString(empty);

    const BSTR zeroed = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(zeroed, nullptr);
    // Four units are compared for a length of three, so the terminator is covered along with the
    // zero-filled text.
    EXPECT_EQ(std::u16string(zeroed, 4), std::u16string(4, u'\0'));
    SysFreeString(zeroed);
}

TEST_F(OleAutoTest, OversizedStringIsRefused)
{
    // This many units would take 8,589,934,590 bytes, about twice what the 32-bit length prefix
    // can express.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST_F(OleAutoTest, LiveStringCountFollowsAllocations)
{
    // Counted from a starting value, so strings that already exist do not affect the result.
    const long start = platform::liveStringCount();
    const BSTR first = SysAllocString(u"a");
    const BSTR second = SysAllocString(u"b");
    EXPECT_EQ(platform::liveStringCount(), start + 2);
    SysFreeString(first);
    SysFreeString(second);
    EXPECT_EQ(platform::liveStringCount(), start);
}

TEST_F(OleAutoTest, AllocationFaultHookFailsAfterGivenSuccesses)
{
    // The argument is the number of allocations that still succeed. With 1, "ok" is made and the
    // next two calls fail, until -1 turns the hook off.
    platform::failStringAllocationsAfter(1);
    const BSTR first = SysAllocString(u"ok");
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(SysAllocString(u"fails"), nullptr);
    // Even a string of length zero needs an allocation, so it fails too.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0), nullptr);
    platform::failStringAllocationsAfter(-1);
    const BSTR again = SysAllocString(u"ok again");
    EXPECT_NE(again, nullptr);
    SysFreeString(first);
    SysFreeString(again);
}

TEST_F(OleAutoTest, AllocationCountIncludesFailedAllocations)
{
    const long start = platform::stringAllocationCount();
    platform::failStringAllocationsAfter(1);
    const BSTR made = SysAllocString(u"ok");
    // This call returns null, so there is nothing to free, yet it counts as the second of the two
    // attempts.
    SysAllocString(u"fails");
    platform::failStringAllocationsAfter(-1);
    SysFreeString(made);
    EXPECT_EQ(platform::stringAllocationCount(), start + 2);
}

TEST_F(OleAutoTest, CopiedStringIsIndependent)
{
    VARIANT source;
    VARIANT copy;
    VariantInit(&source);
    VariantInit(&copy);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringLen(u"x\0y", 3);

    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    // Different pointers alone would not prove a deep copy, so the source is cleared first and the
    // copy is read afterwards. Its length comes from its own prefix, which keeps the embedded NUL.
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(VariantClear(&source), S_OK);
    EXPECT_EQ(source.vt, VT_EMPTY);
    EXPECT_EQ(std::u16string(copy.bstrVal, SysStringLen(copy.bstrVal)), std::u16string(u"x\0y", 3));
    EXPECT_EQ(VariantClear(&copy), S_OK);
}

// The whole VARIANT is zeroed, reserved words and value included; the reference platform only
// resets the type.
TEST_F(OleAutoTest, ClearZeroesTheWholeVariant)
{
    VARIANT v;
    VariantInit(&v);
    // The value and two reserved words are made nonzero, so the byte comparison with an all-zero
    // VARIANT finds whatever a partial reset would leave.
    v.vt = VT_I8;
    v.wReserved1 = 1;
    v.wReserved3 = 3;
    v.llVal = -1;
    ASSERT_EQ(VariantClear(&v), S_OK);
    VARIANT zero;
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&v, &zero, sizeof v), 0);
}

TEST_F(OleAutoTest, StringCopyFailureLeavesDestinationUntouched)
{
    VARIANT source;
    VARIANT dest;
    VariantInit(&source);
    VariantInit(&dest);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(u"text");
    dest.vt = VT_I4;
    dest.lVal = 7;

    // With 0 the very next allocation fails, which is the one for the copied text. The destination
    // keeps its I4 value 7 only if the copy is made before the old content is given up.
    platform::failStringAllocationsAfter(0);
    EXPECT_EQ(VariantCopy(&dest, &source), E_OUTOFMEMORY);
    platform::failStringAllocationsAfter(-1);
    EXPECT_EQ(dest.vt, VT_I4);
    EXPECT_EQ(dest.lVal, 7);
    VariantClear(&source);
}

TEST_F(OleAutoTest, InterfaceCopyAddsReferenceAndClearReleasesIt)
{
    FakeUnknown object;
    VARIANT source;
    VARIANT copy;
    VariantInit(&source);
    VariantInit(&copy);
    source.vt = VT_UNKNOWN;
    source.wReserved2 = 2;
    // The source borrows the object without AddRef and is therefore not cleared at the end. The
    // object's initial reference is the one left when the test finishes.
    source.punkVal = &object;

    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(object.references(), 2u);
    EXPECT_EQ(copy.punkVal, &object);
    EXPECT_EQ(copy.wReserved2, 2) << "reserved words travel with the copy";

    // Copying over an interface value releases the one it held.
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    // The second copy adds one reference and drops the one the destination held, so the count
    // stays at 2.
    EXPECT_EQ(object.references(), 2u);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(object.references(), 1u);
    EXPECT_EQ(copy.vt, VT_EMPTY);
}

TEST_F(OleAutoTest, ByRefCopyIsShallow)
{
    FakeUnknown object;
    IUnknown* pointer = &object;
    VARIANT source;
    VARIANT copy;
    VariantInit(&source);
    VariantInit(&copy);
    // The value is the address of a pointer that belongs to the caller. Neither copying nor
    // clearing may touch the object behind it, so its count stays at 1.
    source.vt = VT_BYREF | VT_UNKNOWN;
    source.byref = &pointer;

    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.byref, &pointer);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(object.references(), 1u);
}

TEST_F(OleAutoTest, InvalidTypesAreRefused)
{
    // The list mixes plain type numbers with combinations: the array and by-reference flags are
    // valid with other types, but not with VT_EMPTY or VT_NULL.
    for (const VARTYPE vt :
         {VARTYPE(15), VARTYPE(VT_VOID), VARTYPE(VT_HRESULT), VARTYPE(VT_LPWSTR), VARTYPE(37),
          VARTYPE(VT_ARRAY | VT_EMPTY), VARTYPE(VT_BYREF | VT_NULL), VARTYPE(0x1003)}) {
        VARIANT invalid;
        VARIANT dest;
        VariantInit(&invalid);
        VariantInit(&dest);
        invalid.vt = vt;
        EXPECT_EQ(VariantCopy(&dest, &invalid), DISP_E_BADVARTYPE) << vt;
        EXPECT_EQ(VariantClear(&invalid), DISP_E_BADVARTYPE) << vt;
        // A refused clear must not reset the type as a successful one does.
        EXPECT_EQ(invalid.vt, vt) << "left untouched";
    }
}

// VT_VARIANT and VT_CLSID hold nothing to release or duplicate: they copy and clear as bits.
TEST_F(OleAutoTest, VariantAndClassIdTypesCopyAndClear)
{
    GUID id = IID_IUnknown;
    for (const VARTYPE vt : {VARTYPE(VT_VARIANT), VARTYPE(VT_CLSID)}) {
        VARIANT source;
        VARIANT copy;
        VariantInit(&source);
        VariantInit(&copy);
        source.vt = vt;
        source.byref = &id;
        ASSERT_EQ(VariantCopy(&copy, &source), S_OK) << vt;
        EXPECT_EQ(copy.vt, vt);
        EXPECT_EQ(copy.byref, &id);
        EXPECT_EQ(VariantClear(&copy), S_OK) << vt;
        EXPECT_EQ(copy.vt, VT_EMPTY);
    }
}

TEST_F(OleAutoTest, RecordCopyIsMadeByItsRecordInfoAndClearedByIt)
{
    FakeRecordInfo info;
    int record = 42;
    VARIANT source;
    VARIANT copy;
    VariantInit(&source);
    VariantInit(&copy);
    source.vt = VT_RECORD;
    source.record.pvRecord = &record;
    source.record.pRecInfo = &info;

    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(info.copies, 1);
    // The copy holds its own reference to the record info, which it needs later to clear the
    // record.
    EXPECT_EQ(info.references(), 2u);
    ASSERT_NE(copy.record.pvRecord, &record);
    EXPECT_EQ(*static_cast<int*>(copy.record.pvRecord), 42);

    // Saved beforehand, because clearing zeroes the pointer in the VARIANT. The memory itself
    // outlives the clear, so the test can read the 0 in it and then hand it to RecordDestroy.
    void* copied = copy.record.pvRecord;
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(info.clears, 1);
    EXPECT_EQ(info.references(), 1u);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(*static_cast<int*>(copied), 0) << "cleared, and left to its maker";
    info.RecordDestroy(copied);
    EXPECT_EQ(record, 42);

    VARIANT empty;
    VariantInit(&empty);
    empty.vt = VT_RECORD;
    // With no record info there is no one to make a copy or to clear it, yet both calls succeed.
    EXPECT_EQ(VariantCopy(&copy, &empty), S_OK) << "a record without record info";
    EXPECT_EQ(VariantClear(&copy), S_OK);
}

} // namespace
