#include "textio/TextCodec.h"

#include "textio/Messages.h"
#include "window/CommandError.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <system_error>

namespace tarvelo {

namespace {

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::system_error(errno, std::generic_category(), "iconv_open");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; `onInvalid` is called with the offset of a sequence that cannot
    // be converted and returns the replacement text (already in the target encoding).
    template <typename OnInvalid> std::string Run(std::string_view input, OnInvalid onInvalid) {
        std::string out;
        out.reserve(input.size() * 2);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (rc != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: an invalid or incomplete sequence at `in`.
            size_t skip = 1;
            out += onInvalid(static_cast<size_t>(in - input.data()), skip);
            in += skip;
            inLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

  private:
    iconv_t cd_;
};

// Names the character at `offset` and where it stands, counted in characters as the user sees
// them, not in bytes.
std::string UnencodableMessage(std::string_view utf8, size_t offset) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    size_t position = 1;
    for (size_t i = 0; i < offset; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            ++position;
    const unsigned char lead = byte(offset);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    unsigned codePoint = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = length > 1 && offset + length <= utf8.size();
    for (size_t i = 1; valid && i < length; ++i) {
        valid = (byte(offset + i) & 0xC0) == 0x80;
        codePoint = (codePoint << 6) | (byte(offset + i) & 0x3F);
    }
    char code[16];
    if (valid)
        std::snprintf(code, sizeof code, "U+%04X", codePoint);
    else
        std::snprintf(code, sizeof code, "0x%02X", lead);
    // A byte that is not UTF-8 has no character to show, only its code.
    const std::string shown =
        valid ? "\"" + std::string(utf8.substr(offset, length)) + "\" (" + code + ")"
              : std::string("с кодом ") + code;
    return NotInCp1251Message(shown, position);
}

} // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    Converter converter("CP1251", "UTF-8");
    return converter.Run(utf8, [&](size_t offset, size_t&) -> std::string {
        throw CommandError(UnencodableMessage(utf8, offset));
    });
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    return ToUtf8(bytes, "CP1251");
}

std::string ToUtf8(std::string_view bytes, const char* encoding) {
    Converter converter("UTF-8", encoding);
    return converter.Run(bytes, [](size_t, size_t&) { return std::string("\xEF\xBF\xBD"); });
}

} // namespace tarvelo
