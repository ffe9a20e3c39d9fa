#pragma once

// Every text of this layer that the user sees, in one place, so that its wording is found and
// reviewed here.

namespace tarvelo {

// comb.txt cannot name the next draw nor append the last one when the file has no draw lines.
inline constexpr const char* NoLastDrawMessage =
    "В файле нет ни одного тиража: комбинационный прогноз не составлен.";

} // namespace tarvelo
