#pragma once

// The winners per tier that a history keeps, as the popularity model reads them: the same
// WinnerHistory a result file with winner columns gives, so that both give one model.

#include "popularity/SavedModel.h"
#include "popularity/WinnerHistory.h"

#include <string>

namespace tarvelo {

struct GameProfile;

// Every draw of `game`'s epochs of the profile's matrix (an empty `game`: the history's only
// game), oldest first, with the winners and the prize of each rank the history keeps. The source's
// ranks are the profile's tiers in order, as for tickets over the history; a tier is the set of
// matches with which a ticket wins it. Refuses a profile whose tickets the model cannot describe
// (bonus numbers, a second field of more than one number, more numbers marked than drawn) and a
// history without winners per tier.
WinnerHistory ReadHistoryWinners(const std::string& history, const std::string& game,
                                 const GameProfile& profile);

// The model `tarvelo-cli popularity HISTORY --game PROFILE` fits and saves, fitted from the same
// draws with the same held-out share, for the tickets reports to apply without a file.
SavedPopularity FitHistoryPopularity(const std::string& history, const std::string& game,
                                     const GameProfile& profile, double holdout = 0.3);

} // namespace tarvelo
