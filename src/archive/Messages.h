#pragma once

namespace tarvelo {

inline constexpr const char* MustOpenFileMessage = "Вы должны сначала открыть файл!";
inline constexpr const char* NotAllNumbersMessage = "Выпали не все числа диапазона!";
inline constexpr const char* TooManyDrawsMessage =
    "Слишком много тиражей! Должно быть не более 200-т тиражей в файле!";

} // namespace tarvelo
