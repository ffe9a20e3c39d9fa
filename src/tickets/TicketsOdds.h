#pragma once

#include "tickets/Game.h"
#include "tickets/Odds.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvelo {

struct TicketSet;

// The chances of a set of bets in one draw beside as many random bets: what "Шансы билетов…"
// reports (shansy.txt) and what the wheel's report gives for its tickets.
struct TicketsOdds {
    SetOdds Odds;
    RandomOdds Random;
    std::size_t Bets = 0;
    double Spent = 0;         // the price of the set's bets in one draw
    double PerDraw = 0;       // the set's expected winnings in one draw
    double RandomPerDraw = 0; // the same for as many random bets
    // With the game's paid multiplier bought for every bet (0 without one): the winnings
    // expected in one draw and the price of the bets with it.
    double PaidPerDraw = 0;
    double PaidSpent = 0;
    std::string Game; // the game as the reports name it
    std::string Currency;
    // The report's lines below its title, without line ends.
    std::vector<std::string> Lines;
    // The table: the column titles, a row per tier, a last row "Любой выигрыш".
    std::vector<std::vector<std::string>> Table;
    std::vector<int> Widths;
};

TicketsOdds ComputeTicketsOdds(const GameProfile& game, const TicketSet& tickets,
                               std::uint64_t seed = 1,
                               const std::function<bool(int percent)>& progress = {});

// The same for tickets given by their main numbers (a ticket with more numbers than the game
// marks is a system bet), each with `second` as its second-pool numbers when the game has a
// second pool. Refuses tickets that are not the game's as a tickets file is refused, naming
// `shownName`.
TicketsOdds ComputeTicketsOdds(const GameProfile& game,
                               const std::vector<std::vector<int>>& tickets,
                               const std::vector<int>& second, const std::string& shownName,
                               std::uint64_t seed = 1);

// A tickets file's line: the main numbers, then " | " and the second pool's when there are any.
std::string TicketLine(const std::vector<int>& main, const std::vector<int>& second);

// A probability as a plain decimal with at least ten significant digits.
std::string FormatDecimal(double p, int digits = 10);

// A simulated probability to the digits its standard error supports, the error in brackets:
// "0.01235 (0.00023)"; "0 (< 0.0000030)" with the 95 % upper bound 3 / n when none of the `n`
// draws gave it.
std::string FormatEstimate(double p, double error, std::uint64_t count, std::uint64_t n);

} // namespace tarvelo
