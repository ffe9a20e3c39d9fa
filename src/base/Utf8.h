#pragma once

// Walking, checking and writing UTF-8 text: every place that looks inside the bytes of a text
// goes through these, so that they agree on what a character is.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvelo {

// A byte that continues a character rather than beginning one.
constexpr bool IsUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

struct Utf8Char {
    char32_t CodePoint = 0;
    size_t Length = 0; // in bytes; 0 when the bytes at the offset begin no valid character
};

// The character that begins at `offset` (< text.size()). Valid means the shortest form of a code
// point up to U+10FFFF that is not a surrogate; anything else has Length 0.
constexpr Utf8Char DecodeUtf8(std::string_view text, size_t offset) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        return {};
    }
    if (text.size() - offset < length)
        return {};
    for (size_t i = 1; i < length; ++i) {
        if (!IsUtf8Continuation(byte(i)))
            return {};
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, length};
}

// The characters of `text` as the user counts them: every byte that does not continue one, so
// that a stray byte counts as one character too.
constexpr size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    for (const char c : text)
        count += IsUtf8Continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return count;
}

// Whether all of `text` is valid UTF-8 (as DecodeUtf8 takes it).
bool ValidUtf8(std::string_view text);
// Every byte that starts no valid sequence becomes U+FFFD.
std::string RepairUtf8(std::string_view text);

// Appends code point `c` (up to U+10FFFF) in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// UTF-16 to UTF-8. A surrogate without its partner, or a last odd byte, becomes U+FFFD and the
// text goes on with the next whole unit: one bad unit never shifts the rest of the file by a
// byte.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

} // namespace tarvelo
