#pragma once

// A fitted popularity model as it is kept and applied: the game it was fitted for, its features,
// each modelled tier's coefficients with their covariance, the fit's period and its held-out
// figures. Saved as TOML (docs/popularity-model.md); applied to tickets of any game with the
// same features by PopularityRater.

#include "popularity/Popularity.h"

#include <Eigen/Dense>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

struct SavedTier {
    WinnerTier Prize; // its name, the matches that win it, its chance
    double Alpha = 0, Lambda = 0;
    Eigen::VectorXd Beta;
    Eigen::MatrixXd Covariance;
    HeldOutScore NbVsNull, BirthdayVsNull, NbVsBirthday;
    int FitDraws = 0, TestDraws = 0;
    // What the tier paid in the fit's last epoch, per draw on average: the money shared and the
    // winners; NotGiven where the data had no prizes.
    double Pool = NotGiven, Winners = NotGiven;
};

struct SavedPopularity {
    std::string Game;   // the profile's name it was fitted for; empty: none was named
    std::string Source; // the data it came from
    int K = 0, N = 0, SecondN = 0;
    std::vector<std::string> Features;
    double Holdout = 0;
    std::string FitFrom, FitUntil, TestFrom, TestUntil; // dates of the first and last draws
    int FitDraws = 0, TestDraws = 0;
    std::string SalesTier;     // the tier the sales were estimated from; empty: sales given
    std::vector<int> LastDraw; // the main numbers of the data's last draw, sorted
    std::vector<SavedTier> Tiers;
};

SavedPopularity SavePopularity(const PopularityModel& model, const std::string& game);

// The model as TOML: a few lines of comment, then the keys docs/popularity-model.md lists.
std::string PopularityModelText(const SavedPopularity& model);
// Reads what PopularityModelText writes. Refuses, naming `shownName`, a text that is not such a
// model or whose features are not this program's.
SavedPopularity ParsePopularityModel(std::string_view text, const std::string& shownName);
SavedPopularity LoadPopularityModel(const std::string& path);

struct TicketFactor {
    double Factor = 1, Low = 1, High = 1; // the ticket's popularity against the average ticket
};

// The factors of tickets in every tier of a model, as though drawn after its last draw, against
// the mean of many random tickets (computed once here).
class PopularityRater {
  public:
    explicit PopularityRater(const SavedPopularity& model);
    // `second`: the ticket's second number, 0 in a game without one.
    std::vector<TicketFactor> Rate(std::span<const int> main, int second) const;

  private:
    struct Reference {
        double MeanExp = 0;
        Eigen::VectorXd MeanX;
    };
    const SavedPopularity& model_;
    WinnerHistory game_; // the matrix alone, as the features read it
    std::vector<Reference> references_;
};

} // namespace tarvelo
