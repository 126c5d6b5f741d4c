// The platform layer's conversions: a well-formed VARIANT of any type the layer keeps (by value,
// by reference or as an array) converted to any type with VariantChangeType, into a second
// variant or in place, then copied and cleared. Every string made is freed again.
//
// Input: [base type][wanted type, 2 bytes][flags, 2 bytes][modifiers][value, 8 bytes][text...]

#include "FuzzSupport.h"

#include "platform/OleAuto.h"

#include <algorithm>
#include <cstring>

namespace {

// Types whose value a VARIANT holds by value or as a string the input supplies.
constexpr VARTYPE kBaseTypes[] = {
    VT_EMPTY,    VT_NULL,  VT_I2,   VT_I4,      VT_R4,      VT_R8,      VT_CY,     VT_DATE, VT_BSTR,
    VT_DISPATCH, VT_ERROR, VT_BOOL, VT_VARIANT, VT_UNKNOWN, VT_DECIMAL, VT_I1,     VT_UI1,  VT_UI2,
    VT_UI4,      VT_I8,    VT_UI8,  VT_INT,     VT_UINT,    VT_VOID,    VT_HRESULT};

enum Modifier : std::uint8_t
{
    ByReference = 1,
    AsArray = 2,
    InPlace = 4,
};

struct Input
{
    const std::uint8_t* data;
    std::size_t size;

    std::uint8_t byte(std::size_t at) const { return at < size ? data[at] : 0; }
    std::uint16_t word(std::size_t at) const { return std::uint16_t(byte(at) | byte(at + 1) << 8); }
    std::uint64_t value() const
    {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < 8; ++i)
            v |= std::uint64_t(byte(6 + i)) << (8 * i);
        return v;
    }
    std::u16string text() const
    {
        std::u16string units;
        for (std::size_t at = 14; at + 1 < size; at += 2)
            units.push_back(char16_t(word(at)));
        return units;
    }
};

// A value of `vt` made from the input; interface values are null.
void fillValue(VARIANT& v, VARTYPE vt, const Input& input)
{
    VariantInit(&v);
    if (vt == VT_BSTR) {
        const std::u16string text = input.text();
        v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    } else if (vt == VT_VARIANT || vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        v.llVal = 0;
    } else {
        v.ullVal = input.value();
    }
    v.vt = vt;
}

// A vector of up to four elements of `vt`; null when the layer keeps no arrays of it.
SAFEARRAY* makeArray(VARTYPE vt, const Input& input)
{
    const ULONG count = input.byte(5) % 5;
    SAFEARRAY* array = SafeArrayCreateVector(vt, 0, count);
    void* data = nullptr;
    if (!array || FAILED(SafeArrayAccessData(array, &data)))
        return array;
    const std::uint64_t value = input.value();
    for (ULONG i = 0; i < count; ++i) {
        auto* element = static_cast<char*>(data) + i * array->cbElements;
        if (vt == VT_BSTR) {
            const std::u16string text = input.text();
            *reinterpret_cast<BSTR*>(element) = SysAllocStringLen(text.data(), UINT(text.size()));
        } else if (vt == VT_VARIANT) {
            auto* item = reinterpret_cast<VARIANT*>(element);
            item->vt = VT_I4;
            item->lVal = LONG(value + i);
        } else if (vt != VT_DISPATCH && vt != VT_UNKNOWN) {
            std::memcpy(element, &value, std::min<std::size_t>(array->cbElements, sizeof value));
        }
    }
    SafeArrayUnaccessData(array);
    return array;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Input input{data, size};
    const long liveStrings = platform::liveStringCount();
    const VARTYPE base = kBaseTypes[input.byte(0) % (sizeof kBaseTypes / sizeof kBaseTypes[0])];
    const VARTYPE wanted = input.word(1);
    const USHORT flags = input.word(3);
    const std::uint8_t modifiers = input.byte(5);

    // What a by-reference variant points at, owned here.
    VARIANT pointee;
    SAFEARRAY* pointeeArray = nullptr;
    VARIANT source;
    VariantInit(&source);
    if (modifiers & AsArray) {
        SAFEARRAY* array = makeArray(base, input);
        if (!array)
            return 0;
        if (modifiers & ByReference) {
            pointeeArray = array;
            source.vt = VARTYPE(VT_ARRAY | VT_BYREF | base);
            source.byref = &pointeeArray;
        } else {
            source.vt = VARTYPE(VT_ARRAY | base);
            source.parray = array;
        }
    } else if (modifiers & ByReference) {
        fillValue(pointee, base == VT_VARIANT ? VT_I4 : base, input);
        source.vt = VARTYPE(VT_BYREF | base);
        source.byref =
            base == VT_VARIANT ? static_cast<void*>(&pointee) : static_cast<void*>(&pointee.llVal);
    } else {
        fillValue(source, base == VT_VARIANT ? VT_EMPTY : base, input);
        if (base == VT_VARIANT)
            source.vt = VT_VARIANT; // no VARIANT holds one by value: refused, never read
    }

    VARIANT converted;
    VariantInit(&converted);
    if (modifiers & InPlace) {
        VariantCopy(&converted, &source);
        VariantChangeType(&converted, &converted, flags, wanted);
    } else {
        const HRESULT hr = VariantChangeType(&converted, &source, flags, wanted);
        fuzzsupport::require(FAILED(hr) || converted.vt == wanted, "a conversion gives the type");
    }
    VARIANT copy;
    VariantInit(&copy);
    VariantCopy(&copy, &converted);
    VariantClear(&copy);
    VariantClear(&converted);

    if (source.vt & VT_BYREF) {
        if (pointeeArray)
            SafeArrayDestroy(pointeeArray);
        else
            VariantClear(&pointee);
    } else {
        VariantClear(&source);
    }
    fuzzsupport::require(platform::liveStringCount() == liveStrings, "every string is freed");
    return 0;
}
