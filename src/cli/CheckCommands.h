#pragma once

#include "significance/Check.h"

namespace tarvelo {

struct AppState;
class Window;

// The checks as batch commands: they run on the calling thread with the settings given on the
// command line.
void SetCliCheckSettings(const CheckSettings& settings);

void SignificanceCommand(AppState& state, Window& window);
void WalkForwardCommand(AppState& state, Window& window);
void RandomnessCommand(AppState& state, Window& window);

} // namespace tarvelo
