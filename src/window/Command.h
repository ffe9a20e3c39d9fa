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

// The same handler for an action of a front end's own (its windows' buttons, the settings file)
// that needs neither the state nor the window.
bool RunCommand(const std::function<void()>& action,
                const std::function<void(const std::string&)>& showError);

} // namespace tarvelo
