#include "textio/TextCodec.h"

#include "base/CommandError.h"
#include "base/Utf8.h"
#include "textio/Messages.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace tarvelo {

namespace {

// The characters of bytes 0x80..0xFF; 0 for 0x98, which Windows-1251 leaves undefined. The
// table, not iconv, converts Windows-1251 both ways: iconv would need its loadable modules at run
// time, and the batch front end is linked statically so that it starts as fast as a process can.
constexpr std::array<char16_t, 128> HighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
};

// The byte of a character above U+007F, or 0 when the table has none.
unsigned char ByteOf(char32_t c) {
    if (c >= 0x0410 && c <= 0x044F) // А..я in alphabetical order
        return static_cast<unsigned char>(c - 0x0410 + 0xC0);
    for (size_t i = 0; i < 0x40; ++i)
        if (HighHalf[i] != 0 && HighHalf[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// The table's conversion, or the offset of the first sequence that is not UTF-8 or has no byte
// in Windows-1251.
std::optional<size_t> TableUtf8ToCp1251(std::string_view utf8, std::string& out) {
    out.reserve(utf8.size());
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* p = begin;
    const auto* end = begin + utf8.size();
    while (p < end) {
        if (*p < 0x80) { // a run of ASCII at once
            const auto* run = p;
            while (p < end && *p < 0x80)
                ++p;
            out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
            continue;
        }
        const auto offset = static_cast<size_t>(p - begin);
        const Utf8Char c = DecodeUtf8(utf8, offset);
        // Every character the table knows is below U+10000; one that is not valid has none.
        const unsigned char byte = c.Length == 0 ? 0 : ByteOf(c.CodePoint);
        if (byte == 0)
            return offset;
        p += c.Length;
        out += static_cast<char>(byte);
    }
    return std::nullopt;
}

std::string TableCp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) { // a run of ASCII at once
            size_t end = i + 1;
            while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80)
                ++end;
            out.append(bytes.substr(i, end - i));
            i = end - 1;
            continue;
        }
        const char16_t c = HighHalf[b - 0x80];
        if (c == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD
            continue;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Names the character at `offset` and where it stands, counted in characters as the user sees
// them, not in bytes.
std::string UnencodableMessage(std::string_view utf8, size_t offset) {
    const size_t position = Utf8Length(utf8.substr(0, offset)) + 1;
    const Utf8Char c = DecodeUtf8(utf8, offset);
    const bool valid = c.Length > 1;
    char code[16];
    if (valid)
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.CodePoint));
    else
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(utf8[offset]));
    // A byte that is not UTF-8 has no character to show, only its code.
    const std::string shown =
        valid ? "\"" + std::string(utf8.substr(offset, c.Length)) + "\" (" + code + ")"
              : std::string("с кодом ") + code;
    return NotInCp1251Message(shown, position);
}

} // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    if (const auto offset = TableUtf8ToCp1251(utf8, out))
        throw CommandError(UnencodableMessage(utf8, *offset));
    return out;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    return TableCp1251ToUtf8(bytes);
}

} // namespace tarvelo
