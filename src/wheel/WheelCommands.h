#pragma once

#include "tickets/Game.h"
#include "wheel/Search.h"
#include "wheel/WheelReport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What both front ends do with a wheel, from the typed pool to the files: the batch command and
// the desktop dialog only gather the request and show the outcome.

namespace tarvelo {

struct AppState;

// Numbers and ranges ("1-12") separated by blanks, commas or semicolons, as a tickets line
// writes them (ReadNumberRuns); nullopt when the text is not such a list. Repeats are kept, for
// the plan to refuse by name.
std::optional<std::vector<int>> ParseNumberList(std::string_view text);

// The numbers as a list to type back: increasing, runs of three or more as ranges ("1-12 15 17").
std::string NumberListText(std::vector<int> numbers);

// Fits a request to the game of a profile: its field and draw, and the ticket size when the
// request has none (K = 0). Returns a refusal in the user's words, empty when the game suits.
std::string FitRequestToGame(WheelRequest& request, const GameProfile& game);

// A wheel as the desktop window asks for it: what the player typed and chose.
struct TypedWheel {
    std::string Pool;   // numbers and ranges
    std::string Keys;   // numbers on every ticket; blank: none
    std::string Second; // the game's second-pool numbers to go round the tickets; blank: all
    int K = 0;
    int T = 0;
    int M = 0;
    bool Full = false;
    // The loaded draws' K из N, taken when there is no game; 0: none loaded.
    int DrawsK = 0;
    int DrawsN = 0;
};
struct TypedWheelPlan {
    std::optional<WheelPlan> Plan;
    std::vector<int> Second; // the second-pool numbers read; empty: the whole second field
    std::string Refusal;     // why there is no plan, in the user's words
};
// Reads and plans it, fitted to `game` when there is one, as the batch command does.
TypedWheelPlan PlanTypedWheel(const TypedWheel& typed, const std::optional<GameProfile>& game);

// What the player learns of a planned wheel before it is built: how many tickets it takes as
// far as is known (a full wheel's exactly, else between the lower bound and the best known size
// of the record table or, beyond it, of a construction) and, with a game, what they cost a
// draw: "Полное колесо: 924 билета — 92 400,00 руб. за тираж."; digits grouped and a decimal
// comma, as the workspace writes.
std::string WheelSizeLine(const WheelPlan& plan, const std::optional<GameProfile>& game);

// A built wheel with everything its report says.
struct WheelResult {
    WheelBuild Build;
    std::optional<GameProfile> Game;
    WheelOdds Odds; // with a game only
    std::vector<std::string> Report;
};

// Checks the numbers a player gives for a game's second pool: within its field, none twice, at
// least as many as a ticket marks. Returns a refusal in the user's words, empty when they suit.
std::string CheckSecondPool(const std::vector<int>& secondPool, const GameProfile& game);

// Builds and proves the wheel (the long part: the search reads `control`), then, with a game,
// the exact chances of its tickets beside random bets, then the report's lines. In a game with
// a second pool the tickets' second-pool numbers go round `secondPool` (the whole second field
// when empty), as many a ticket as the game marks. Writes nothing, so that it can run away from
// the window.
WheelResult ComputeWheel(const WheelPlan& plan, const SearchSettings& settings,
                         const std::optional<GameProfile>& game, TaskControl* control = nullptr,
                         const std::vector<int>& secondPool = {});

// Refuses (CommandError) a tickets file that is kolesa.txt, or either file when it is the game
// profile `gameFile` (none when empty), by any name or link.
void CheckWheelFiles(const std::string& ticketsPath, const std::string& gameFile);

// Writes the tickets file (a tickets file of the game, second-pool numbers included) and
// kolesa.txt into the current directory, together: both are staged before either replaces its
// old file. Throws CommandError when there is no proven wheel, when CheckWheelFiles refuses or a
// file cannot be written; the old files then stay as they were.
void WriteWheelFiles(const WheelResult& result, const std::string& ticketsPath,
                     const std::string& gameFile = {});

// The pools the loaded draws offer: the numbers of the last combination forecast, and the
// forecast for the next draw that the last back-test left; empty when there is none.
std::vector<int> CombinationPool(const AppState& state);
std::vector<int> BacktestPool(const AppState& state);

} // namespace tarvelo
