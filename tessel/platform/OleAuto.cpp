/*
 * Implements length-prefixed strings and the clearing and copying of variants that own them. A
 * string is a single malloc block of prefix, text and terminator, and callers hold a pointer to
 * the text, so reading the length or freeing steps back from it. Variant copies are built
 * completely before the old destination is cleared, and clearing releases what the type tag says
 * is owned. Process-wide atomic counters track live strings and requests, and a budget can make
 * allocations fail on demand; relaxed ordering is enough because they guard no other data.
 */
#include "OleAuto.h"
#include "OleAutoPrivate.h"

#include <atomic>
#include <cstdlib>

namespace {

using ByteLength = std::uint32_t;
// The text starts at a pointer-aligned address (malloc's blocks are), with the byte length in
// the last four bytes before it.
constexpr std::size_t lengthPrefixBytes = sizeof(void*);
static_assert(lengthPrefixBytes >= sizeof(ByteLength), "room for the byte length");
constexpr std::size_t terminatorBytes = sizeof(OLECHAR);
// Keeps the prefix, the text and the terminator within the 32-bit byte length.
constexpr UINT maxStringBytes = 0x7FFFFFF0u;

std::atomic<long> liveStrings{0};
// Negative: never fail; otherwise the number of allocations that may still succeed.
std::atomic<int> allocationBudget{-1};
// Includes requests that the budget or malloc refuses, but not those turned away earlier for their
// size.
std::atomic<long> allocationRequests{0};

bool takeAllocationPermit()
{
    allocationRequests.fetch_add(1, std::memory_order_relaxed);
    int budget = allocationBudget.load(std::memory_order_relaxed);
    while (budget >= 0) {
        // The budget stays at zero, so later requests keep failing until a new budget is set.
        if (budget == 0)
            return false;
        // A failed exchange reloads budget and the loop tests it again, so two threads cannot use
        // the same permit.
        if (allocationBudget.compare_exchange_weak(budget, budget - 1, std::memory_order_relaxed))
            return true;
    }
    return true;
}

// free needs the start of the block, not the text pointer that callers hold.
char* blockOf(BSTR bstr)
{
    return reinterpret_cast<char*>(bstr) - lengthPrefixBytes;
}

char* lengthOf(char* text)
{
    return text - sizeof(ByteLength);
}

ByteLength storedByteLength(BSTR bstr)
{
    ByteLength length = 0;
    std::memcpy(&length, lengthOf(reinterpret_cast<char*>(bstr)), sizeof length);
    return length;
}

bool isInterfaceType(VARTYPE vt)
{
    return vt == VT_UNKNOWN || vt == VT_DISPATCH;
}

void zeroVariant(VARIANTARG* variant)
{
    std::memset(static_cast<void*>(variant), 0, sizeof(VARIANT));
}

HRESULT copyRecord(const VARIANT& source, VARIANT& copy)
{
    IRecordInfo* info = source.record.pRecInfo;
    if (!info)
        return S_OK;
    copy.record.pvRecord = nullptr;
    if (source.record.pvRecord) {
        const HRESULT hr = info->RecordCreateCopy(source.record.pvRecord, &copy.record.pvRecord);
        if (FAILED(hr))
            return hr;
    }
    // The reference is taken only after the record copy succeeded, so a failed copy leaves none
    // behind.
    info->AddRef();
    return S_OK;
}

void clearRecord(VARIANT& v)
{
    if (IRecordInfo* info = v.record.pRecInfo) {
        if (v.record.pvRecord)
            info->RecordClear(v.record.pvRecord);
        // Released last, because the record is cleared through this same object.
        info->Release();
    }
}

// Makes `copy` an independent copy of `source` (which must have a valid type).
HRESULT deepCopy(const VARIANT& source, VARIANT& copy)
{
    // Copies all bits first; the branches below then replace or add a reference to what the copy
    // must own. By-reference values stay shared with the source.
    std::memcpy(static_cast<void*>(&copy), &source, sizeof(VARIANT));
    const VARTYPE vt = source.vt;
    if (vt & VT_BYREF)
        return S_OK;
    if (vt & VT_ARRAY) {
        // Drops the source's pointer before the call, so a failure cannot leave the copy pointing
        // at an array it does not own.
        copy.parray = nullptr;
        return SafeArrayCopy(source.parray, &copy.parray);
    }
    if (vt == VT_BSTR) {
        copy.bstrVal = nullptr;
        return platform::detail::duplicateString(source.bstrVal, &copy.bstrVal) ? S_OK
                                                                                : E_OUTOFMEMORY;
    }
    if (vt == VT_RECORD)
        return copyRecord(source, copy);
    if (isInterfaceType(vt) && source.punkVal)
        source.punkVal->AddRef();
    return S_OK;
}

} // namespace

namespace platform::detail {

BSTR allocStringBytes(const void* bytes, UINT byteCount)
{
    // The size test comes first so that an oversized request uses up no permit, and it keeps the
    // sum below from overflowing.
    if (byteCount > maxStringBytes || !takeAllocationPermit())
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(lengthPrefixBytes + byteCount + terminatorBytes));
    if (!block)
        return nullptr;
    char* text = block + lengthPrefixBytes;
    const ByteLength length = byteCount;
    std::memset(block, 0, lengthPrefixBytes);
    std::memcpy(lengthOf(text), &length, sizeof length);
    // Null bytes ask for a zero-filled string of the given length, which the caller can fill in
    // later.
    if (bytes)
        std::memcpy(text, bytes, byteCount);
    else
        std::memset(text, 0, byteCount);
    // The terminator is not part of the stored length.
    std::memset(text + byteCount, 0, terminatorBytes);
    liveStrings.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<BSTR>(text);
}

bool duplicateString(BSTR source, BSTR* copy)
{
    if (!source) {
        *copy = nullptr;
        // Null copies to null and counts as success, so callers must test the returned bool and
        // not the pointer.
        return true;
    }
    *copy = allocStringBytes(source, storedByteLength(source));
    return *copy != nullptr;
}

bool isValidVariantType(VARTYPE vt)
{
    const VARTYPE modifiers = vt & ~VT_TYPEMASK;
    const VARTYPE base = vt & VT_TYPEMASK;
    if (modifiers & ~(VT_ARRAY | VT_BYREF))
        return false;
    const bool known = (base <= VT_UINT && base != 15) || base == VT_RECORD || base == VT_CLSID;
    if (!known)
        return false;
    // An empty or null variant has no value to refer to or to put in an array, so neither modifier
    // is allowed on it.
    return !modifiers || base > VT_NULL;
}

// Compares the whole tag, so a type with an array or by-reference modifier gives 0, as do types
// without a fixed size here, such as VT_RECORD.
ULONG fixedValueBytes(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_DECIMAL:
        return sizeof(DECIMAL);
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    default:
        return 0;
    }
}

} // namespace platform::detail

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    UINT length = 0;
    while (psz[length] != 0)
        ++length;
    return SysAllocStringLen(psz, length);
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    // Checked in characters, before the multiplication by two could wrap.
    if (ui > maxStringBytes / sizeof(OLECHAR))
        return nullptr;
    return platform::detail::allocStringBytes(strIn, ui * UINT(sizeof(OLECHAR)));
}

UINT SysStringLen(BSTR bstr)
{
    // An odd byte length rounds down: 5 bytes count as 2 characters.
    return bstr ? storedByteLength(bstr) / sizeof(OLECHAR) : 0;
}

UINT SysStringByteLen(BSTR bstr)
{
    return bstr ? storedByteLength(bstr) : 0;
}

void SysFreeString(BSTR bstrString)
{
    if (!bstrString)
        return;
    std::free(blockOf(bstrString));
    liveStrings.fetch_sub(1, std::memory_order_relaxed);
}

void VariantInit(VARIANTARG* pvarg)
{
    if (pvarg)
        zeroVariant(pvarg);
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    const VARTYPE vt = pvarg->vt;
    // The tag decides what is released, so a variant must be initialised before its first clear.
    // An unknown tag leaves it untouched.
    if (!platform::detail::isValidVariantType(vt))
        return DISP_E_BADVARTYPE;
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            const HRESULT hr = SafeArrayDestroy(pvarg->parray);
            // The variant keeps its array when destruction fails, so it still describes what it
            // owns.
            if (FAILED(hr))
                return hr;
        } else if (vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (vt == VT_RECORD) {
            clearRecord(*pvarg);
        } else if (isInterfaceType(vt) && pvarg->punkVal) {
            pvarg->punkVal->Release();
        }
    }
    zeroVariant(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    if (!platform::detail::isValidVariantType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    VARIANT copy;
    HRESULT hr = deepCopy(*pvargSrc, copy);
    if (FAILED(hr))
        return hr;
    // By now the copy is complete, so a failed allocation above has left the destination as it
    // was.
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // The destination could not be cleared and keeps its value; the finished copy has no other
        // owner and must be released here.
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

namespace platform {

void failStringAllocationsAfter(int successes)
{
    // Any negative count means no limit and is stored as -1.
    allocationBudget.store(successes < 0 ? -1 : successes, std::memory_order_relaxed);
}

long stringAllocationCount()
{
    return allocationRequests.load(std::memory_order_relaxed);
}

long liveStringCount()
{
    return liveStrings.load(std::memory_order_relaxed);
}

} // namespace platform
