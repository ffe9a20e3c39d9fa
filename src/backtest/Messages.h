#pragma once

// Every text of this layer that the user sees, in one place, so that its wording is found and
// reviewed here.

namespace tarvelo {

inline constexpr const char* EnterDrawNumberMessage = "Введите номер тиража!";
inline constexpr const char* MustOpenFileOrDrawMessage =
    "Вы должны сначала открыть файл или ввести правильный тираж!";

// Report line 1 of a global back-test when the file has fewer than three draws: no row can be a
// start row (row 1 has nothing before it, and the last row must leave a second draw to replay).
inline constexpr const char* NoStartDrawLine =
    "Нет ни одного начального тиража: для глобального анализа нужно не менее трёх тиражей.";

} // namespace tarvelo
