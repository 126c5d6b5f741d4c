/*
 * Creates, copies, locks and frees safe arrays. Each array is two heap blocks: one holds a 16-byte
 * prefix with the element type followed by the descriptor, the other holds the elements. Creating
 * and copying both build the descriptor first and then attach zeroed data, undoing the first step
 * if the second fails. Destruction clears the elements, frees the data and then the descriptor,
 * and is refused while the lock count is above zero, so each successful lock needs its unlock.
 */
#include "OleAuto.h"
#include "OleAutoPrivate.h"

#include <cstddef>
#include <cstdlib>
#include <limits>

namespace {

// Room before the descriptor; the element type lives in its last four bytes.
constexpr std::size_t prefixBytes = 16;
constexpr ULONG maxLocks = 0xFFFF;

// Zero means the type cannot be an array element. SafeArrayCreate refuses it, which also keeps
// elementCount from dividing by zero.
ULONG elementSize(VARTYPE vt)
{
    return vt == VT_VARIANT ? ULONG(sizeof(VARIANT)) : platform::detail::fixedValueBytes(vt);
}

USHORT featuresFor(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR:
        return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
        return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
        return FADF_HAVEVARTYPE;
    }
}

// The structure already has room for one bound. With 8-byte pointers the bounds start at offset
// 24, so three dimensions take 24 + 3 * 8 = 48 bytes.
std::size_t descriptorBytes(UINT dims)
{
    const std::size_t bytes = offsetof(SAFEARRAY, rgsabound) + dims * sizeof(SAFEARRAYBOUND);
    return bytes < sizeof(SAFEARRAY) ? sizeof(SAFEARRAY) : bytes;
}

char* blockOf(SAFEARRAY* psa)
{
    return reinterpret_cast<char*>(psa) - prefixBytes;
}

// Reads the four bytes just before the descriptor. This is valid only for descriptors from
// allocateDescriptor, which writes them there.
VARTYPE storedVartype(SAFEARRAY* psa)
{
    DWORD vt = 0;
    std::memcpy(&vt, blockOf(psa) + prefixBytes - sizeof vt, sizeof vt);
    return VARTYPE(vt);
}

// The zeroed block gives no locks, a null data pointer and zero bounds. The caller must still fill
// in the bounds and attach the data.
SAFEARRAY* allocateDescriptor(VARTYPE vt, UINT dims)
{
    auto* block = static_cast<char*>(std::calloc(1, prefixBytes + descriptorBytes(dims)));
    if (!block)
        return nullptr;
    const DWORD storedVt = vt;
    std::memcpy(block + prefixBytes - sizeof storedVt, &storedVt, sizeof storedVt);
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + prefixBytes);
    psa->cDims = USHORT(dims);
    psa->fFeatures = featuresFor(vt);
    psa->cbElements = elementSize(vt);
    return psa;
}

void freeDescriptor(SAFEARRAY* psa)
{
    std::free(blockOf(psa));
}

// Multiplies the extents and checks that the total in bytes also fits size_t; `elementBytes` must
// not be zero. Extents 3 and 4 of a 4-byte type give 12 elements, or 48 bytes. An extent of zero
// gives an empty array, not an error.
bool elementCount(const SAFEARRAYBOUND* bounds, UINT dims, ULONG elementBytes, std::size_t* count)
{
    std::size_t total = 1;
    for (UINT i = 0; i < dims; ++i) {
        const std::size_t n = bounds[i].cElements;
        if (n != 0 && total > std::numeric_limits<std::size_t>::max() / n)
            return false;
        total *= n;
    }
    if (total != 0 && total > std::numeric_limits<std::size_t>::max() / elementBytes)
        return false;
    *count = total;
    return true;
}

// The result is not tested because the bounds went through the same check at creation; `count`
// would stay 0 if it failed.
std::size_t elementCount(SAFEARRAY* psa)
{
    std::size_t count = 0;
    elementCount(psa->rgsabound, psa->cDims, psa->cbElements, &count);
    return count;
}

bool holdsResources(VARTYPE vt)
{
    return vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH || vt == VT_VARIANT;
}

// Releases what the elements own but does not reset them, so the memory must be freed afterwards.
// Null strings and interfaces are valid elements.
void clearElements(VARTYPE vt, void* data, std::size_t count)
{
    if (!data || !holdsResources(vt))
        return;
    for (std::size_t i = 0; i < count; ++i) {
        if (vt == VT_BSTR)
            SysFreeString(static_cast<BSTR*>(data)[i]);
        else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            if (IUnknown* unknown = static_cast<IUnknown**>(data)[i])
                unknown->Release();
        } else if (vt == VT_VARIANT)
            VariantClear(&static_cast<VARIANT*>(data)[i]);
    }
}

// Copies the elements into zeroed `target`; on failure `target` holds nothing to release.
HRESULT copyElements(VARTYPE vt, ULONG elementBytes, const void* source, void* target,
                     std::size_t count)
{
    if (!holdsResources(vt)) {
        // An empty array has null data pointers, which memcpy must not be given even for zero
        // bytes.
        if (count)
            std::memcpy(target, source, count * elementBytes);
        return S_OK;
    }
    for (std::size_t i = 0; i < count; ++i) {
        HRESULT hr = S_OK;
        if (vt == VT_BSTR) {
            hr = platform::detail::duplicateString(static_cast<const BSTR*>(source)[i],
                                                   &static_cast<BSTR*>(target)[i])
                     ? S_OK
                     : E_OUTOFMEMORY;
        } else if (vt == VT_VARIANT) {
            hr = VariantCopy(&static_cast<VARIANT*>(target)[i],
                             &static_cast<const VARIANT*>(source)[i]);
        } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            IUnknown* unknown = static_cast<IUnknown* const*>(source)[i];
            if (unknown)
                unknown->AddRef();
            static_cast<IUnknown**>(target)[i] = unknown;
        }
        if (FAILED(hr)) {
            // Only the elements before `i` were completed, so only those are released.
            clearElements(vt, target, i);
            return hr;
        }
    }
    return S_OK;
}

// Zeroed memory makes each element a null pointer or a VT_EMPTY variant, so a new array can be
// cleared at once. Zero elements leave a null pointer and count as success.
bool allocateData(SAFEARRAY* psa, std::size_t count)
{
    psa->pvData = count ? std::calloc(count, psa->cbElements) : nullptr;
    return count == 0 || psa->pvData;
}

} // namespace

// Returns null for bad arguments as well as for lack of memory. The limit of 0xFFFF dimensions
// comes from the 16-bit cDims field.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound)
{
    const ULONG elementBytes = elementSize(vt);
    std::size_t count = 0;
    if (cDims == 0 || cDims > 0xFFFF || !rgsabound || elementBytes == 0 ||
        !elementCount(rgsabound, cDims, elementBytes, &count))
        return nullptr;
    SAFEARRAY* psa = allocateDescriptor(vt, cDims);
    if (!psa)
        return nullptr;
    // Bounds are stored in reverse: 2 rows by 3 columns, passed as {2, 3}, are stored as {3, 2}.
    for (UINT i = 0; i < cDims; ++i)
        psa->rgsabound[cDims - 1 - i] = rgsabound[i];
    if (!allocateData(psa, count)) {
        freeDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    const SAFEARRAYBOUND bound{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    // A null array copies successfully as null.
    if (!psa)
        return S_OK;
    if (!(psa->fFeatures & FADF_HAVEVARTYPE))
        return E_INVALIDARG;
    const VARTYPE vt = storedVartype(psa);
    const std::size_t count = elementCount(psa);
    SAFEARRAY* copy = allocateDescriptor(vt, psa->cDims);
    if (!copy)
        return E_OUTOFMEMORY;
    // These bounds are already in stored order, so they are not reversed again.
    for (UINT i = 0; i < psa->cDims; ++i)
        copy->rgsabound[i] = psa->rgsabound[i];
    if (!allocateData(copy, count)) {
        freeDescriptor(copy);
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = copyElements(vt, copy->cbElements, psa->pvData, copy->pvData, count);
    if (FAILED(hr)) {
        // copyElements has already released its elements, so only the raw blocks remain to be
        // freed.
        std::free(copy->pvData);
        freeDescriptor(copy);
        return hr;
    }
    *ppsaOut = copy;
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    if (psa->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    // The type and count come from the descriptor, so it has to be freed last.
    clearElements(storedVartype(psa), psa->pvData, elementCount(psa));
    std::free(psa->pvData);
    freeDescriptor(psa);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt)
        return E_INVALIDARG;
    // Without this flag the prefix is not read, and only the four resource types can be told from
    // their own flags.
    if (psa->fFeatures & FADF_HAVEVARTYPE)
        *pvt = storedVartype(psa);
    else if (psa->fFeatures & FADF_BSTR)
        *pvt = VT_BSTR;
    else if (psa->fFeatures & FADF_UNKNOWN)
        *pvt = VT_UNKNOWN;
    else if (psa->fFeatures & FADF_DISPATCH)
        *pvt = VT_DISPATCH;
    else if (psa->fFeatures & FADF_VARIANT)
        *pvt = VT_VARIANT;
    else
        return E_INVALIDARG;
    return S_OK;
}

// The lock is a count that holds off SafeArrayDestroy; it does not keep out other lockers.
HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks >= maxLocks)
        return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// Success leaves the array locked until SafeArrayUnaccessData. An empty array succeeds with a null
// pointer, so callers should test the result code.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    const HRESULT hr = SafeArrayLock(psa);
    *ppvData = SUCCEEDED(hr) ? psa->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    return SafeArrayUnlock(psa);
}
