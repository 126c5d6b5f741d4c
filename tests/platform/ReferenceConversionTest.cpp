// VariantChangeType against the answers of an independent implementation of the Windows
// automation API (tests/platform/data/oleaut, copied from shared/reference/oleaut).

#include "FakeUnknown.h"
#include "StringLeakCheck.h"

#include "platform/OleAuto.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string trimmed(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t");
    // Text of nothing but spaces and tabs ends here, so the search for the last other character
    // below cannot fail.
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Fields are separated by " | "; a bare '|' belongs to a type such as BYREF|I4.
std::vector<std::string> fieldsOf(const std::string& line)
{
    // For "a | BYREF|I4 | 5" the loop cuts at the two separators and yields "a" and "BYREF|I4";
    // "5" is added after it. A line without a separator therefore gives one field, and a separator
    // at the end gives an empty last field.
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at = line.find(" | "); at != std::string::npos; at = line.find(" | ", start)) {
        fields.push_back(trimmed(line.substr(start, at - start)));
        start = at + 3;
    }
    fields.push_back(trimmed(line.substr(start)));
    return fields;
}

// A file that cannot be opened gives an empty list rather than an error. The data test below fails
// when no cases were read.
std::vector<std::vector<std::string>> readRecords(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::vector<std::string>> records;
    for (std::string line; std::getline(file, line);) {
        // A comment needs its '#' in the first column; blank lines are skipped as well.
        if (!trimmed(line).empty() && line[0] != '#')
            records.push_back(fieldsOf(line));
    }
    return records;
}

std::string fileText(const std::string& path)
{
    // Binary mode keeps the bytes as they are, so line endings take part in the comparison. An
    // unreadable file gives empty text, which CopyMatchesTheSharedReference uses to detect a
    // missing directory.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Case
{
    // Joins a case with its line in expected.txt and with its entry in the differences table.
    std::string id;
    std::string sourceType;
    // How this is read depends on the type; SourceStore::make holds the syntax for each.
    std::string sourceValue;
    std::string targetType;
    // Words separated by blanks, looked up with optionValue. Empty when the line has only four
    // fields.
    std::string options;
    std::string expected; // "HRESULT | answer" as in expected.txt
};

// Reads the answers first and attaches them to the cases by id. A line with too few fields makes
// at() throw, so a malformed table does not pass as a shorter one.
std::vector<Case> loadCases()
{
    const std::string dir = PLATFORM_TEST_REFERENCE_DIR;
    std::map<std::string, std::string> answers;
    for (const auto& record : readRecords(dir + "/expected.txt"))
        answers[record.at(0)] = record.size() > 2 ? record[1] + " | " + record[2] : record.at(1);
    std::vector<Case> cases;
    for (const auto& record : readRecords(dir + "/cases.txt")) {
        Case c{record.at(0), record.at(1), record.at(2), record.at(3), {}, {}};
        if (record.size() > 4)
            c.options = record[4];
        // An id without an answer gets an empty string here, which the data test reports.
        c.expected = answers[c.id];
        cases.push_back(c);
    }
    return cases;
}

// GoogleTest finds this function by argument-dependent lookup and prints the id for a case.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.id;
}

// Cases where the platform layer answers differently on purpose: our answer and why.
struct Difference
{
    // Written in the form that answerOf returns, since the two are compared as text.
    const char* answer;
    const char* reason;
};

constexpr const char* runtimeText = "NaN and infinity are written as our runtime-independent "
                                    "words; the reference's text comes from its C runtime";
// In 0x0409 a comma groups digits, so "1,5" reads as 15, where a German locale would read one and
// a half.
constexpr const char* fixedLocale = "no locale parameter: text is always read and written in "
                                    "0x0409, where the case asks for another locale";
// For example, 2^53 + 1.000001 lies just above the midpoint between the neighbouring doubles 2^53
// and 2^53 + 2, so it must round up to 9007199254740994.
constexpr const char* correctRounding = "text is read correctly rounded; the reference is one "
                                        "unit in the last place off";
constexpr const char* nanHasNoInteger = "not a number has no integer value: DISP_E_OVERFLOW, "
                                        "where the reference reports success with the maximum";

// Keyed by case id. An entry replaces the comparison with the reference for that case, and it must
// name an existing case and still disagree with the reference, or a test fails.
const std::map<std::string, Difference> differences = {
    {"r8s.nan", {"00000000 | BSTR len=3 \"NaN\"", runtimeText}},
    {"r8s.neg-nan", {"00000000 | BSTR len=3 \"NaN\"", runtimeText}},
    {"r8s.inf", {"00000000 | BSTR len=8 \"Infinity\"", runtimeText}},
    {"r8s.-inf", {"00000000 | BSTR len=9 \"-Infinity\"", runtimeText}},
    {"r4s.inf", {"00000000 | BSTR len=8 \"Infinity\"", runtimeText}},
    {"r8s.lcid-de", {"00000000 | BSTR len=6 \"1234.5\"", fixedLocale}},
    {"sb.wahr-localbool", {"80020005 | dest-unchanged", fixedLocale}},
    {"sr8.lcid-de-1,5", {"00000000 | R8 15 [402E000000000000]", fixedLocale}},
    {"sr8.lcid-de-1.234,5", {"80020005 | dest-unchanged", fixedLocale}},
    {"sr8.lcid-de-1.5", {"00000000 | R8 1.5 [3FF8000000000000]", fixedLocale}},
    {"sr8.lcid-fr-nbsp", {"80020005 | dest-unchanged", fixedLocale}},
    {"date.lcid-de-bstr", {"00000000 | BSTR len=20 \"1/1/2000 12:00:00 PM\"", fixedLocale}},
    {"sr8.1e308", {"00000000 | R8 1e+308 [7FE1CCF385EBC8A0]", correctRounding}},
    {"sr8.30-digits", {"00000000 | R8 1.2345678901234568e+29 [45F8EE90FF6C373E]", correctRounding}},
    {"sr8.2^53+1.000001", {"00000000 | R8 9007199254740994 [4340000000000001]", correctRounding}},
    {"nar.r8-nan-i4", {"8002000A | dest-unchanged", nanHasNoInteger}},
    {"nar.r8-nan-i8", {"8002000A | dest-unchanged", nanHasNoInteger}},
    {"same.null-bstr",
     {"00000000 | BSTR (null)", "a null BSTR copies as null, where the reference makes it empty"}},
    {"vt.src-0x7FFF",
     {"80020008 | dest-unchanged",
      "the reference could not build a VT_VECTOR source and gave no answer"}},
};

// For the options "flags=2 inplace", the key "flags" gives "2" and "inplace" gives "1". A missing
// key gives an empty string. The '=' is part of the match, so a longer key with the same beginning
// is not taken for this one.
std::string optionValue(const std::string& options, const std::string& key)
{
    std::istringstream words(options);
    for (std::string word; words >> word;) {
        if (word == key)
            return "1";
        if (word.rfind(key + "=", 0) == 0)
            return word.substr(key.size() + 1);
    }
    return {};
}

// ---- building the source --------------------------------------------------------------------

constexpr VARTYPE vtRecord = 36;

VARTYPE typeOf(const std::string& name)
{
    static const std::map<std::string, VARTYPE> names = {
        {"EMPTY", VT_EMPTY},     {"NULL", VT_NULL},
        {"I1", VT_I1},           {"I2", VT_I2},
        {"I4", VT_I4},           {"I8", VT_I8},
        {"UI1", VT_UI1},         {"UI2", VT_UI2},
        {"UI4", VT_UI4},         {"UI8", VT_UI8},
        {"INT", VT_INT},         {"UINT", VT_UINT},
        {"R4", VT_R4},           {"R8", VT_R8},
        {"CY", VT_CY},           {"DATE", VT_DATE},
        {"BSTR", VT_BSTR},       {"BOOL", VT_BOOL},
        {"ERROR", VT_ERROR},     {"DECIMAL", VT_DECIMAL},
        {"UNKNOWN", VT_UNKNOWN}, {"DISPATCH", VT_DISPATCH},
        {"VARIANT", VT_VARIANT}, {"RECORD", vtRecord}};
    // Each prefix is stripped and the rest resolved by recursion: "BYREF|ARRAY|I4" becomes 0x4000
    // | 0x2000 | 3 = 0x6003.
    if (name.rfind("BYREF|", 0) == 0)
        return VARTYPE(VT_BYREF | typeOf(name.substr(6)));
    if (name.rfind("ARRAY|", 0) == 0)
        return VARTYPE(VT_ARRAY | typeOf(name.substr(6)));
    const auto known = names.find(name);
    // An unlisted name is read as a number, with base 0 so that "0x7FFF" works. Text that is no
    // number becomes 0, which is VT_EMPTY.
    return known != names.end() ? known->second : VARTYPE(std::strtoul(name.c_str(), nullptr, 0));
}

std::u16string unescaped(const std::string& quoted)
{
    std::u16string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] != '\\') {
            text += char16_t(static_cast<unsigned char>(quoted[i]));
            continue;
        }
        const char code = quoted[++i];
        if (code == 'u') {
            text += char16_t(std::stoul(quoted.substr(i + 1, 4), nullptr, 16));
            // Leaves i on the last of the four hex digits; the loop's own increment moves past it.
            i += 4;
        } else {
            text += code == '0' ? u'\0' : code == 't' ? u'\t' : char16_t(code);
        }
    }
    return text;
}

double realOf(const std::string& text)
{
    // The "bits:" form gives the exact pattern in hexadecimal, for values that decimal text cannot
    // pin down, such as a particular NaN.
    if (text.rfind("bits:", 0) == 0) {
        const std::uint64_t bits = std::strtoull(text.c_str() + 5, nullptr, 16);
        double real = 0;
        std::memcpy(&real, &bits, sizeof real);
        return real;
    }
    return std::strtod(text.c_str(), nullptr);
}

// The DECIMAL layout: a reserved word (the VARIANT's type), scale, sign, high 32 and low 64 bits.
void storeDecimal(const std::string& text, void* where)
{
    unsigned scale = 0;
    unsigned sign = 0;
    std::uint32_t high = 0;
    unsigned long long low = 0;
    // The text is "scale,sign,high,low" in decimal. "2,128,0,12345" has sign byte 0x80 and means
    // -123.45. Fields that are not there stay 0.
    std::sscanf(text.c_str(), "%u,%u,%" SCNu32 ",%llu", &scale, &sign, &high, &low);
    auto* bytes = static_cast<unsigned char*>(where);
    // Bytes 0 and 1 are left alone, because make has already stored the type there.
    bytes[2] = static_cast<unsigned char>(scale);
    bytes[3] = static_cast<unsigned char>(sign);
    std::memcpy(bytes + 4, &high, sizeof high);
    // %llu requires unsigned long long, which need not be the same type as uint64_t, so the value
    // goes through a fixed-width variable before the copy.
    const std::uint64_t low64 = low;
    std::memcpy(bytes + 8, &low64, sizeof low64);
}

// Splits "[a,b]" at the commas outside quotes.
std::vector<std::string> elementsOf(const std::string& list)
{
    std::vector<std::string> elements;
    std::string current;
    bool quoted = false;
    // The bounds skip the brackets. The list [1,"a,b",2] gives three elements, and the last one is
    // added after the loop, so "[]" gives a single empty element.
    for (std::size_t i = 1; i + 1 < list.size(); ++i) {
        const char c = list[i];
        // An escape inside quotes is kept as a pair, so \" does not end the quoted part. Decoding
        // is left to unescaped.
        if (c == '\\' && quoted) {
            current += c;
            current += list[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            elements.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    elements.push_back(current);
    return elements;
}

// Owns what a source refers to: referenced values, their strings and a fake object.
class SourceStore
{
public:
    // Members are destroyed after this body, so the fake object is still alive when held values
    // release their references to it.
    ~SourceStore()
    {
        for (VARIANT& v : m_values)
            VariantClear(&v);
    }

    // Recognised by its address in describeObject, which is how an answer shows that the very same
    // object came through.
    FakeUnknown object;

    // The caller owns the returned VARIANT and must clear it. What a by-reference value points to
    // belongs to this store instead, so the store has to outlive the result.
    VARIANT make(VARTYPE vt, const std::string& value)
    {
        VARIANT v;
        VariantInit(&v);
        // For 0x7FFF the bit 0x1000 remains after the mask, so the value text is not parsed at
        // all.
        if (vt & ~(VT_BYREF | VT_ARRAY | VT_TYPEMASK)) {
            v.vt = vt; // beyond what a VARIANT may hold: only the type matters
            return v;
        }
        // By-reference is handled before arrays, so a reference to an array first builds the array
        // through a nested call to make.
        if (vt & VT_BYREF)
            return makeReference(vt, value);
        if (vt & VT_ARRAY)
            return makeArray(vt, value);
        v.vt = vt;
        switch (vt) {
        case VT_EMPTY:
        case VT_NULL:
            break;
        case VT_R4:
            v.fltVal = float(realOf(value));
            break;
        case VT_R8:
        case VT_DATE:
            v.dblVal = realOf(value);
            break;
        case VT_BSTR:
            // The bare word NULL gives a null BSTR, while a quoted empty text gives an allocated
            // string of length 0.
            v.bstrVal = value == "NULL" ? nullptr : allocated(unescaped(value));
            break;
        case VT_DECIMAL:
            // A DECIMAL covers the whole VARIANT, type word included, hence the address of v and
            // not of its value.
            storeDecimal(value, &v);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            // The reference added here is the one that clearing the source gives back.
            v.punkVal = value == "fake" ? &object : nullptr;
            if (v.punkVal)
                object.AddRef();
            break;
        case VT_I1:
        case VT_UI1:
            // Signed and unsigned types share a case because only the bits matter: "-1" wraps and
            // is cut to 0xFF, which reads as -1 through cVal.
            v.bVal = BYTE(std::strtoull(value.c_str(), nullptr, 0));
            break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            v.uiVal = USHORT(std::strtoll(value.c_str(), nullptr, 0));
            break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
            v.ulVal = ULONG(std::strtoull(value.c_str(), nullptr, 0));
            break;
        default:
            // Two parsers are needed for the full 64-bit range: strtoll would stop at the signed
            // maximum for 18446744073709551615, so it is used only for text with a minus sign.
            v.ullVal = value[0] == '-' ? std::uint64_t(std::strtoll(value.c_str(), nullptr, 0))
                                       : std::strtoull(value.c_str(), nullptr, 0);
            break;
        }
        return v;
    }

private:
    static BSTR allocated(const std::u16string& text)
    {
        // The length is passed along, so embedded NULs survive.
        return SysAllocStringLen(text.data(), UINT(text.size()));
    }

    VARIANT makeReference(VARTYPE vt, const std::string& value)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        if (value == "nullptr")
            return v;
        const VARTYPE base = vt & VARTYPE(~VT_BYREF);
        if (base == VT_VARIANT) {
            // The value has the form "TYPE:value". Only the first colon splits, so the value may
            // contain more, as in "R8:bits:7FF0000000000000".
            const std::size_t colon = value.find(':');
            m_values.push_back(make(typeOf(value.substr(0, colon)), value.substr(colon + 1)));
            v.byref = &m_values.back();
            return v;
        }
        m_values.push_back(make(base, value));
        VARIANT& held = m_values.back();
        // A DECIMAL begins at the start of the VARIANT, other values at the union inside it, so
        // the two need different addresses.
        v.byref = base == VT_DECIMAL ? static_cast<void*>(&held) : static_cast<void*>(&held.llVal);
        return v;
    }

    VARIANT makeArray(VARTYPE vt, const std::string& value)
    {
        const VARTYPE base = vt & VARTYPE(~VT_ARRAY);
        const std::vector<std::string> items = elementsOf(value);
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        v.parray = SafeArrayCreateVector(base, 0, ULONG(items.size()));
        auto* data = static_cast<char*>(v.parray->pvData);
        const ULONG size = v.parray->cbElements;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (base == VT_VARIANT) {
                const std::size_t colon = items[i].find(':');
                VARIANT item = make(typeOf(items[i].substr(0, colon)), items[i].substr(colon + 1));
                // The bits move into the array together with their ownership. The item is not
                // cleared here, as that would release what the array now holds.
                std::memcpy(data + i * size, &item, size);
            } else {
                VARIANT item = make(base, items[i]);
                // The value members share the start of the union, so copying the element size from
                // there works for a two-byte I2 as well as for a BSTR pointer.
                std::memcpy(data + i * size, &item.llVal, size);
            }
        }
        return v;
    }

    // A list keeps its elements in place as it grows. By-reference sources point into them, and a
    // vector would leave those pointers dangling when it reallocates.
    std::list<VARIANT> m_values;
};

// ---- describing the answer, as expected.txt does --------------------------------------------

std::string typeName(VARTYPE vt)
{
    static const std::map<VARTYPE, std::string> names = {
        {VT_EMPTY, "EMPTY"},     {VT_NULL, "NULL"},
        {VT_I1, "I1"},           {VT_I2, "I2"},
        {VT_I4, "I4"},           {VT_I8, "I8"},
        {VT_UI1, "UI1"},         {VT_UI2, "UI2"},
        {VT_UI4, "UI4"},         {VT_UI8, "UI8"},
        {VT_INT, "INT"},         {VT_UINT, "UINT"},
        {VT_R4, "R4"},           {VT_R8, "R8"},
        {VT_CY, "CY"},           {VT_DATE, "DATE"},
        {VT_BSTR, "BSTR"},       {VT_BOOL, "BOOL"},
        {VT_ERROR, "ERROR"},     {VT_DECIMAL, "DECIMAL"},
        {VT_UNKNOWN, "UNKNOWN"}, {VT_DISPATCH, "DISPATCH"},
        {VT_VARIANT, "VARIANT"}, {vtRecord, "RECORD"}};
    // The prefixes come in the order in which the tables write them: 0x6003 gives
    // "BYREF|ARRAY|I4".
    std::string prefix;
    if (vt & VT_BYREF)
        prefix += "BYREF|";
    if (vt & VT_ARRAY)
        prefix += "ARRAY|";
    const auto known = names.find(vt & VT_TYPEMASK);
    // A type without a name is shown as its decimal number.
    return prefix + (known != names.end() ? known->second : std::to_string(vt & VT_TYPEMASK));
}

template <typename... Args>
std::string printed(const char* format, Args... args)
{
    // Longer output is cut at 127 characters, so this suits only short formats; string contents
    // are appended piecewise by describeText.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

std::string describeText(BSTR text)
{
    // Keeps a null BSTR apart from an empty one, which is written as len=0 with empty quotes.
    if (!text)
        return "(null)";
    const UINT length = SysStringLen(text);
    std::string quoted = "len=" + std::to_string(length) + " \"";
    for (UINT i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c < 0x20 || c >= 0x7F || c == u'"' || c == u'\\')
            quoted += printed("\\u%04X", unsigned(c));
        else
            quoted += char(c);
    }
    return quoted + "\"";
}

// Declared ahead because describeArray and describeValue call each other.
std::string describeValue(const VARIANT& v);

std::string describeObject(IUnknown* object, const SourceStore& store)
{
    return object == nullptr ? "null" : object == &store.object ? "fake" : "other";
}

std::string describeArray(const VARIANT& v, const SourceStore& store)
{
    const SAFEARRAY* array = v.parray;
    if (!array)
        return typeName(v.vt) + " (null)";
    std::string text = typeName(v.vt) + " dims=" + std::to_string(array->cDims);
    std::size_t count = 1;
    for (USHORT d = 0; d < array->cDims; ++d) {
        // Each dimension is shown as lower bound and element count: [0+3] is three elements
        // starting at index 0. The counts multiply to the number of elements in the data.
        text += " [" + std::to_string(array->rgsabound[d].lLbound) + "+" +
                std::to_string(array->rgsabound[d].cElements) + "]";
        count *= array->rgsabound[d].cElements;
    }
    text += " cb=" + std::to_string(array->cbElements) + " {";
    const auto* data = static_cast<const char*>(array->pvData);
    for (std::size_t i = 0; i < count && data; ++i) {
        if (i)
            text += ",";
        VARIANT item;
        VariantInit(&item);
        if ((v.vt & VT_TYPEMASK) == VT_VARIANT) {
            // A bitwise view of an element that the array still owns, so it must not be cleared.
            std::memcpy(&item, data + i * array->cbElements, sizeof item);
            text += describeValue(item);
        } else if ((v.vt & VT_TYPEMASK) == VT_BSTR) {
            text += describeText(reinterpret_cast<const BSTR*>(data)[i]);
        } else if ((v.vt & VT_TYPEMASK) == VT_UNKNOWN || (v.vt & VT_TYPEMASK) == VT_DISPATCH) {
            text += describeObject(reinterpret_cast<IUnknown* const*>(data)[i], store);
        } else {
            item.vt = v.vt & VT_TYPEMASK;
            std::memcpy(&item.llVal, data + i * array->cbElements, array->cbElements);
            const std::string one = describeValue(item);
            // The type name is already in front of the array, so it is cut off each element: "I4
            // 5" becomes "5".
            text += one.substr(one.find(' ') + 1);
        }
    }
    return text + "}";
}

std::string describeValue(const VARIANT& v)
{
    // Its object is never part of a source, so an interface value described here is "null" or
    // "other". Callers that must recognise the fake object go through describe with their own
    // store.
    static const SourceStore noStore;
    const std::string name = typeName(v.vt);
    std::uint64_t bits = 0;
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return name + " -";
    case VT_I1:
        return name + " " + std::to_string(int(v.cVal));
    case VT_UI1:
        return name + " " + std::to_string(unsigned(v.bVal));
    case VT_I2:
    case VT_BOOL:
        return name + " " + std::to_string(v.iVal);
    case VT_UI2:
        return name + " " + std::to_string(v.uiVal);
    case VT_I4:
    case VT_INT:
        return name + " " + std::to_string(v.lVal);
    case VT_UI4:
    case VT_UINT:
        return name + " " + std::to_string(v.ulVal);
    case VT_I8:
        return name + " " + std::to_string(v.llVal);
    case VT_UI8:
        return name + " " + std::to_string(v.ullVal);
    case VT_CY:
        return name + " cy=" + std::to_string(v.llVal);
    case VT_ERROR:
        return name + printed(" 0x%08X", unsigned(v.ulVal));
    case VT_R4: {
        std::uint32_t single = 0;
        std::memcpy(&single, &v.fltVal, sizeof single);
        // Nine significant digits identify a float, and seventeen a double below. The bit pattern
        // also tells apart values that print alike, such as NaNs: 1.5 gives "R4 1.5 [3FC00000]".
        return name + printed(" %.9g [%08X]", double(v.fltVal), unsigned(single));
    }
    case VT_R8:
    case VT_DATE:
        std::memcpy(&bits, &v.dblVal, sizeof bits);
        return name + printed(" %.17g [%016" PRIX64 "]", v.dblVal, bits);
    case VT_BSTR:
        return name + " " + describeText(v.bstrVal);
    case VT_DECIMAL: {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&v);
        std::uint32_t high = 0;
        std::memcpy(&high, bytes + 4, sizeof high);
        // The low 64 bits of a DECIMAL occupy the same place as the VARIANT's value, so ullVal
        // reads them.
        return name + printed(" scale=%u sign=0x%02X hi=%" PRIu32 " lo=%" PRIu64, bytes[2],
                              bytes[3], high, v.ullVal);
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return name + " " + describeObject(v.punkVal, noStore);
    default:
        if (v.vt & VT_ARRAY)
            return describeArray(v, noStore);
        return name + " ?";
    }
}

std::string describe(const VARIANT& v, const SourceStore& store)
{
    // Objects and arrays are handled first, because describeValue has no access to the store of
    // the case.
    if ((v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH))
        return typeName(v.vt) + " " + describeObject(v.punkVal, store);
    if (v.vt & VT_ARRAY)
        return describeArray(v, store);
    return describeValue(v);
}

// Runs one case and answers in the form of expected.txt.
std::string answerOf(const Case& c)
{
    // Declared before the source, which may point into it, and destroyed after the source has been
    // cleared.
    SourceStore store;
    VARIANT source = store.make(typeOf(c.sourceType), c.sourceValue);
    // Without a flags option the text is empty and converts to 0.
    const USHORT flags = USHORT(std::strtoul(optionValue(c.options, "flags").c_str(), nullptr, 0));
    const VARTYPE target = typeOf(c.targetType);
    std::string answer;
    if (!optionValue(c.options, "inplace").empty()) {
        // Source and destination are the same VARIANT here. After a failure the answer shows what
        // the source holds then, marked "src-now=".
        const HRESULT hr = VariantChangeType(&source, &source, flags, target);
        answer = printed("%08X", unsigned(hr)) + " | " + (FAILED(hr) ? "src-now=" : "") +
                 describe(source, store);
    } else {
        VARIANT dest;
        VariantInit(&dest);
        // A recognisable starting value, so that a failed conversion can be shown to have left the
        // destination alone.
        dest.vt = VT_I4;
        dest.lVal = 77;
        VARIANT before = dest;
        const HRESULT hr = VariantChangeType(&dest, &source, flags, target);
        // All bytes are compared, reserved words included. A failure that did alter the
        // destination is described in full and so does not match "dest-unchanged".
        const bool unchanged = std::memcmp(&dest, &before, sizeof dest) == 0;
        answer = printed("%08X", unsigned(hr)) + " | " +
                 (FAILED(hr) && unchanged ? "dest-unchanged" : describe(dest, store));
        VariantClear(&dest);
    }
    VariantClear(&source);
    return answer;
}

class ReferenceConversionTest : public StringLeakCheck, public ::testing::WithParamInterface<Case>
{};

TEST_P(ReferenceConversionTest, AnswersAsTheReferenceOrDiffersOnPurpose)
{
    const Case& c = GetParam();
    const std::string answer = answerOf(c);
    const auto difference = differences.find(c.id);
    if (difference == differences.end()) {
        EXPECT_EQ(answer, c.expected)
            << c.sourceType << " " << c.sourceValue << " -> " << c.targetType << " " << c.options;
        return;
    }
    EXPECT_EQ(answer, difference->second.answer) << difference->second.reason;
    // The second half of the check keeps the table current: an entry whose case has come to agree
    // with the reference fails.
    EXPECT_NE(answer, c.expected) << "agrees with the reference now; drop it from the list";
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char c : info.param.id)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    // Test names may hold only letters, digits and underscores, so different ids can become equal:
    // "sr8.lcid-de-1,5" and "sr8.lcid-de-1.5" both turn into sr8_lcid_de_1_5. The index keeps them
    // unique.
    return name + "_" + std::to_string(info.index);
}

// The tables are read while tests are being registered, before any of them runs.
INSTANTIATE_TEST_SUITE_P(Table, ReferenceConversionTest, ::testing::ValuesIn(loadCases()),
                         caseName);

TEST(ReferenceConversionData, EveryCaseHasAnAnswerAndEveryDifferenceACase)
{
    const std::vector<Case> cases = loadCases();
    ASSERT_FALSE(cases.empty());
    std::map<std::string, int> ids;
    for (const Case& c : cases) {
        EXPECT_FALSE(c.expected.empty()) << c.id;
        // The counter becomes 1 at the first sight of an id and 2 at a repeat. Ids must be unique
        // because answers and differences are looked up by them.
        EXPECT_EQ(++ids[c.id], 1) << "duplicate " << c.id;
    }
    // An entry left behind by a renamed or removed case would otherwise go unnoticed.
    for (const auto& [id, difference] : differences)
        EXPECT_EQ(ids.count(id), 1u) << id << ": " << difference.reason;
}

TEST(ReferenceConversionData, CopyMatchesTheSharedReference)
{
    const std::string shared = PLATFORM_TEST_SHARED_REFERENCE_DIR;
    // A missing or empty cases.txt counts as no shared copy, and the test is skipped. Once it is
    // there, both files must match byte for byte.
    if (fileText(shared + "/cases.txt").empty())
        GTEST_SKIP() << "no shared reference beside the repository";
    for (const char* name : {"/cases.txt", "/expected.txt"})
        EXPECT_EQ(fileText(PLATFORM_TEST_REFERENCE_DIR + std::string(name)),
                  fileText(shared + name))
            << name;
}

} // namespace
