/*
 * Turns the stored draws of one game into winner counts and prizes per tier, and fits a popularity
 * model to them. ReadHistoryWinners describes the profile's tiers, gathers the draws through a
 * visitor and classifies the tiers once all draws are in; FitHistoryPopularity fits that result
 * and shapes it for saving under the profile's name.
 */
#include "history/HistoryWinners.h"

#include "base/CommandError.h"
#include "history/History.h"
#include "history/Messages.h"
#include "popularity/Popularity.h"
#include "tickets/Game.h"
#include "tickets/TicketsPopularity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tarvelo {

WinnerHistory ReadHistoryWinners(const std::string& history, const std::string& game,
                                 const GameProfile& profile) {
    // Only games without bonus numbers, with at most one second number and bets of exactly K
    // numbers pass; the visitor relies on this when it stores a single Second.
    if (profile.HasBonus() || profile.K2 > 1 || profile.Pick != profile.K)
        throw CommandError(PopularityProfileMessage(profile.Name));
    WinnerHistory winners;
    std::string name = game;
    // The name found here serves the Source text only; the read below still gets the game as it
    // was asked for.
    if (name.empty())
        if (const std::vector<std::string> games = HistoryGames(history); games.size() == 1)
            name = games.front();
    winners.Source = history + " (история тиражей, игра «" + name + "»)";
    winners.K = profile.K;
    winners.N = profile.N;
    winners.SecondN = profile.HasSecond() ? profile.N2 : 0;
    for (int t = 0; t < int(profile.Tiers.size()); ++t)
        winners.Tiers.push_back(PopularityTierOf(profile, t));
    bool anyWinners = false;
    long long ordinal = 0;
    const auto visit = [&](const StoredDraw& stored) {
        // Counted before a draw can be skipped, so ordinals keep their place: if the third draw is
        // skipped, the next is still 4.
        ++ordinal;
        WinnerDraw draw;
        // The store numbers a draw by its key; one without an id of its source is numbered as an
        // export numbers it.
        draw.Id = stored.Id.empty() ? std::to_string(ordinal) : stored.Id;
        draw.Date = stored.Date.substr(0, 10);
        // "2025-04-07" becomes 20250407; a shorter date leaves DateKey at its default.
        if (draw.Date.size() == 10)
            draw.DateKey = std::atoll(
                (draw.Date.substr(0, 4) + draw.Date.substr(5, 2) + draw.Date.substr(8, 2)).c_str());
        draw.Main = stored.Main;
        std::sort(draw.Main.begin(), draw.Main.end());
        if (profile.HasSecond()) {
            if (stored.Second.size() != 1) {
                ++winners.Skipped;
                return;
            }
            draw.Second = stored.Second.front();
        }
        for (int t = 0; t < int(profile.Tiers.size()); ++t) {
            // Stored ranks start at 1, so tier 0 is looked up as rank 1. A value is pushed even
            // when unknown, which keeps Winners and Prizes aligned with Tiers.
            const auto result = stored.Results.find(t + 1);
            const bool known = result != stored.Results.end();
            draw.Winners.push_back(known && result->second.Winners ? double(*result->second.Winners)
                                                                   : NotGiven);
            draw.Prizes.push_back(known && result->second.Prize
                                      ? std::strtod(result->second.Prize->c_str(), nullptr)
                                      : NotGiven);
            // A stored count of zero is a known figure and is enough here; only NotGiven, a NaN,
            // is not.
            anyWinners = anyWinners || !std::isnan(draw.Winners.back());
        }
        winners.Draws.push_back(std::move(draw));
    };
    ForEachHistoryDraw(history, game, {profile.K, profile.N, profile.K2, profile.N2, {}, {}}, "",
                       "", visit);
    if (!anyWinners)
        throw CommandError(NoWinnersInHistoryMessage(history));
    ClassifyTiers(winners);
    return winners;
}

SavedPopularity FitHistoryPopularity(const std::string& history, const std::string& game,
                                     const GameProfile& profile, double holdout) {
    return SavePopularity(FitPopularity(ReadHistoryWinners(history, game, profile), holdout),
                          profile.Name);
}

} // namespace tarvelo
