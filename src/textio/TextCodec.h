#pragma once

#include <string>
#include <string_view>

namespace tarvelo {

// The system's texts are UTF-8 in memory and Windows-1251 in every file.
// Throws CommandError for a character that Windows-1251 cannot hold.
std::string Utf8ToCp1251(std::string_view utf8);
// Bytes that Windows-1251 leaves undefined become U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

} // namespace tarvelo
