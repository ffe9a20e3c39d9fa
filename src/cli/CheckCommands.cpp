#include "cli/CheckCommands.h"

namespace tarvelo {

namespace {

// A command is a plain function, so the options of the one invocation reach it from here.
CheckSettings& Settings() {
    static CheckSettings settings;
    return settings;
}

} // namespace

void SetCliCheckSettings(const CheckSettings& settings) {
    Settings() = settings;
}

void SignificanceCommand(AppState& state, Window& window) {
    RunCheck(PrepareSignificance, state, window, Settings());
}

void WalkForwardCommand(AppState& state, Window& window) {
    RunCheck(PrepareWalkForward, state, window, Settings());
}

void RandomnessCommand(AppState& state, Window& window) {
    RunCheck(PrepareRandomness, state, window, Settings());
}

} // namespace tarvelo
