#pragma once

#include "textio/TextFile.h"
#include "tickets/Game.h"
#include "tickets/Odds.h"
#include "tickets/PlayerView.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsOdds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

struct AppState;
struct DrawArchive;
struct SavedPopularity;
class Window;

// What the tickets commands work on: files chosen in a menu or named on a command line.
struct TicketsOptions {
    std::string GameFile;
    std::string TicketsFile;
    std::string SecondDrawsFile; // the second pool's history; empty when the game has none
    std::uint64_t Seed = 1;      // of every simulation the commands run
    // Tickets typed in the desktop program's editor: taken instead of a file when set, and named
    // TypedTicketsName in a refusal.
    std::optional<std::string> TypedTickets;
    std::string TypedTicketsName;
    // How far a long computation of chances got, 0..100, now and then; returning false stops
    // the command with a CommandError before anything is written.
    std::function<bool(int percent)> Progress;
    // What the reports add about where the tickets came from: beside typed tickets, the file
    // they were opened from or saved to; beside a file, what wrote it ("результат колеса").
    std::string TicketsOrigin;
    // Given the result as a player reads it, once the report is written; empty: it is not made.
    std::function<void(const PlayerView&)> Shown = {};
    // The draws file loaded with the draws as their second field (the desktop program's pair of
    // the loaded file): taken for SecondDrawsFile, when that is empty, if it is the game's second
    // pool (or its bonus numbers); else the file is asked for as before.
    std::string PairedSecondDrawsFile = {};
    // The day whose table of a profile of several epochs is taken (yyyy-mm-dd); empty: the newest.
    // Initialised, so that the options written as a list of their fields need not name it.
    std::string ProfileDate = {};
    // The advertised jackpot, in the profile's currency; 0: not given, the first tier as the
    // profile has it.
    double Jackpot = 0;
    // A saved popularity model (tarvelo-cli popularity --save) whose factors the reports add for
    // the shared tiers; empty: none. Its "= {}" keeps brace lists of the fields before it whole.
    std::string PopularityModel = {};
    // Where PopularityModel names a history store instead: the store's game (empty: its only
    // one), and the model fitted from it above this layer, which reads no store. Applied in place
    // of a saved file once set.
    std::string PopularityGame = {};
    std::shared_ptr<const SavedPopularity> FittedPopularity = {};
};

// The popularity section the options ask for: of the model fitted from a history, of the saved
// model file, or none.
std::vector<std::string> PopularityLinesOf(const GameProfile& game, const TicketSet& tickets,
                                           const TicketsOptions& options);

// The popularity section the options ask for: of the model fitted from a history, of the saved
// model file, or none.
std::vector<std::string> PopularityLinesOf(const GameProfile& game, const TicketSet& tickets,
                                           const TicketsOptions& options);

// "Билеты: файл koleso.txt (результат колеса)." or "Билеты: из редактора билетов.": the line of
// the tickets commands' reports that says which tickets they took.
std::string TicketsSourceLine(const TicketsOptions& options);

// Money in hundredths of the profile's currency: every sum of prizes won and prices paid is
// exact (MaxAmount x 100,000 bets x 500 draws is far inside 128 bits).
__extension__ typedef __int128 MoneyUnits;

// "1234.50", "-0.25": the amount in hundredths, every digit exact.
std::string FormatMoneyUnits(MoneyUnits units);

// How a set of tickets did over a history.
struct TicketsCheck {
    int Draws = 0;
    std::vector<std::vector<int>> Wins; // [written ticket][tier]: winning bets over the draws
    // Per written ticket, a shared prize at its expected share rounded to a hundredth.
    std::vector<MoneyUnits> Won;
    std::vector<MoneyUnits> Spent; // per written ticket
    std::vector<double> WonByDraw; // the whole set's winnings in each draw, oldest first
    MoneyUnits TotalWon = 0;
    MoneyUnits TotalSpent = 0;

    // What chance gives for the same tickets over as many draws.
    double Expected = 0; // exact
    // The 2.5 % and 97.5 % points of the total, and the chance of a total at least the observed
    // one: from the exact law of the total where it can be convolved (Exact), else from
    // simulated histories.
    double BandLow = 0;
    double BandHigh = 0;
    double P = 1;
    bool Exact = false;
    int Histories = 0; // of a simulation
    // A simulation's own error: the standard error of P, and where each end of the band lies
    // with 95 % confidence by the order statistics of the histories.
    double PError = 0;
    std::pair<double, double> LowRange, HighRange;
    SetOdds PerDraw; // the method of the one-draw law behind the band
};

inline constexpr int ChanceHistories = 10000;

// Scores every bet against every draw of `main` (and of `second`, matched by draw number,
// where the game has a second pool). Throws CommandError for a history that is not the game's.
TicketsCheck CheckTickets(const GameProfile& game, const TicketSet& tickets,
                          const DrawArchive& main, const DrawArchive* second,
                          std::uint64_t seed = 1,
                          const std::function<bool(int percent)>& progress = {});

// "Билеты" / "Проверить билеты…": the tickets against the loaded history; writes bilety.txt and
// leaves the money over the draws in AppState::LastTickets for its chart.
// The tickets file and the second pool's history, when the options name none, are asked for
// through the window's open dialog; the game must be chosen beforehand.
void CheckTicketsCommand(AppState& state, Window& window, const TicketsOptions& options);

// The files the tickets commands read, with their roles: no output may be one of them.
std::vector<NamedInput> TicketsInputs(const TicketsOptions& options);

// "Билеты" / "Шансы билетов…": the exact chances of the set in one draw; writes shansy.txt into
// the current directory. Needs no history; asks for the tickets file as the check does.
void TicketsOddsCommand(AppState& state, Window& window, const TicketsOptions& options);

// The same in three steps, so that the long middle one can run away from the window: the
// preparation reads the game and the tickets and says why it refuses, the computation works on
// the job alone, and only a computation that ran to its end is presented.
struct TicketsOddsJob {
    TicketsOptions Options; // the tickets file chosen, when none was named
    GameProfile Game;
    TicketSet Tickets;
    std::string Popularity;          // the lines a popularity model adds, read before the long work
    std::optional<TicketsOdds> Odds; // once computed
};
// The window's thread; nothing when no tickets file was chosen.
std::optional<TicketsOddsJob> PrepareTicketsOdds(Window& window, const TicketsOptions& options);
// Any thread; throws CommandError once `progress` returns false (OddsCancelledMessage).
void ComputeTicketsOddsJob(TicketsOddsJob& job, const std::function<bool(int percent)>& progress);
// The window's thread: writes shansy.txt, fills Memo1 and the table.
void PresentTicketsOdds(Window& window, const TicketsOddsJob& job);

// "Проверить билеты…" in the same three steps. The job holds its own copy of the draws, so that
// the window may load another file while the worker scores them; such a change is refused when
// the check is presented, and nothing is written then.
struct TicketsCheckJob {
    TicketsOptions Options; // with the files chosen in dialogs
    GameProfile Game;
    TicketSet Tickets;
    std::string Popularity;
    std::shared_ptr<const DrawArchive> Draws;
    std::shared_ptr<const DrawArchive> Second; // null for a game of one field
    std::string SecondFrom; // "файла second.txt", "истории история.tarvelo"
    std::optional<TicketsCheck> Check; // once computed
};
// The window's thread; nothing when no draws are loaded (the message says so) or a dialog was
// cancelled.
std::optional<TicketsCheckJob> PrepareTicketsCheck(const AppState& state, Window& window,
                                                   const TicketsOptions& options);
// Any thread; throws CommandError once `progress` returns false.
void ComputeTicketsCheckJob(TicketsCheckJob& job, const std::function<bool(int percent)>& progress);
// The window's thread: writes bilety.txt, fills Memo1 and the table, keeps the money for its
// chart. Throws CommandError (TicketsCheckDrawsChangedMessage) when other draws are loaded now.
void PresentTicketsCheck(AppState& state, Window& window, const TicketsCheckJob& job);

// The game as the reports name it: "«Гослото», 5 из 36 + 1 из 4, цена ставки 80.00 руб.".
std::string GameLine(const GameProfile& game);

} // namespace tarvelo
