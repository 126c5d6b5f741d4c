// The platform layer's UTF conversions: any bytes decode as UTF-8, and what decodes encodes
// again; any units that encode as UTF-8 decode back to themselves.

#include "FuzzSupport.h"

#include "platform/Utf.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string decoded = platform::detail::utf8ToUtf16(bytes);
    std::string encoded;
    // Decoding never leaves an unpaired surrogate, so up to its first NUL it encodes again.
    fuzzsupport::require(platform::detail::utf16ToUtf8(decoded.c_str(), encoded),
                         "decoded text encodes");

    std::u16string units;
    for (std::size_t at = 0; at + 1 < size; at += 2)
        units.push_back(char16_t(data[at] | data[at + 1] << 8));
    std::string asUtf8;
    if (platform::detail::utf16ToUtf8(units.c_str(), asUtf8)) {
        const std::u16string untilNul = units.substr(0, units.find(u'\0'));
        fuzzsupport::require(platform::detail::utf8ToUtf16(asUtf8) == untilNul,
                             "encoded text decodes to itself");
    }
    return 0;
}
