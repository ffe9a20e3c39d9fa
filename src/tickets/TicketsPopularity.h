#pragma once

// A saved popularity model applied to a set of bets: how many other players each bet would share
// a pari-mutuel prize with, and what that does to its expected winnings. The chances do not
// change; only the shared tiers' money does.

#include "popularity/WinnerHistory.h"

#include <string>
#include <vector>

namespace tarvelo {

struct GameProfile;
struct SavedPopularity;
struct TicketSet;

// A profile's tier as the popularity model names it: the matches that win it (the first tier a
// ticket meets, so "6" after "6+1" is won by 6 and no second number) and its exact chance, summed
// as a result file's tier is where the matches form a box, so that both give it to the last bit.
WinnerTier PopularityTierOf(const GameProfile& profile, int index);

// The lines the tickets reports add for `--popularity MODEL`: the model and its period, whether
// it is borrowed from another game's data, the assumptions, and per bet its factor in every
// modelled tier with an interval and its expected winnings in the shared tiers with the model and
// without it. Refuses a model whose features do not describe the profile's tickets.
std::vector<std::string> PopularityLines(const GameProfile& game, const TicketSet& tickets,
                                         const std::string& modelFile);
// The same for a model in hand: `fromHistory`, fitted just now from the history store
// `shownName`, which the lines say with the held-out scores of its tiers; else read from the
// saved file `shownName`.
std::vector<std::string> PopularityLines(const GameProfile& game, const TicketSet& tickets,
                                         const SavedPopularity& model, const std::string& shownName,
                                         bool fromHistory);

} // namespace tarvelo
