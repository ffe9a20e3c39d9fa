#pragma once

// How popular the drawn combination was with the players, measured by how many won each shared
// tier against how many would have won had every ticket been picked at random; fitted per tier
// on the earlier draws and judged on the later ones.

#include "popularity/Glm.h"
#include "popularity/WinnerHistory.h"

#include <span>
#include <string>
#include <vector>

namespace tarvelo {

// The features of a combination: counts of 1-31 and 1-12, pairs of consecutive numbers, decades
// used, multiples of 7, numbers repeated from the previous draw, pairs in one column of the slip
// (a slip of rows of ten: 1-10, 11-20, ...), then one weight per number and
// one per second number (both ridge-penalised). `second` AverageSecond spreads the second
// number's weights evenly (a ticket in a tier won without it).
inline constexpr int SharedFeatures = 8; // the intercept and the seven above
inline constexpr int AverageSecond = -1;
std::vector<std::string> FeatureNames(const WinnerHistory& history, const WinnerTier& tier);
// Their number, which every combination's features are built with: naming them costs an
// allocation a name.
Eigen::Index FeatureCount(const WinnerHistory& history);
Eigen::VectorXd CombinationFeatures(const WinnerHistory& history, const WinnerTier& tier,
                                    std::span<const int> main, int second,
                                    std::span<const int> previous);

struct HeldOutScore {
    double Value = 0, Low = 0, High = 0; // a 95 % interval over the held-out draws (bootstrap)
};

struct TierModel {
    int Tier = 0;
    double Lambda = 0; // the ridge weight, chosen on the last quarter of the fit's draws
    GlmFit Poisson, Nb, Birthday, SecondOnly; // SecondOnly: a game with a second number
    std::vector<int> Train, Test;             // indices of the draws used
    // Held out: the share of the null model's Poisson deviance (popularity 1) that each model
    // removes, and the share of the birthday-only model's that the full NB model removes.
    HeldOutScore PoissonVsNull, NbVsNull, BirthdayVsNull, NbVsBirthday, SecondVsNull, NbVsSecond;
    double TestDevianceNull = 0;
};

struct PopularityModel {
    WinnerHistory History;
    std::vector<double> Sales; // per draw; NotGiven where neither the file nor the tier tells
    bool SalesEstimated = false;
    std::vector<int> Epoch; // per draw, from 0: a change of the fixed tier's prize starts one
    int FirstTest = 0;      // draws from here on are held out
    std::vector<TierModel> Tiers;
};

// Fits every shared tier with at least one expected winner a draw on the draws before the last
// `holdout` share, and scores it on those.
PopularityModel FitPopularity(WinnerHistory history, double holdout);

// The predicted winners of a draw in a modelled tier (model.Tiers[t]).
double PredictedWinners(const PopularityModel& model, int t, int draw);

struct TicketPopularity {
    std::vector<int> Main;
    int Second = 0;
    std::vector<double> Factor, Low, High;    // per modelled tier, against the average ticket
    double ReturnWithout = 0, ReturnWith = 0; // shared tiers only, per ticket
};

// What a tier paid in the data's last epoch, per draw on average: the money shared among its
// winners and their number (Known false where the data give no prizes).
struct TierMoney {
    double Pool = 0, Winners = 0;
    bool Known = false;
};
TierMoney LastEpochMoney(const PopularityModel& model, int tier);

// A ticket's factor in each modelled tier: the model's popularity of the ticket as though it were
// drawn after the file's last draw, over its mean on random tickets.
std::vector<TicketPopularity>
RateTickets(const PopularityModel& model,
            const std::vector<std::pair<std::vector<int>, int>>& tickets);

// Candidate tickets: one a line, K numbers, then the second number after "+" where the game has
// one.
std::vector<std::pair<std::vector<int>, int>> ParseCandidates(const WinnerHistory& history,
                                                              std::string_view text);
std::vector<std::pair<std::vector<int>, int>> RandomCandidates(const WinnerHistory& history,
                                                               int count, std::uint64_t seed);

std::string PopularityReport(const PopularityModel& model,
                             const std::vector<TicketPopularity>& tickets, double price);
std::string PopularityGrid(const PopularityModel& model);

} // namespace tarvelo
