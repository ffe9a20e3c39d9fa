#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

struct GameProfile;

// A set of the numbers 1..127, bit x for number x. (The wheel's NumberMask is a bit mask over the
// positions of a pool: another thing, and the two layers meet in one translation unit.)
struct NumberBits {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;

    void Add(int number) {
        if (number < 64)
            Low |= std::uint64_t{1} << number;
        else
            High |= std::uint64_t{1} << (number - 64);
    }
    bool Contains(int number) const {
        return number < 64 ? (Low >> number & 1) != 0 : (High >> (number - 64) & 1) != 0;
    }
    int Common(const NumberBits& other) const {
        return std::popcount(Low & other.Low) + std::popcount(High & other.High);
    }
};

// One line of a tickets file as written: with more numbers than a ticket marks, a system bet.
struct WrittenTicket {
    int Line = 0;
    std::vector<int> Main;
    std::vector<int> Second;
    size_t FirstBet = 0; // its first bet in TicketSet::Bets
    size_t BetCount = 0;
};

// One ticket as played: a system bet stands for all its combinations, each a bet.
struct Bet {
    NumberBits Main;
    NumberBits Second;
    size_t Written = 0; // the index of its line in TicketSet::Written
};

struct TicketSet {
    std::vector<WrittenTicket> Written;
    std::vector<Bet> Bets;
};

// The largest number of bets a tickets file may stand for, system bets expanded.
inline constexpr size_t MaxBets = 100000;

// One ticket a line: numbers separated by blanks or commas, the second pool's after "|" or "+";
// "#" starts a comment. Refuses a line that is no ticket of the game with a CommandError naming
// the file as `shownName` and the line.
TicketSet ParseTickets(std::string_view text, const GameProfile& game,
                       const std::string& shownName);
TicketSet LoadTickets(const std::string& path, const GameProfile& game);

// The numbers of a ticket as the reports write them: "03 11 25 | 02".
std::string TicketText(const WrittenTicket& ticket);

} // namespace tarvelo
