#pragma once

// The tickets commands' results as the desktop program's workspace shows them to a player: a
// few sentences and an aligned table, in words, digits grouped and decimal commas ("1 к
// 292 201 338", "3 совпадения — 8 раз"). The reports (bilety.txt, shansy.txt) keep their own
// layout; these texts are written nowhere.

#include <string>
#include <vector>

namespace tarvelo {

struct DrawArchive;
struct GameProfile;
struct PrizeTier;
struct TicketSet;
struct TicketsCheck;
struct TicketsOdds;

struct PlayerView {
    std::string Title;
    std::vector<std::string> Lines; // above the table
    // The column titles, then the rows; numbers are right-aligned (NumericColumns).
    std::vector<std::vector<std::string>> Table;
    std::vector<bool> NumericColumns;
    std::vector<std::string> Notes; // below the table
};

// A tier as a player names it: "3 совпадения", "5 + 1 совпадение", "4 или 3 + 1 совпадение";
// in a game of bonus numbers "5 совпадений + бонусное".
std::string PlayerTierName(const PrizeTier& tier, bool bonus = false);

// The odds of the set in one draw (what "Шансы билетов…" computed), beside as many random bets.
PlayerView PlayerOddsView(const GameProfile& game, const TicketsOdds& odds,
                          const std::string& sourceLine);

// How the tickets did over the loaded draws (what "Проверить билеты…" computed). The table
// holds at most `maxRows` tickets, the whole set being in bilety.txt.
PlayerView PlayerCheckView(const GameProfile& game, const TicketSet& tickets,
                           const TicketsCheck& check, const DrawArchive& draws,
                           const std::string& sourceLine, size_t maxRows = 1000);

} // namespace tarvelo
