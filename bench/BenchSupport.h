#pragma once

#include "archive/AppState.h"
#include "window/RecordingWindow.h"

#include <string>

namespace tarvelo::bench {

// Copies the draws file into a fresh temporary directory, makes that the current directory (the
// reports are written there, never beside the original) and loads it; exits on failure.
void LoadCopy(const std::string& drawsFile, AppState& state, RecordingWindow& window);

} // namespace tarvelo::bench
