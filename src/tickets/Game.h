#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

// One prize of a game. A ticket wins at most one tier per draw: the first of the profile's list
// whose counts it meets exactly.
struct PrizeTier {
    int Main = 0;
    int Second = -1; // matches in the second pool; -1: any
    bool Shared = false;
    double Amount = 0; // per winning ticket, or split among the draw's winners when Shared
    std::int64_t AmountUnits = 0; // the same in hundredths, exact
    int Line = 0;                 // the profile's line of its [[tier]]

    // "5", "5+1": what the reports call it.
    std::string Caption() const;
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
    int K2 = 0;                    // second-pool numbers drawn and marked; 0: no second pool
    int N2 = 0;
    double TicketsSold = 0; // 0: unknown
    std::vector<PrizeTier> Tiers;

    bool HasSecond() const { return K2 > 0; }
    // The index of the tier a ticket with these matches wins; Tiers.size() for none.
    int TierOf(int mainMatches, int secondMatches) const;
};

// Reads a profile; a text that cannot be a game is refused with a CommandError naming the file
// as `shownName`, the line and the key.
GameProfile ParseGameProfile(std::string_view utf8, const std::string& shownName);
GameProfile LoadGameProfile(const std::string& path);

} // namespace tarvelo
