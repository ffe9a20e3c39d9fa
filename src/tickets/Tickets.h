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

// The numbers each bet has in common with `drawn`, its main numbers or its second-pool ones, into
// out[0..bets.size()): the inner loop of every scoring of bets.
void CountMatches(const NumberBits& drawn, const Bet* bets, size_t count, bool second,
                  std::uint8_t* out);

struct TicketSet {
    std::vector<WrittenTicket> Written;
    std::vector<Bet> Bets;
};

// The largest number of bets a tickets file may stand for, system bets expanded.
inline constexpr size_t MaxBets = 100000;

// The one way the player writes numbers, in a tickets line as in the wheel's pool: numbers and
// ranges "1-6", split by blanks, commas or semicolons. A run is one word: a number (First ==
// Last) or a range from its lower end to its upper.
struct NumberRun {
    int First = 0;
    int Last = 0;
    std::string_view Text; // the word as written, within the text read
};
struct NumberRunsReading {
    std::vector<NumberRun> Runs; // in the order written
    std::string Refusal;         // why a word is neither; empty when every word was read
};
// Numbers have at most `maxDigits` digits (the tickets' fields stop at 127; the wheel's pool is
// refused by its plan, which names the number, so it reads any number an int holds).
NumberRunsReading ReadNumberRuns(std::string_view text, int maxDigits = 3);

// What one line of a tickets text is, checked on its own as an editor shows it.
struct TicketLineCheck {
    enum class Verdict { Blank, Ticket, Refused };
    Verdict Kind = Verdict::Blank; // Blank: nothing to play (empty, blanks or a comment)
    std::string Reason;            // Refused: why, as the refusal of the whole file says it
    std::vector<int> Main;         // Ticket: its numbers, sorted
    std::vector<int> Second;
    std::uint64_t Bets = 0; // Ticket: the bets it stands for
};

// Every line of `text` checked, line 1 first: the same lines and reasons as ParseTickets refuses,
// but every line is checked, not only up to the first refused one. The limit of MaxBets counts
// the tickets of the lines above; a refused line adds nothing to it.
std::vector<TicketLineCheck> CheckTicketLines(std::string_view text, const GameProfile& game);

// What the checked lines add up to.
struct TicketLinesTally {
    int Tickets = 0;        // lines that are tickets
    std::uint64_t Bets = 0; // the bets they stand for
    int Refused = 0;        // lines that are no ticket of the game
};
TicketLinesTally TallyTicketLines(const std::vector<TicketLineCheck>& lines);

// One ticket a line: numbers and ranges ("1-6") separated by blanks or commas, the second pool's
// after "|" or "+"; "#" starts a comment. Refuses a line that is no ticket of the game with a
// CommandError naming the file as `shownName` and the line.
TicketSet ParseTickets(std::string_view text, const GameProfile& game,
                       const std::string& shownName);
TicketSet LoadTickets(const std::string& path, const GameProfile& game);

// The game as these tickets play it: a keno game of several picks with the tickets' own pick
// (GameForPicks), any other game as it is.
GameProfile GameForTickets(const GameProfile& game, const TicketSet& tickets);

// A tickets file as text to edit: UTF-8 as it is, else taken for Windows-1251 (only comments can
// hold letters); a leading byte order mark dropped. Throws CommandError as LoadTickets does.
std::string ReadTicketsText(const std::string& path);
// Writes edited tickets back: UTF-8, CR LF line ends, the file replaced whole.
void WriteTicketsText(const std::string& path, std::string_view utf8);

// The numbers of a ticket as the reports write them: "03 11 25 | 02".
std::string TicketText(const WrittenTicket& ticket);

} // namespace tarvelo
