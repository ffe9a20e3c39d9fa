#pragma once

#include "tickets/TicketsOdds.h"
#include "wheel/Search.h"
#include "wheel/Wheel.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

// How the wheel was made.
enum class WheelMethod { None, Full, Grouped, Search, Constructed };

// A wheel built for a plan, proven before anything may show or write it.
struct WheelBuild {
    WheelPlan Plan;
    std::vector<std::vector<int>> Tickets; // empty unless the proof holds
    WheelProof Proof;
    LowerBound Bound;
    std::optional<int> BestKnown;
    WheelMethod Method = WheelMethod::None;
    SearchSettings Settings;
    SearchResult Search;
    // The constructed wheel (designs and their unions) the search started from, or that is the
    // wheel when Method is Constructed; empty when no construction beat the grouping.
    std::string Construction;
    size_t ConstructedSize = 0;
    double Seconds = 0;
    bool Cancelled = false;

    bool Found() const { return !Tickets.empty(); }
};

// Builds the smallest wheel it can in the time: all combinations for a full wheel; otherwise the
// grouping or a construction where one applies and search below it, stopping at the lower bound
// or the best known size; no search when the time is 0. Whatever was made is proven
// exhaustively; a wheel that fails the proof is dropped.
WheelBuild BuildWheel(const WheelPlan& plan, SearchSettings settings,
                      TaskControl* control = nullptr);

// The chances of a wheel's tickets in the game of a profile, beside as many random bets.
struct WheelOdds {
    std::optional<TicketsOdds> Odds;
    // The second-pool numbers of each ticket, spread over SecondPool; empty: the game has none.
    std::vector<std::vector<int>> Second;
    std::vector<int> SecondPool;
    std::string Error; // why there are no chances, when there are none
};

// The report (kolesa.txt) as UTF-8 lines; `odds` when a game profile was chosen.
std::vector<std::string> WheelReportLines(const WheelBuild& build, const WheelOdds* odds = nullptr);

// Writes the report lines to kolesa.txt (Windows-1251, CR LF) in the current directory; refuses
// (CommandError) when kolesa.txt is the game profile `gameFile`.
void WriteWheelReport(const std::vector<std::string>& lines, const std::string& gameFile = {});

// The tickets file's bytes: one ticket a line, numbers separated by blanks, each followed by
// " | " and its numbers of a game's second pool when `second` holds them (one list a ticket).
// Refuses (CommandError) tickets that were not proven.
std::string TicketsFileBytes(const WheelBuild& build,
                             const std::vector<std::vector<int>>& second = {});

} // namespace tarvelo
