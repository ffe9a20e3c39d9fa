#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarvelo {

class Window;

// One number of a number list: two characters ("0" before a number below 10) and a blank.
std::string NumberToken(std::int32_t number);

// The text form of a list of numbers in every report: tokens, a CR LF after every tenth, nothing
// after the last unless it was a tenth.
std::string NumberList(std::span<const std::int32_t> numbers);

// The frame of every report. BlankMemo empties Memo1's lines 0..200 (those that exist);
// WriteReport replaces the named file in the current directory by the whole text (Windows-1251),
// whole or not at all, and shows in Memo1 what it wrote.
void BlankMemo(Window& window);
void WriteReport(Window& window, std::string_view name, const std::string& utf8Text);

} // namespace tarvelo
