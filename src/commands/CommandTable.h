#pragma once

// Every command of the program in one table: the batch front end, its help, the desktop
// program's buttons and menus, the GUI wiring test and the fuzz target all iterate it, so that a
// new command is one row here and one function in its layer.

#include "significance/Check.h"
#include "tickets/TicketsCommands.h"
#include "window/Command.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tarvelo {

struct AppState;
class Window;

// What a command may need besides the state and the window, filled by the front end: the batch
// front end from its command line, the desktop program from its settings. The start draw is not
// here: it is the window's Edit1, which every front end has.
struct CommandOptions {
    CheckSettings Checks;
    TicketsOptions Tickets;
};

using CommandFunction = void (*)(AppState& state, Window& window, const CommandOptions& options);

struct CommandRow {
    std::string_view Name;    // the batch front end's name
    std::string_view Caption; // the caption, with its group or menu where two controls share it
    std::string_view Control; // the object name of the desktop program's button or menu item
    CommandFunction Run;      // every step on the calling thread
    // Checks only: the steps, so that the desktop program computes on a worker thread.
    CheckPreparer Prepare = nullptr;

    bool IsCheck() const { return Prepare != nullptr; }
    // The text of the button or menu item: the caption's last part.
    std::string_view ItemText() const;
};

std::span<const CommandRow> Commands();
const CommandRow* FindCommand(std::string_view name);
const CommandRow* FindCommandByControl(std::string_view control);

// Runs a row through the general handler (RunCommand) and notes the change of state
// (NoteStateChange), whether or not the command ended well.
bool RunCommandRow(const CommandRow& row, AppState& state, Window& window,
                   const CommandOptions& options,
                   const std::function<void(const std::string&)>& showError);

} // namespace tarvelo
