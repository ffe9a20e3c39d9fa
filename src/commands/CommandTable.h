#pragma once

// Every command of the program in one table: the batch front end, its help and the reports it
// guards, the desktop program's buttons and its "Проверка" and "Билеты" menus, the GUI wiring
// test and the fuzz target all iterate it, so that a new command is one row here and one
// function in its layer.

#include "significance/Check.h"
#include "tickets/TicketsCommands.h"
#include "window/Command.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
    std::string_view Name;         // the batch front end's name
    std::string_view Caption = {}; // the caption, with its group or menu where two share it
    std::string_view Control = {}; // the desktop program's button or menu item, by object name
    // Every step on the calling thread; none for a command that only a window of the desktop
    // program (the wheel, import) or a command line of its own runs.
    CommandFunction Run = nullptr;
    // Checks only: the steps, so that the desktop program computes on a worker thread.
    CheckPreparer Prepare = nullptr;
    // A command with a command line of its own (`tarvelo-cli NAME ...`, no draws file in front):
    // its line in the batch help. Such a command is never named after a draws file.
    std::string_view CommandLine = {};
    // The reports it writes beside the draws file.
    std::span<const std::string_view> Reports = {};
    // It reads the tickets in use (CommandOptions::Tickets).
    bool ReadsTickets = false;

    bool IsCheck() const { return Prepare != nullptr; }
    bool HasOwnCommandLine() const { return !CommandLine.empty(); }
    // The text of the button or menu item: the caption's last part.
    std::string_view ItemText() const;
};

std::span<const CommandRow> Commands();
const CommandRow* FindCommand(std::string_view name);
// The rows whose caption lies in `menu` ("Билеты"), in the table's order.
std::vector<const CommandRow*> MenuCommands(std::string_view menu);
// Every report of the rows, in the table's order, each once.
std::vector<std::string_view> CommandReports();
const CommandRow* FindCommandByControl(std::string_view control);

// Runs a row through the general handler (RunCommand) and notes the change of state
// (NoteStateChange), whether or not the command ended well.
bool RunCommandRow(const CommandRow& row, AppState& state, Window& window,
                   const CommandOptions& options,
                   const std::function<void(const std::string&)>& showError);

} // namespace tarvelo
