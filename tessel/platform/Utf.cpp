/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Decoding is lenient and replaces
 * malformed input, while encoding is strict and stops at the first unpaired surrogate.
 */
#include "Utf.h"

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes one code point at `i` and advances past it; malformed input yields U+FFFD.
char32_t decodeOne(const std::string& text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int continuations = 0;
    char32_t codePoint = 0;
    // The smallest value that needs this sequence length; anything lower is an overlong form and
    // is rejected below.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        continuations = 1;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuations = 2;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuations = 3;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return replacementCharacter;
    }
    for (int n = 0; n < continuations; ++n) {
        // The offending byte is not consumed, so it is decoded afresh: C3 41 gives U+FFFD and then
        // 'A'.
        if (i >= text.size() || !isContinuation(static_cast<unsigned char>(text[i])))
            return replacementCharacter;
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate)
        return replacementCharacter;
    return codePoint;
}

void appendUtf8(char32_t codePoint, std::string& out)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

namespace platform::detail {

std::u16string utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    // Each code point takes no more UTF-16 units than UTF-8 bytes, so this is enough room.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t codePoint = decodeOne(text, i);
        if (codePoint < 0x10000) {
            out += char16_t(codePoint);
        } else {
            // U+1F600 less 0x10000 is 0xF600, which splits into 0x3D and 0x200 and gives the pair
            // D83D DE00.
            out += char16_t(0xD800 + ((codePoint - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// On failure `out` keeps the text encoded so far, so callers must test the result before using it.
bool utf16ToUtf8(const char16_t* text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; text[i] != 0; ++i) {
        char32_t codePoint = text[i];
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
            return false;
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            // Reading one unit ahead stays within the text: at worst it is the terminating zero,
            // which fails the low surrogate test.
            const char32_t low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        appendUtf8(codePoint, out);
    }
    return true;
}

} // namespace platform::detail
