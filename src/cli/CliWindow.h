#pragma once

#include "window/RecordingWindow.h"

#include <iostream>
#include <string>

namespace tarvelo {

// The exit statuses of tarvelo-cli, documented in its help and the README.
inline constexpr int ExitOk = 0;
inline constexpr int ExitMessage = 1; // a command stopped at a message box
inline constexpr int ExitError = 2;   // an error ended a command
inline constexpr int ExitUsage = 64;

// A recording window whose message boxes go to standard error, one line each.
class StderrMessageWindow : public RecordingWindow {
  public:
    void ShowMessage(const std::string& text) override {
        RecordingWindow::ShowMessage(text);
        std::cerr << text << '\n';
    }
};

} // namespace tarvelo
