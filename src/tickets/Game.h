#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

// What a tier pays besides money: a refund or a free ticket is worth the price of a bet.
// An Unknown amount is a tier whose prize the profile's sources do not give (a pari-mutuel
// jackpot): it counts as 0 in every sum of money and ranks with the tier listed above it.
enum class PrizeKind { Money, Refund, FreeTicket, Unknown };

// One way to win a tier: main matches, and matches of the second pool or of the bonus numbers.
struct TierPattern {
    int Main = 0;
    int Extra = -1; // -1: any
};

// One prize of a game. A ticket wins at most one tier per draw: the first of the profile's list
// whose counts it meets exactly.
struct PrizeTier {
    int Main = 0;
    int Second = -1; // matches in the second pool or of the bonus numbers; -1: any
    // Every way to win it, the first being (Main, Second); a merged category has several.
    std::vector<TierPattern> Patterns;
    PrizeKind Kind = PrizeKind::Money;
    std::string Source; // where its figure was found (format 2)
    // A share of sales (the tier's share of the prize fund times the fund's share of sales),
    // shared by the tier's winners; 0: an amount. Amount is then the pool of one draw.
    double ShareOfSales = 0;
    bool Multiplied = false; // the game's multiplier, drawn for every play, applies to it
    // With the game's paid multiplier: multiplied by its value, or this fixed amount (in
    // hundredths; 0: none) whatever value is drawn.
    bool PaidMultiplied = false;
    std::int64_t PaidPrizeUnits = 0;
    // The part of Amount that an advertised jackpot above its cap rolled down to this tier.
    double RolledDown = 0;
    bool Shared = false;
    double Amount = 0; // per winning ticket, or split among the draw's winners when Shared
    std::int64_t AmountUnits = 0; // the same in hundredths, exact
    int Line = 0;                 // the profile's line of its [[tier]]
    // A keno game of several picks: the numbers marked on the tickets this tier pays; 0 in any
    // other game.
    int Pick = 0;

    // "5", "5+1", "2+0 или 2+1": what the reports call it.
    std::string Caption() const;
    bool Matches(int mainMatches, int extraMatches) const;
};

// Where a profile's figures come from and how far they hold (format 2).
struct ProfileProvenance {
    bool Stated = false;   // format 1 says nothing of it
    bool Verified = false; // every figure checked at the operator
    std::string Checked;   // the date the figures were checked, YYYY-MM-DD
    std::string Source;    // an address or a document
    std::string Missing;   // what keeps an approximate profile from being verified
    std::string ValidFrom; // the date from which the table holds; empty: not stated
    std::string ValidUntil;
    // The draw whose announced amounts the profile carries (games whose operator sets the
    // categories' shares per draw); 0: not one draw's.
    std::int64_t AmountsOfDraw = 0;
};

// The jackpot's bounds (format 2, [jackpot]): the first tier's pool is never below the minimum
// nor above the cap, and what an advertised jackpot holds above the cap rolls down to the named
// tiers, each its share.
struct JackpotRules {
    std::int64_t MinimumUnits = 0; // in hundredths; 0: none
    std::int64_t CapUnits = 0;     // 0: none
    std::vector<size_t> RolldownTiers;
    std::vector<double> RolldownShares;
    // Set by AdvertiseJackpot: the amount advertised (0: none was), the first tier's pool it made
    // and what rolled down.
    std::int64_t AdvertisedUnits = 0;
    std::int64_t PoolUnits = 0;
    std::int64_t ExcessUnits = 0;
};

// A multiplier a player may buy with a bet ([paid_multiplier]): its price, its values and their
// weights, and for a value the largest advertised jackpot at which it is offered.
struct PaidMultiplier {
    std::string Name = "платный множитель";
    std::int64_t PriceUnits = 0;
    std::vector<double> Values;
    std::vector<double> Weights;
    std::vector<std::int64_t> JackpotAtMostUnits; // per value; 0: always offered
};

// The largest amount of money a profile may give (a price or a prize), in whole units of its
// currency: every sum of a check then stays exact in 128 bits, in hundredths.
inline constexpr std::int64_t MaxAmount = 1'000'000'000'000;

// What a game draws and pays: read from a small TOML file.
struct GameProfile {
    std::string Name;
    double Price = 0;
    std::int64_t PriceUnits = 0;   // in hundredths, exact
    std::string Currency = "руб."; // how the reports write amounts
    int K = 0;                     // main numbers drawn
    int N = 0;                     // highest main number
    int Pick = 0;                  // main numbers marked on one ticket (K unless the profile says)
    // A keno game that lets the player mark any of several counts, each with its own tiers
    // (PrizeTier::Pick), in increasing order; empty: one count, Pick. Pick is then the largest.
    std::vector<int> Picks;
    int K2 = 0; // second-pool numbers drawn and marked; 0: no second pool
    int N2 = 0;
    // Numbers drawn from the main pool after the main ones, matched apart from them; 0: none.
    // A game has either these or a second pool.
    int Bonus = 0;
    double TicketsSold = 0; // 0: unknown
    double PrizeFund = 0;   // the share of sales paid as prizes; 0: not stated
    // A multiplier drawn for every play: its values and their probabilities; empty: none.
    std::vector<double> MultiplierValues;
    std::vector<double> MultiplierChances;
    double MultiplierMean = 1;
    JackpotRules Jackpot;
    PaidMultiplier Paid;
    int Format = 1;
    ProfileProvenance Provenance;
    std::vector<PrizeTier> Tiers;

    bool HasSecond() const { return K2 > 0; }
    bool HasBonus() const { return Bonus > 0; }
    bool HasPaidMultiplier() const { return !Paid.Values.empty(); }
    bool HasPicks() const { return !Picks.empty(); }
    // A keno game of several picks as played with `pick` numbers marked: that pick's tiers alone.
    GameProfile ForPick(int pick) const;
    // The most matches a tier's second count can ask for: second pool or bonus numbers.
    int Extra() const { return HasSecond() ? K2 : Bonus; }
    // The index of the tier a ticket with these matches wins; Tiers.size() for none.
    int TierOf(int mainMatches, int secondMatches) const;
    // What the reports say of the table's status and dates; empty for a format-1 profile.
    std::string StatusLine() const;
};

// Reads a profile; a text that cannot be a game is refused with a CommandError naming the file
// as `shownName`, the line and the key. A file of several epochs ([[epoch]]) gives its newest.
GameProfile ParseGameProfile(std::string_view utf8, const std::string& shownName);
// Every epoch of a profile, oldest first, each a whole game valid from its date to the day before
// the next one's; a file without epochs is one.
std::vector<GameProfile> ParseGameEpochs(std::string_view utf8, const std::string& shownName);
std::vector<GameProfile> LoadGameEpochs(const std::string& path);
// The epoch whose table holds on `date` (yyyy-mm-dd; empty: the newest); a date that none covers
// is refused naming `shownName`.
const GameProfile& EpochOn(const std::vector<GameProfile>& epochs, const std::string& date,
                           const std::string& shownName);
GameProfile LoadGameProfile(const std::string& path, const std::string& date = {});

// The game as the tickets play it: a keno game of several picks as played with the tickets'
// pick (every ticket marks as many numbers as it holds), any other game as it is. Refuses tickets
// of different picks in one set, which no one table pays.
GameProfile GameForPicks(const GameProfile& game, const std::vector<size_t>& ticketSizes);

// Takes the first tier, a jackpot shared by its winners, at the advertised amount (in hundredths)
// within the profile's minimum and cap, the money above the cap rolled down as [jackpot] says.
// Refuses a game whose first prize is fixed.
void AdvertiseJackpot(GameProfile& game, std::int64_t units);

// Whether the paid multiplier offers its v-th value: every value unless it is offered only up to
// an advertised jackpot and a larger one was advertised.
bool PaidValueOffered(const GameProfile& game, size_t v);
// The mean of the paid multiplier over the values offered, in their weights.
double PaidMultiplierMean(const GameProfile& game);

} // namespace tarvelo
