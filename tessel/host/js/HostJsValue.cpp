/*
 * Manages the resource behind a VARIANT that holds either standard Automation types or the JS
 * core's own. Strings sit behind a shared owner, so copies of a value share one buffer, whereas
 * safe arrays and the other standard types are duplicated and freed by the OLE routines. Setters
 * call `clear` first and then store type and payload. `copyVariantFrom` expects a cleared variant,
 * and for two values to share a resource `m_owner` must be set before it runs.
 */
#include "host/js/HostJsValue.h"

#include <utility>

namespace {

std::shared_ptr<void> ownBstr(BSTR bstr)
{
    // The deleter runs when the last value sharing the string lets go of it.
    return std::shared_ptr<void>(bstr, [](void* p) { SysFreeString(static_cast<BSTR>(p)); });
}

// An allocation failure is recorded as the value's content instead of being thrown, so callers
// find it by checking the type.
void setOutOfMemory(VARIANT& variant)
{
    variant.vt = VT_ERROR;
    variant.scode = E_OUTOFMEMORY;
}

std::size_t terminatedLength(const char16_t* text)
{
    std::size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

} // namespace

HostJsValue::HostJsValue() noexcept
{
    VariantInit(&m_variant);
}

HostJsValue::HostJsValue(const HostJsValue& other)
    : m_owner(other.m_owner)
{
    VariantInit(&m_variant);
    copyVariantFrom(other.m_variant);
}

HostJsValue::HostJsValue(HostJsValue&& other) noexcept
    : m_variant(other.m_variant)
    , m_owner(std::move(other.m_owner))
{
    // The source is reset without being cleared, because its resource now belongs to this object;
    // otherwise both destructors would free the same array.
    VariantInit(&other.m_variant);
}

HostJsValue::HostJsValue(const VARIANT& variant)
{
    VariantInit(&m_variant);
    copyVariantFrom(variant);
}

HostJsValue::~HostJsValue()
{
    clear();
}

HostJsValue& HostJsValue::operator=(const HostJsValue& other)
{
    if (this != &other) {
        clear();
        m_owner = other.m_owner;
        copyVariantFrom(other.m_variant);
    }
    return *this;
}

HostJsValue& HostJsValue::operator=(HostJsValue&& other) noexcept
{
    if (this != &other) {
        clear();
        m_variant = other.m_variant;
        m_owner = std::move(other.m_owner);
        VariantInit(&other.m_variant);
    }
    return *this;
}

HostJsValue& HostJsValue::operator=(const VARIANT& variant)
{
    clear();
    // A plain VARIANT brings no owner to share, so a BSTR in it is duplicated and stays the
    // caller's to free.
    m_owner.reset();
    copyVariantFrom(variant);
    return *this;
}

HostJsValue HostJsValue::fromString(const QString& text)
{
    HostJsValue value;
    // Passing the length keeps text with embedded zero units whole.
    value.setString(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    return value;
}

HostJsValue HostJsValue::fromBool(bool flag)
{
    HostJsValue value;
    value.setBool(flag);
    return value;
}

HostJsValue HostJsValue::fromInt(int number)
{
    HostJsValue value;
    value.setInt(number);
    return value;
}

void HostJsValue::clear()
{
    const VARTYPE vt = m_variant.vt;
    // For these types dropping the owner is the release. VariantClear would free a BSTR that other
    // copies may still be using.
    if (vt == VT_BSTR || isHostJsOwnedCoreType(vt)) {
        m_owner.reset();
        VariantInit(&m_variant);
        m_variant.llVal = 0;
    } else if (vt == VT_SAFEARRAY) {
        // The bare VT_SAFEARRAY tag, unlike VT_ARRAY combined with an element type, is not one
        // VariantClear is meant for, so the array is destroyed explicitly.
        SafeArrayDestroy(m_variant.parray);
        VariantInit(&m_variant);
    } else if (isHostJsCoreType(vt)) {
        VariantInit(&m_variant);
        m_variant.llVal = 0;
    } else {
        VariantClear(&m_variant);
    }
}

void HostJsValue::setString(const char16_t* text, int length)
{
    std::size_t units = length < 0 ? (text ? terminatedLength(text) : 0) : std::size_t(length);
    clear();
    if (!text) {
        m_variant.vt = VT_BSTR;
        m_variant.bstrVal = nullptr;
        return;
    }
    const BSTR bstr = SysAllocStringLen(text, UINT(units));
    // A null result for zero units is not taken as a failure; it is stored as a null BSTR.
    if (!bstr && units != 0) {
        setOutOfMemory(m_variant);
        return;
    }
    adoptBstr(bstr);
}

void HostJsValue::setBool(bool value)
{
    clear();
    m_variant.vt = VT_BOOL;
    m_variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void HostJsValue::setInt(int value)
{
    clear();
    m_variant.vt = VT_I4;
    m_variant.lVal = value;
}

HRESULT HostJsValue::changeType(VARTYPE wanted, const HostJsValue* source)
{
    // Converting into a local leaves this value untouched on failure and lets it serve as its own
    // source when `source` is null.
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr =
        VariantChangeType(&converted, source ? &source->m_variant : &m_variant, 0, wanted);
    if (FAILED(hr))
        return hr;
    clear();
    if (converted.vt == VT_BSTR)
        adoptBstr(converted.bstrVal);
    else
        m_variant = converted;
    return S_OK;
}

bool HostJsValue::ensureType(VARTYPE wanted)
{
    const VARTYPE vt = m_variant.vt;
    if (vt == wanted)
        return true;
    // Arrays match whatever their element type: VT_ARRAY | VT_I4 satisfies a request for
    // VT_SAFEARRAY without conversion.
    const bool isArray = (vt & VT_ARRAY) || (vt & VT_TYPEMASK) == VT_SAFEARRAY;
    if (isArray && (wanted & VT_TYPEMASK) == VT_SAFEARRAY)
        return true;
    // Core text counts as a string but keeps its type 0x800D, so after a true answer it should be
    // read with `text`, which handles both forms.
    if (vt == HostJsCoreText)
        return (wanted & VT_TYPEMASK) == VT_BSTR;
    if (vt >= HostJsFirstCoreType)
        return false;
    return SUCCEEDED(changeType(wanted));
}

QString HostJsValue::text() const
{
    if (m_variant.vt == VT_BSTR && m_variant.bstrVal)
        return QString::fromUtf16(m_variant.bstrVal);
    if (m_variant.vt == HostJsCoreText && m_variant.pwszVal)
        return QString::fromUtf16(m_variant.pwszVal);
    return QString();
}

void HostJsValue::copyVariantFrom(const VARIANT& source)
{
    const VARTYPE vt = source.vt;
    // Core payloads are copied as bits; it is the owner, copied beforehand, that keeps what they
    // refer to alive.
    if (isHostJsCoreType(vt) || vt == VT_BYREF) {
        m_variant.vt = vt;
        m_variant.llVal = source.llVal;
    } else if (vt == VT_BSTR) {
        // The caller already shares the owner of this very buffer, so the pointer is reused. Any
        // other BSTR is duplicated, with its length taken from the BSTR itself so that embedded
        // zeros survive.
        if (m_owner && m_owner.get() == source.bstrVal) {
            m_variant.vt = VT_BSTR;
            m_variant.bstrVal = source.bstrVal;
            return;
        }
        const UINT length = SysStringLen(source.bstrVal);
        const BSTR copy = source.bstrVal ? SysAllocStringLen(source.bstrVal, length) : nullptr;
        if (!copy && length != 0) {
            m_owner.reset();
            setOutOfMemory(m_variant);
            return;
        }
        adoptBstr(copy);
    } else if (vt == VT_SAFEARRAY) {
        m_variant.vt = VT_SAFEARRAY;
        const HRESULT hr = SafeArrayCopy(source.parray, &m_variant.parray);
        if (hr == E_OUTOFMEMORY)
            setOutOfMemory(m_variant);
        else if (FAILED(hr))
            m_variant.parray = nullptr;
    } else {
        // A copy that ran out of memory says so, as a string's does, instead of passing for an
        // empty value.
        const HRESULT hr = VariantCopy(&m_variant, &source);
        if (hr == E_OUTOFMEMORY)
            setOutOfMemory(m_variant);
        else if (FAILED(hr))
            VariantInit(&m_variant);
    }
}

void HostJsValue::adoptBstr(BSTR bstr)
{
    m_owner = bstr ? ownBstr(bstr) : std::shared_ptr<void>();
    m_variant.vt = VT_BSTR;
    m_variant.bstrVal = bstr;
}
