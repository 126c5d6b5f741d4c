#pragma once

// OLE Automation strings, variants and safe arrays, as far as the module and its hosts use them.

#include "WinTypes.h"

using OLECHAR = WCHAR;
// A BSTR points at the first UTF-16 unit; the 32-bit byte length lies just before it and a
// terminating zero unit just after the text.
using BSTR = OLECHAR*;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using SCODE = LONG;
// Days since 30 December 1899; the fraction is the time of day, counted forward from midnight
// also for days before that date (-1.25 is 29 December 1899, 6:00).
using DATE = double;

// Currency: a count of 1/10000 units.
struct CY
{
    LONGLONG int64;
};

// A 96-bit unsigned integer, a sign and a power-of-ten scale (0 to 28).
struct DECIMAL
{
    USHORT wReserved;
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    ULONGLONG Lo64;
};
static_assert(sizeof(DECIMAL) == 16, "DECIMAL keeps the 16-byte layout");
constexpr BYTE DECIMAL_NEG = 0x80;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_RECORD = 36,
    VT_CLSID = 72,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct SAFEARRAYBOUND
{
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY
{
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_VARIANT = 0x0800;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_DISPATCH = 0x0400;

struct VARIANT;
struct ITypeInfo;

// Describes and manages the records that VT_RECORD values point at.
struct PLATFORM_API IRecordInfo : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE RecordInit(void* pvNew) = 0;
    virtual HRESULT STDMETHODCALLTYPE RecordClear(void* pvExisting) = 0;
    virtual HRESULT STDMETHODCALLTYPE RecordCopy(void* pvExisting, void* pvNew) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGuid(GUID* pguid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* pbstrName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSize(ULONG* pcbSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(ITypeInfo** ppTypeInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetField(void* pvData, LPCWSTR szFieldName,
                                               VARIANT* pvarField) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFieldNoCopy(void* pvData, LPCWSTR szFieldName,
                                                     VARIANT* pvarField, void** ppvDataCArray) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutField(ULONG wFlags, void* pvData, LPCWSTR szFieldName,
                                               VARIANT* pvarField) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutFieldNoCopy(ULONG wFlags, void* pvData,
                                                     LPCWSTR szFieldName, VARIANT* pvarField) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFieldNames(ULONG* pcNames, BSTR* rgBstrNames) = 0;
    virtual BOOL STDMETHODCALLTYPE IsMatchingType(IRecordInfo* pRecordInfo) = 0;
    virtual void* STDMETHODCALLTYPE RecordCreate() = 0;
    virtual HRESULT STDMETHODCALLTYPE RecordCreateCopy(void* pvSource, void** ppvDest) = 0;
    virtual HRESULT STDMETHODCALLTYPE RecordDestroy(void* pvRecord) = 0;

protected:
    ~IRecordInfo() = default;
};

// IDispatch {00020400-0000-0000-C000-000000000046}, asked for when VT_UNKNOWN becomes
// VT_DISPATCH.
constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// A VT_RECORD value: the record and its type information.
struct BRECORD
{
    void* pvRecord;
    IRecordInfo* pRecInfo;
};

// The 24-byte layout: type, three reserved words, then a 16-byte value.
struct VARIANT
{
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union
    {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        BYTE bVal;
        signed char cVal;
        std::int16_t iVal;
        USHORT uiVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        CY cyVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        SAFEARRAY* parray;
        LPSTR pszVal;
        LPWSTR pwszVal;
        void* byref;
        BRECORD record;
    };
};
static_assert(sizeof(VARIANT) == 24, "VARIANT keeps the 24-byte layout");

using VARIANTARG = VARIANT;

// A VT_DECIMAL value fills the first 16 bytes of its VARIANT, the type word included.
inline DECIMAL variantDecimal(const VARIANT& v)
{
    DECIMAL value;
    std::memcpy(&value, &v, sizeof value);
    return value;
}
inline void setVariantDecimal(VARIANT& v, const DECIMAL& value)
{
    std::memcpy(static_cast<void*>(&v), &value, sizeof value);
    v.vt = VT_DECIMAL;
}

// wFlags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// Strings
PLATFORM_API BSTR SysAllocString(const OLECHAR* psz);
PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
PLATFORM_API UINT SysStringLen(BSTR bstr);
PLATFORM_API UINT SysStringByteLen(BSTR bstr);
PLATFORM_API void SysFreeString(BSTR bstrString);

// Variants
PLATFORM_API void VariantInit(VARIANTARG* pvarg);
// VT_RECORD: VariantClear calls RecordClear and releases the record info, leaving the record's
// memory to whoever made it; VariantCopy makes the copy with RecordCreateCopy, so its holder
// frees it with RecordDestroy.
PLATFORM_API HRESULT VariantClear(VARIANTARG* pvarg);
PLATFORM_API HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Converts among VT_EMPTY, VT_NULL, the integer types, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR,
// VT_BOOL and VT_DECIMAL as OLE Automation does, follows VT_BYREF sources, turns VT_UNKNOWN into
// VT_DISPATCH by QueryInterface and byte arrays into BSTRs; VT_ERROR converts only to itself.
// Text is read and written in locale 0x0409 (US English: '.', ',', '$', M/D/YYYY and
// h:mm:ss AM/PM), where Windows uses the user's locale. Of wFlags only VARIANT_ALPHABOOL and
// VARIANT_LOCALBOOL matter ("True"/"False" for booleans). Not a number converts to no integer
// type (DISP_E_OVERFLOW), and a VT_DISPATCH object's value property is not read. pvargDest may be
// pvarSrc; on failure it is left as it was.
PLATFORM_API HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc,
                                       USHORT wFlags, VARTYPE vt);

// Safe arrays, made only by SafeArrayCreate, SafeArrayCreateVector and SafeArrayCopy. As on
// Windows the bounds are stored rightmost dimension first and the element type just before the
// descriptor.
PLATFORM_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
PLATFORM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
PLATFORM_API HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
PLATFORM_API HRESULT SafeArrayDestroy(SAFEARRAY* psa);
PLATFORM_API HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
PLATFORM_API HRESULT SafeArrayLock(SAFEARRAY* psa);
PLATFORM_API HRESULT SafeArrayUnlock(SAFEARRAY* psa);
PLATFORM_API HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
PLATFORM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

namespace platform {

// Test hook: after `successes` more string allocations succeed, every later one fails until
// the hook is reset with a negative count. The default is never to fail.
PLATFORM_API void failStringAllocationsAfter(int successes);

// Number of string allocations asked for since the process started, failed ones included, so a
// test can fail each allocation of an operation in turn.
PLATFORM_API long stringAllocationCount();

// Number of BSTRs allocated and not yet freed, for leak checks in tests.
PLATFORM_API long liveStringCount();

} // namespace platform
