#include "JsNativeFunction.h"

namespace tessel::jsargs {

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

QString readLenientString(HostJsValue& value)
{
    const VARIANT& v = value.variant();
    switch (v.vt) {
    case VT_BSTR:
        return value.text();
    case VT_LPWSTR:
        return v.pwszVal ? QString::fromUtf16(v.pwszVal) : QString();
    case VT_LPSTR:
        return v.pszVal ? QString::fromLocal8Bit(v.pszVal) : QString();
    default:
        return value.ensureType(VT_BSTR) ? value.text() : QString();
    }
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
