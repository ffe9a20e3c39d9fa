#pragma once

// Every text of this layer that the user sees, in one place, so that its wording is found and
// reviewed here.

namespace tarvelo {

inline constexpr const char* NoBacktestMessage =
    "С момента открытия файла не выполнялся ни анализ от тиража, ни глобальный анализ: "
    "проверять нечего. Выполните один из них и повторите проверку.";
inline constexpr const char* NoStartToTestMessage =
    "Глобальный анализ не нашёл ни одного начального тиража: проверять нечего.";
inline constexpr const char* RunsOutOfRangeMessage =
    "Число случайных историй должно быть от 1 до 100000.";
inline constexpr const char* TooFewDrawsToReplayMessage =
    "Для честного прогона нужно не менее четырёх тиражей.";
inline constexpr const char* NoDrawsToTestMessage =
    "В файле нет ни одного тиража: проверять нечего.";
inline constexpr const char* NoChecksToSummariseMessage =
    "С момента открытия файла не закончилась ни одна проверка: сводить нечего.";

} // namespace tarvelo
