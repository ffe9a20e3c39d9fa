#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo {

// Converts a field of a draws file (and the start draw typed into Edit1) to a 32-bit integer:
// blanks before the digits and one leading "+" or "-" are allowed; empty text, blanks only, a
// blank after the digits, any other character or a value outside 32 bits is not a number.
// Decimal only.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Plain decimal, no leading zeros.
inline std::string Dec(std::int64_t value) {
    return std::to_string(value);
}

// A lottery number as a two-character token: "0" before a number below 10.
std::string TwoDigit(std::int32_t number);

} // namespace tarvelo
