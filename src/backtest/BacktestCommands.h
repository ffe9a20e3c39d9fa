#pragma once

#include "backtest/Messages.h"
#include "stats/Ranking.h"

#include <string>

namespace tarvelo {

struct AppState;
class Window;

// The back-test from the draw typed into Edit1 (first < S <= last) to the last loaded draw, for
// every forecast size 1..N: result.txt with the best size, Memo1, the size table in StringGrid1
// and NextDrawForecast (the ranking over all draws, counted by the best size). Text in Edit1
// that is not a number ends the command with a CommandError; a refused start draw shows a
// message and changes nothing.
void BacktestFromDraw(AppState& state, Window& window, RuleId rule, bool blankMemo);

// «Анализ по минимуму»
void Button4Click(AppState& state, Window& window);
// «Анализ по максимуму»
void Button8Click(AppState& state, Window& window);
// «Анализ по давности» (group Анализ)
void Button9Click(AppState& state, Window& window);

} // namespace tarvelo
