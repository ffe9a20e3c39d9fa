#pragma once

#include "wheel/Search.h"
#include "wheel/Wheel.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

// How the wheel was made.
enum class WheelMethod { None, Full, Grouped, Search };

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
    double Seconds = 0;
    bool Cancelled = false;

    bool Found() const { return !Tickets.empty(); }
};

// Builds the smallest wheel it can in the time: all combinations for a full wheel; otherwise the
// grouping where it applies and search below it, stopping at the lower bound or the best known
// size. Whatever was made is proven exhaustively; a wheel that fails the proof is dropped.
WheelBuild BuildWheel(const WheelPlan& plan, SearchSettings settings,
                      SearchControl* control = nullptr);

// The report (kolesa.txt) as UTF-8 lines. `oddsLines`: the chances of every prize tier and the
// expected return of the tickets beside random tickets, when a game profile gives them.
std::vector<std::string> WheelReportLines(const WheelBuild& build,
                                          const std::vector<std::string>& oddsLines = {});

// Writes the report lines to kolesa.txt (Windows-1251, CR LF) in the current directory.
void WriteWheelReport(const std::vector<std::string>& lines);

// Writes the tickets one a line, numbers separated by blanks. Refuses (CommandError) tickets
// that were not proven.
void WriteTicketsFile(const WheelBuild& build, const std::string& path);

} // namespace tarvelo
