// The Windows-1251 table against iconv, which it stands in for.
#include "textio/TextCodec.h"
#include "base/CommandError.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace tarvelo::test {
namespace {

// iconv itself on a short input; false when it refuses it.
bool IconvConvert(const char* to, const char* from, const std::string& input, std::string& out) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[64];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.assign(buffer, static_cast<size_t>(outPtr - buffer));
    return rc != static_cast<size_t>(-1);
}

// Every byte both ways: what iconv makes of it, the table makes of it.
TEST(CodecTableTest, EveryByteConvertsAsIconvConvertsIt) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::string cp1251(1, static_cast<char>(byte));
        std::string utf8;
        if (!IconvConvert("UTF-8", "CP1251", cp1251, utf8)) {
            EXPECT_EQ(Cp1251ToUtf8(cp1251), "\xEF\xBF\xBD");
            continue;
        }
        EXPECT_EQ(Cp1251ToUtf8(cp1251), utf8);
        EXPECT_EQ(Utf8ToCp1251(utf8), cp1251);
        EXPECT_EQ(Utf8ToCp1251("a" + utf8 + "я"), "a" + cp1251 + "\xFF");
    }
}

// Every character of the first plane, surrogates included, between two letters: where iconv
// converts it the table gives the same bytes, and where iconv refuses it so does the table, at
// the character's own position.
TEST(CodecTableTest, EveryCharacterIsConvertedOrRefusedAsIconvDoesIt) {
    const auto encode = [](char32_t c) {
        std::string utf8;
        if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | c >> 6);
        } else {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        }
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
        return utf8;
    };
    int converted = 0;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        const std::string text = "ж" + encode(c) + "z";
        std::string expected;
        const bool iconvConverts = IconvConvert("CP1251", "UTF-8", text, expected);
        try {
            const std::string got = Utf8ToCp1251(text);
            ASSERT_TRUE(iconvConverts) << "U+" << std::hex << static_cast<unsigned>(c);
            ASSERT_EQ(got, expected) << "U+" << std::hex << static_cast<unsigned>(c);
            ++converted;
        } catch (const CommandError& error) {
            ASSERT_FALSE(iconvConverts) << "U+" << std::hex << static_cast<unsigned>(c);
            ASSERT_NE(std::string(error.what()).find("в позиции 2,"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(converted, 127); // every byte above 0x7F but 0x98
}

// Texts that are not UTF-8 at all are refused at the first byte that is not.
TEST(CodecTableTest, TextsThatAreNotUtf8AreRefusedWhereTheyStopBeingIt) {
    const std::pair<std::string, std::string> refused[] = {
        {"абв Ω", "в позиции 5,"},           // Greek: not in Windows-1251
        {"x\xC3", "в позиции 2,"},           // a sequence cut short
        {"\xE2\x82", "в позиции 1,"},        // the same, three bytes long
        {"ab\xC0\xAF", "в позиции 3,"},      // an overlong '/'
        {"\xED\xA0\x80", "в позиции 1,"},    // a surrogate
        {"\xF0\x9F\x98\x80", "в позиции 1,"} // beyond the first plane
    };
    for (const auto& [text, where] : refused) {
        SCOPED_TRACE(text);
        try {
            Utf8ToCp1251(text);
            ADD_FAILURE() << "converted";
        } catch (const CommandError& error) {
            EXPECT_NE(std::string(error.what()).find(where), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(Cp1251ToUtf8("a\x98\xC0"), "a\xEF\xBF\xBD\xD0\x90");
}

} // namespace
} // namespace tarvelo::test
