#pragma once

// Tickets over every draw a history keeps of a game, not the 200 of a draws file: per ticket and
// tier the winning bets and the money, at the prizes the draws actually paid where the history has
// them, else at the profile's table; the second field from the history itself.

#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

struct TaskControl;

struct HistoryTicketsRequest {
    std::string History;
    std::string Game;        // the history's game; empty: its only game
    std::string ProfileFile; // the game profile (TOML)
    std::string TicketsFile;
    std::string From; // yyyy-mm-dd; empty: from the first draw
    std::string Until;
    std::string PopularityModel = {}; // a saved popularity model or a history; empty: none
    std::string PopularityGame = {};  // that history's game; empty: Game
    // Tickets typed in the desktop program's editor, taken instead of the file when set and
    // named TypedTicketsName in a refusal.
    std::optional<std::string> TypedTickets = {};
    std::string TypedTicketsName = {};
    // Asked to stop between draws, and told the draws scored of the game's draws; none: runs to
    // its end.
    TaskControl* Control = nullptr;
};

// The report's lines (UTF-8). Throws CommandError for a history, profile or tickets file that
// cannot be used, for a history without an epoch of the profile's matrix, and when the control
// asks it to stop (HistoryTicketsCancelledMessage).
std::vector<std::string> CheckTicketsOverHistory(const HistoryTicketsRequest& request);

} // namespace tarvelo
