/*
 * Writes code points as UTF-8 and checks, repairs or converts whole texts. ValidUtf8 and
 * RepairUtf8 walk the bytes through DecodeUtf8, whose Length of 0 marks a bad byte, while
 * Utf16ToUtf8 joins surrogate pairs and hands code points to AppendUtf8. Input that can't be
 * converted comes out as U+FFFD rather than stopping the work.
 */
#include "base/Utf8.h"

namespace tarvelo {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

} // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The shift binds tighter than the |, so the lead byte gets the top bits: U+0416 gives D0
        // 96.
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool ValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        // Runs of ASCII at once: most of a result file.
        while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
            ++i;
        if (i == text.size())
            break;
        const size_t length = DecodeUtf8(text, i).Length;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string RepairUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = DecodeUtf8(text, i).Length;
        if (length == 0) {
            out += Replacement;
            // One byte at a time, so a cut-off E2 82 at the end gives two U+FFFD.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t c = unit(i);
        // The bound on i + 3 keeps the second unit whole; a high surrogate at the very end falls
        // through to the replacement.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step of 2 passes
                // the low half, which would otherwise be taken for a lone surrogate.
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            out += Replacement;
        else
            AppendUtf8(out, c);
    }
    if (i < bytes.size())
        out += Replacement;
    return out;
}

} // namespace tarvelo
