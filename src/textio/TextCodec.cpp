#include "textio/TextCodec.h"

#include "textio/Messages.h"
#include "window/CommandError.h"

#include <cerrno>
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

} // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    Converter converter("CP1251", "UTF-8");
    return converter.Run(utf8, [&](size_t offset, size_t&) -> std::string {
        throw CommandError(NotInCp1251Message(offset + 1));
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
