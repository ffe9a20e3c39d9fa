#pragma once

// The lines that the check of tickets (bilety.txt) and their chances (shansy.txt, the wheel's
// report) both write about a game and a set of bets.

#include "tickets/Game.h"
#include "tickets/Odds.h"
#include "tickets/TicketsCommands.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvelo {

struct TicketSet;

namespace ticketlines {

// An amount with the game's currency.
std::string Money(const GameProfile& game, double amount);
std::string Money(const GameProfile& game, MoneyUnits units);

// Percent of a long computation, from the odds' count of cases; keeps a reference to `percent`.
std::function<bool(std::uint64_t, std::uint64_t)>
CasesProgress(const std::function<bool(int)>& percent);

// How many tickets and bets the set holds.
std::string SetLine(const TicketSet& tickets);
// How the chances were computed: exactly by which enumeration, or simulated.
std::string MethodLine(const GameProfile& game, const SetOdds& odds);

bool HasShared(const GameProfile& game);
// How the shared prizes were valued; empty when the game has none.
std::string SharedLine(const GameProfile& game);
// How a multiplier drawn for every play was taken, in the history check's one-draw law `law` or
// (without one) in the odds; empty for a game without one.
std::string MultiplierLine(const GameProfile& game, const SetOdds* law);
// "x2, x3, x10": the values of a multiplier.
std::string MultiplierValues(const std::vector<double>& values);
// How an advertised jackpot was taken; empty when none was.
std::string JackpotLine(const GameProfile& game);
// Said wherever a tier's amount is unknown, so that the return is read as a lower bound.
std::string UnknownLine(const GameProfile& game);
// How the shares of the prize fund became amounts; empty when the profile has none.
std::string ShareLine(const GameProfile& game);

} // namespace ticketlines
} // namespace tarvelo
