#include "JsNativeFunction.h"

namespace tessel::jsargs {

namespace {

bool isOutOfMemory(const VARIANT& v)
{
    return v.vt == VT_ERROR && v.scode == E_OUTOFMEMORY;
}

} // namespace

bool isMade(const HostJsValue& value)
{
    return !isOutOfMemory(value.variant());
}

// The JS core delivers arguments in their declared types; a value of another type reads as the
// type's empty value rather than being reinterpreted.

QString readString(const HostJsValue& value)
{
    return value.text();
}

int readInt(const HostJsValue& value)
{
    const VARIANT& v = value.variant();
    return v.vt == VT_INT || v.vt == VT_I4 ? v.intVal : 0;
}

bool readBool(const HostJsValue& value)
{
    const VARIANT& v = value.variant();
    return v.vt == VT_BOOL && v.boolVal != 0;
}

bool readLenientString(HostJsValue& value, QString* text)
{
    const VARIANT& v = value.variant();
    switch (v.vt) {
    case VT_BSTR:
        *text = value.text();
        return true;
    case VT_LPWSTR:
        *text = v.pwszVal ? QString::fromUtf16(v.pwszVal) : QString();
        return true;
    case VT_LPSTR:
        *text = v.pszVal ? QString::fromLocal8Bit(v.pszVal) : QString();
        return true;
    default:
        break;
    }
    // The JS core's text type reads as it is, its other types do not convert; anything else
    // converts in place, and a conversion that runs out of memory leaves nothing to read.
    if (v.vt >= HostJsFirstCoreType) {
        *text = value.ensureType(VT_BSTR) ? value.text() : QString();
        return true;
    }
    const HRESULT hr = value.changeType(VT_BSTR);
    if (hr == E_OUTOFMEMORY)
        return false;
    *text = SUCCEEDED(hr) ? value.text() : QString();
    return true;
}

bool readCallback(const HostJsCallContext& context, const HostJsValue& value, KJSCallbackRef* ref)
{
    *ref = KJSCallbackRef(context, value);
    return !isOutOfMemory(ref->function().variant());
}

void writeResult(HostJsValue* result, const QString& text)
{
    result->setString(reinterpret_cast<const char16_t*>(text.utf16()), -1);
}

void writeResult(HostJsValue* result, bool value)
{
    result->setBool(value);
}

void writeResult(HostJsValue* result, int value)
{
    result->setInt(value);
}

} // namespace tessel::jsargs
