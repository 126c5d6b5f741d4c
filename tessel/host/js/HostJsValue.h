#pragma once

#include "host/js/HostJsTypes.h"

#include <QString>

#include <memory>

// The JS core's value record: an OLE Automation VARIANT plus a shared owner of the resource the
// variant refers to. Arrays of it are contiguous and handed across the module boundary, so the
// layout is fixed.
class SXSDK_EXPORT HostJsValue
{
public:
    HostJsValue() noexcept;
    HostJsValue(const HostJsValue& other);
    HostJsValue(HostJsValue&& other) noexcept;
    explicit HostJsValue(const VARIANT& variant);
    ~HostJsValue();

    HostJsValue& operator=(const HostJsValue& other);
    HostJsValue& operator=(HostJsValue&& other) noexcept;
    HostJsValue& operator=(const VARIANT& variant);

    static HostJsValue fromString(const QString& text);
    static HostJsValue fromBool(bool value);
    static HostJsValue fromInt(int value);

    void clear();
    // Stores a copy of `length` UTF-16 units of `text` (-1: up to the terminator) as an owned BSTR.
    // A null text gives VT_BSTR with a null BSTR; an allocation failure VT_ERROR/E_OUTOFMEMORY.
    void setString(const char16_t* text, int length = -1);
    void setBool(bool value);
    void setInt(int value);
    HRESULT changeType(VARTYPE wanted, const HostJsValue* source = nullptr);
    bool ensureType(VARTYPE wanted);

    VARTYPE type() const { return m_variant.vt; }
    const VARIANT& variant() const { return m_variant; }
    VARIANT& variant() { return m_variant; }
    const std::shared_ptr<void>& owner() const { return m_owner; }

    // Text of a VT_BSTR or 0x800D value read up to its terminator; empty for anything else.
    QString text() const;

private:
    void copyVariantFrom(const VARIANT& source);
    void adoptBstr(BSTR bstr);

    VARIANT m_variant;
    std::shared_ptr<void> m_owner;
};

static_assert(sizeof(HostJsValue) == 40, "HostJsValue keeps the JS core's 40-byte record layout");
