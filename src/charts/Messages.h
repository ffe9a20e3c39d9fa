#pragma once

// Every text of this layer that the user sees, in one place, so that its wording is found and
// reviewed here. The titles, legends and notes of the charts stay with the chart they describe.

namespace tarvelo {

// What a chart shows in place of a plot when the state does not give it.
inline constexpr const char* NoFileText =
    "Откройте файл тиражей («Файл» → «Открыть»): графики строятся по загруженным тиражам.";
inline constexpr const char* NoDrawsText = "В загруженном файле нет ни одного тиража.";
inline constexpr const char* NoBacktestText =
    "Сначала выполните анализ с начального тиража или глобальный анализ.";
inline constexpr const char* NoGlobalText = "Сначала выполните глобальный анализ.";
inline constexpr const char* NoSearchText =
    "Сначала проверьте значимость анализа (меню «Проверка»).";
inline constexpr const char* NoReplayText =
    "Сначала выполните честную проверку прогноза (меню «Проверка»).";
inline constexpr const char* NoHistoryCountsText =
    "Сначала откройте историю тиражей и проверьте случайность всей истории (меню «Проверка»).";
inline constexpr const char* NoTicketsText =
    "Сначала проверьте билеты по тиражам (меню «Билеты» → «Проверить билеты…»).";

} // namespace tarvelo
