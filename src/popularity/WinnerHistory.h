#pragma once

// A history of draws with the number of winners of every prize tier: what a popularity model is
// fitted on. It is a plain struct so that any source can fill it: a result file with winner
// columns (ReadWinnerHistory) or the history store (src/history/HistoryWinners.h).

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

inline constexpr double NotGiven = std::numeric_limits<double>::quiet_NaN();

struct WinnerTier {
    std::string Name;
    int MainMin = 0; // main numbers matched: MainMin..MainMax
    int MainMax = 0;
    int Second = -1;        // -1: any second number; 1: it must match; 0: it must not
    double Probability = 0; // of one ticket, exactly
    bool Shared = true;     // pari-mutuel; false where the prize is fixed
};

struct WinnerDraw {
    std::string Id;
    std::string Date;
    long long DateKey = 0;       // yyyymmdd, for the order
    std::vector<int> Main;       // sorted
    int Second = 0;              // 0: the game has none
    std::vector<double> Winners; // per tier; NotGiven where the file leaves it out
    std::vector<double> Prizes;  // per winner, per tier
    double Sales = NotGiven;     // tickets sold, where the source has them
};

struct WinnerHistory {
    std::string Source;
    int K = 0, N = 0;              // K of 1..N
    int SecondN = 0;               // 1 of 1..SecondN; 0 without a second field
    std::vector<WinnerTier> Tiers; // best first
    std::vector<WinnerDraw> Draws; // oldest first
    int SalesTier = -1;            // the fixed tier won by many that stands in for the sales
    int Skipped = 0;               // rows that could not be read
};

// The exact chance of a ticket to win `tier`, by the hypergeometric law of the main field and a
// uniform second number.
double TierProbability(const WinnerTier& tier, int k, int n, int secondN);

// A tier is fixed when its prize stays the same from draw to draw (but for rare changes of the
// rules): Shared is set from the prizes, and the most probable fixed tier becomes SalesTier.
void ClassifyTiers(WinnerHistory& history);

// Reads a result file whose columns give the winners per tier (the French 5/49 + 1/10 layout with
// nombre_de_gagnant_au_rangR, or "M чисел угадали" beside ball columns "Шар 1..K"). Throws
// CommandError, with the reason, for a file without winner counts.
WinnerHistory ReadWinnerHistory(std::string_view bytes, std::string source);

} // namespace tarvelo
