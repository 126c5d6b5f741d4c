#pragma once

// UTF-8 and UTF-16 conversions at the boundary with the system's 8-bit file names; not exported.

#include <string>

namespace platform::detail {

// Decodes UTF-8; every malformed sequence becomes U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);

// Encodes zero-terminated UTF-16 into `out`; false when the text holds an unpaired surrogate.
bool utf16ToUtf8(const char16_t* text, std::string& out);

} // namespace platform::detail
