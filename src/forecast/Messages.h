#pragma once

// The texts this layer shows to the user.

namespace tarvelo {

// comb.txt cannot name the next draw nor append the last one when the file has no draw lines.
inline constexpr const char* NoLastDrawMessage =
    "В файле нет ни одного тиража: комбинационный прогноз не составлен.";

} // namespace tarvelo
