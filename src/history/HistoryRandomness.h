#pragma once

// The randomness checks over every draw a history keeps of a game, each epoch on its own (a
// check never runs across a change of the rules): not the 200 draws of a draws file.

#include "significance/Check.h"

#include <memory>

namespace tarvelo {

struct AppState;
class Window;

// "Проверка" / "Случайность всей истории": the opened history's game (AppState::History), read
// here on the calling thread; shows a message and returns nothing when no history is open.
// Its report is sluchai_istorii.txt.
std::unique_ptr<CheckJob> PrepareHistoryRandomness(const AppState& state, Window& window,
                                                   const CheckSettings& settings);

} // namespace tarvelo
