#pragma once

#include <functional>
#include <string>

namespace tarvelo {

struct AppState;
class Window;

using Command = void (*)(AppState&, Window&);

// The one general handler of a front end: runs the command and hands the text of any error that
// ends it to `showError`. Returns false when an error ended the command.
bool RunCommand(Command command, AppState& state, Window& window,
                const std::function<void(const std::string&)>& showError);

} // namespace tarvelo
