#include "popularity/Popularity.h"
#include "support/TestSupport.h"

#include "base/CommandError.h"
#include "popularity/Glm.h"
#include "popularity/SavedModel.h"
#include "popularity/WinnerHistory.h"
#include "textio/TextCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <sstream>
#include <string>

namespace tarvelo {
namespace {

// Two groups of draws, each with one offset: the Poisson MLE of a group's rate is its winners
// over its exposure, in closed form, and the NB2 MLE of its mean is its sample mean whatever the
// dispersion.
TEST(PopularityGlmTest, GroupRatesMatchTheClosedForm) {
    const std::vector<double> y = {3, 7, 2, 9, 4, 30, 12, 18, 25, 15};
    const int n = int(y.size());
    Eigen::MatrixXd x(n, 2);
    Eigen::VectorXd yy(n), offset(n);
    double sum0 = 0, sum1 = 0, exposure0 = 0, exposure1 = 0;
    for (int i = 0; i < n; ++i) {
        const bool second = i >= 5;
        x(i, 0) = 1, x(i, 1) = second;
        yy[i] = y[size_t(i)];
        offset[i] = std::log(second ? 200.0 : 50.0 + 10 * i); // unequal within the first group
        (second ? sum1 : sum0) += y[size_t(i)];
        (second ? exposure1 : exposure0) += std::exp(offset[i]);
    }
    const GlmFit poisson = FitCountGlm(x, yy, offset, Eigen::VectorXd::Zero(2), 0);
    ASSERT_TRUE(poisson.Converged);
    EXPECT_NEAR(poisson.Beta[0], std::log(sum0 / exposure0), 1e-9);
    EXPECT_NEAR(poisson.Beta[1], std::log(sum1 / exposure1) - std::log(sum0 / exposure0), 1e-9);
    // Fisher information of a group's log rate is its sum of means: the sum of its winners.
    EXPECT_NEAR(poisson.Covariance(1, 1), 1 / sum0 + 1 / sum1, 1e-9);

    for (int i = 0; i < 5; ++i)
        offset[i] = std::log(50.0);
    for (double alpha : {0.05, 0.5, 2.0}) {
        const GlmFit nb = FitCountGlm(x, yy, offset, Eigen::VectorXd::Zero(2), alpha);
        EXPECT_NEAR(std::exp(nb.Beta[0]) * 50, sum0 / 5, 1e-7) << alpha;
        EXPECT_NEAR(std::exp(nb.Beta[0] + nb.Beta[1]) * 200, sum1 / 5, 1e-7) << alpha;
    }
}

// The NB2 log-likelihood written out from the gamma function, maximised by brute force over a
// fine grid of alpha at the sample mean (the mean's MLE for one group of equal offsets).
TEST(PopularityGlmTest, ProfileDispersionMatchesAGridSearch) {
    std::mt19937_64 generator(5);
    std::gamma_distribution<double> gamma(2.5, 40 / 2.5); // alpha = 0.4, mean 40
    std::vector<double> y;
    for (int i = 0; i < 300; ++i)
        y.push_back(double(std::poisson_distribution<int>(gamma(generator))(generator)));
    const int n = int(y.size());
    double mean = 0;
    for (double v : y)
        mean += v / n;
    auto logLikelihood = [&](double alpha) {
        double sum = 0;
        for (double k : y) {
            const double r = 1 / alpha, p = r / (r + mean);
            sum += std::lgamma(k + r) - std::lgamma(r) - std::lgamma(k + 1) + r * std::log(p) +
                   k * std::log(1 - p);
        }
        return sum;
    };
    double bestAlpha = 0, best = -1e300;
    for (double alpha = 0.05; alpha < 2; alpha += 1e-4)
        if (const double value = logLikelihood(alpha); value > best)
            best = value, bestAlpha = alpha;
    const GlmFit fit =
        FitNegativeBinomial(Eigen::MatrixXd::Ones(n, 1), Eigen::Map<Eigen::VectorXd>(y.data(), n),
                            Eigen::VectorXd::Zero(n), Eigen::VectorXd::Zero(1));
    EXPECT_NEAR(fit.Alpha, bestAlpha, 2e-4);
    EXPECT_NEAR(std::exp(fit.Beta[0]), mean, 1e-6);
    EXPECT_NEAR(fit.LogLikelihood, best, 1e-6);
}

std::string FrenchHeader() {
    std::string header = "annee_numero_de_tirage;date_de_tirage;boule_1;boule_2;boule_3;boule_4;"
                         "boule_5;numero_chance";
    for (int r = 1; r <= 9; ++r)
        header += ";nombre_de_gagnant_au_rang" + std::to_string(r) + ";rapport_du_rang" +
                  std::to_string(r);
    return header + "\n";
}

TEST(PopularityHistoryTest, ReadsTheFrenchRanksAndTheirExactChances) {
    std::string text = FrenchHeader();
    text += "2;02/01/2020;1;2;3;4;5;7;0;0;0;0;1;10,5;2;3;4;5;6;7;8;9;10;11;100;2,20\n";
    text += "1;01/01/2020;49;8;9;10;11;1;0;0;0;0;1;10,5;2;3;4;5;6;7;8;9;10;11;120;2,20\n";
    const WinnerHistory history = ReadWinnerHistory(text, "fr.csv");
    ASSERT_EQ(history.Draws.size(), 2u);
    EXPECT_EQ(history.Draws[0].Id, "1"); // newest first in the file, oldest first here
    EXPECT_EQ(history.Draws[0].Main, (std::vector<int>{8, 9, 10, 11, 49}));
    EXPECT_EQ(history.K, 5);
    EXPECT_EQ(history.N, 49);
    EXPECT_EQ(history.SecondN, 10);
    ASSERT_EQ(history.Tiers.size(), 9u);
    // C(49,5) = 1906884; C(44,5) = 1086008; C(44,4) = 135751; C(44,1) = 44.
    EXPECT_NEAR(history.Tiers[8].Probability, 0.1 * (1086008 + 5 * 135751) / 1906884.0, 1e-15);
    EXPECT_NEAR(history.Tiers[3].Probability, 0.9 * 5 * 44 / 1906884.0, 1e-15);
    EXPECT_NEAR(history.Tiers[0].Probability, 0.1 / 1906884, 1e-18);
    EXPECT_EQ(history.SalesTier, 8);
    EXPECT_FALSE(history.Tiers[8].Shared);
    EXPECT_DOUBLE_EQ(history.Draws[1].Prizes[2], 10.5);
}

TEST(PopularityHistoryTest, AFileWithoutWinnerCountsGetsNoModel) {
    EXPECT_THROW(ReadWinnerHistory("date;n1;n2;n3;n4;n5;n6\n2020-01-01;1;2;3;4;5;6\n", "ca.csv"),
                 CommandError);
}

TEST(PopularityHistoryTest, CandidateTicketsAreTicketsOfTheGame) {
    WinnerHistory game;
    game.K = 5, game.N = 49, game.SecondN = 10;
    const auto read = ParseCandidates(game, "# mine\n5 4 3 2 1 + 7\n\n10 20 30 40 49 | 10\n");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].first, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(read[0].second, 7);
    EXPECT_EQ(read[1].second, 10);
    for (const char* bad : {"1 2 3 4 5", "1 2 3 4 + 7", "1 2 3 4 50 + 7", "1 1 2 3 4 + 7",
                            "1 2 3 4 5 + 11", "1 2 3 4 5 + 7 8", "1 2 x 4 5 + 7"})
        EXPECT_THROW(ParseCandidates(game, std::string("1 2 3 4 5 + 1\n") + bad), CommandError)
            << bad;
}

// Draws simulated with a planted birthday effect of 1.25 a number below 32 in the 4-matched tier
// and none elsewhere: the fit finds it within its interval and beats the null held out.
WinnerHistory PlantedHistory() {
    WinnerHistory history;
    history.Source = "sim";
    history.K = 6, history.N = 49;
    for (int m : {4, 3}) {
        WinnerTier tier;
        tier.Name = std::to_string(m);
        tier.MainMin = tier.MainMax = m;
        tier.Probability = TierProbability(tier, 6, 49, 0);
        tier.Shared = m == 4;
        history.Tiers.push_back(tier);
    }
    history.SalesTier = 1;
    const auto combinations = RandomCandidates(history, 400, 3);
    std::mt19937_64 generator(11);
    for (size_t d = 0; d < combinations.size(); ++d) {
        WinnerDraw draw;
        draw.Id = std::to_string(d + 1);
        draw.Main = combinations[d].first;
        int birthdays = 0;
        for (int n : draw.Main)
            birthdays += n <= 31;
        const double sales = 200000;
        const double mean4 = sales * history.Tiers[0].Probability * std::pow(1.25, birthdays - 3.8);
        draw.Winners = {double(std::poisson_distribution<int>(mean4)(generator)),
                        double(std::poisson_distribution<int>(sales * history.Tiers[1].Probability)(
                            generator))};
        draw.Prizes = {1000, 10};
        history.Draws.push_back(draw);
    }
    return history;
}

TEST(PopularityFitTest, RecoversAPlantedBirthdayEffect) {
    const WinnerHistory history = PlantedHistory();
    const PopularityModel model = FitPopularity(history, 0.3);
    ASSERT_EQ(model.Tiers.size(), 1u);
    const TierModel& tier = model.Tiers[0];
    const double b = tier.Nb.Beta[1], se = std::sqrt(tier.Nb.Covariance(1, 1));
    EXPECT_LT(std::abs(b - std::log(1.25)), 3 * se);
    EXPECT_GT(tier.NbVsNull.Low, 0.5);
    // Nothing beyond the birthdays to find: the per-number weights only cost a little.
    EXPECT_LT(tier.NbVsBirthday.Value, 0.05);
    EXPECT_THROW(FitPopularity(history, 1.0), CommandError);
}

// A saved model reads back bit for bit, and rates tickets exactly as the report does.
TEST(PopularityModelTest, ASavedModelReadsBackAndRatesAsTheReport) {
    const PopularityModel model = FitPopularity(PlantedHistory(), 0.3);
    const SavedPopularity saved = SavePopularity(model, "Игра");
    const SavedPopularity read = ParsePopularityModel(PopularityModelText(saved), "m.toml");
    EXPECT_EQ(read.Game, "Игра");
    EXPECT_EQ(read.Source, "sim");
    EXPECT_EQ(read.LastDraw, model.History.Draws.back().Main);
    EXPECT_EQ(read.FitDraws, 280);
    EXPECT_EQ(read.TestUntil, saved.TestUntil);
    ASSERT_EQ(read.Tiers.size(), 1u);
    EXPECT_EQ(read.Tiers[0].Prize.Name, "4");
    EXPECT_EQ(read.Tiers[0].Prize.Probability, saved.Tiers[0].Prize.Probability);
    EXPECT_EQ(read.Tiers[0].Beta, saved.Tiers[0].Beta);
    EXPECT_EQ(read.Tiers[0].Covariance, saved.Tiers[0].Covariance);
    EXPECT_EQ(read.Tiers[0].NbVsNull.Low, model.Tiers[0].NbVsNull.Low);
    EXPECT_EQ(
        read.Tiers[0].Pool,
        1000 *
            std::accumulate(model.History.Draws.begin(), model.History.Draws.end(), 0.0,
                            [](double sum, const WinnerDraw& d) { return sum + d.Winners[0]; }) /
            400);

    const auto tickets = RandomCandidates(model.History, 20, 5);
    const std::vector<TicketPopularity> rated = RateTickets(model, tickets);
    const PopularityRater rater(read);
    for (size_t i = 0; i < tickets.size(); ++i) {
        const std::vector<TicketFactor> factors = rater.Rate(tickets[i].first, 0);
        EXPECT_EQ(factors[0].Factor, rated[i].Factor[0]);
        EXPECT_EQ(factors[0].High, rated[i].High[0]);
    }
}

TEST(PopularityModelTest, RefusesWhatIsNoModelOfThisProgram) {
    const std::string good =
        PopularityModelText(SavePopularity(FitPopularity(PlantedHistory(), 0.3), ""));
    ASSERT_NO_THROW(ParsePopularityModel(good, "m.toml"));
    const auto replaced = [&](const std::string& from, const std::string& to) {
        const size_t at = good.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return good.substr(0, at) + to + good.substr(at + from.size());
    };
    // Texts the packaged parser would assert on come first: they must be refused before it.
    const std::pair<std::string, std::string> cases[] = {
        {"a key outside ASCII", "ключ = 1\n" + good},
        {"a table header without a key", "[]\n" + good},
        {"a brace among an array's values", replaced("beta = [", "beta = [ }")},
        {"no UTF-8", "\xff\n" + good},
        {"another version", replaced("format = 1", "format = 2")},
        {"other features", replaced("n = 49", "n = 48")},
        {"a last draw of another game", replaced("k = 6", "k = 5")},
        {"a coefficient too many", replaced("beta = [\n", "beta = [\n    0.5,\n")},
        {"no tiers", good.substr(0, good.find("[[tier]]"))},
        {"a chance above 1", replaced("probability = ", "probability = 2")},
    };
    for (const auto& [what, text] : cases)
        EXPECT_THROW(ParsePopularityModel(text, "m.toml"), CommandError) << what;
}

// A model with a birthday weight alone: a ticket's factor is its weight over the mean weight of
// a random ticket, whose count of numbers 1-31 is hypergeometric; its interval is the weight's
// error times how far the ticket's count is from the mean count.
TEST(PopularityModelTest, FactorsAreAgainstTheExactMeanOfRandomTickets) {
    SavedPopularity model;
    model.K = 6, model.N = 49;
    WinnerHistory matrix;
    matrix.K = 6, matrix.N = 49;
    const WinnerTier any;
    model.Features = FeatureNames(matrix, any);
    SavedTier tier;
    tier.Prize.Name = "4";
    tier.Prize.MainMin = tier.Prize.MainMax = 4;
    tier.Prize.Probability = 13545 / 13983816.0;
    const Eigen::Index p = Eigen::Index(model.Features.size());
    tier.Beta = Eigen::VectorXd::Zero(p);
    tier.Beta[1] = std::log(1.3);
    tier.Covariance = Eigen::MatrixXd::Zero(p, p);
    tier.Covariance(1, 1) = 0.01;
    model.Tiers.push_back(tier);
    double mean = 0; // E[1.3^C], C the numbers 1-31 of 6 drawn from 49
    for (int c = 0; c <= 6; ++c)
        mean +=
            std::pow(1.3, c) * std::exp(std::lgamma(32) - std::lgamma(c + 1) - std::lgamma(32 - c) +
                                        std::lgamma(19) - std::lgamma(7 - c) - std::lgamma(13 + c) -
                                        (std::lgamma(50) - std::lgamma(7) - std::lgamma(44)));
    const PopularityRater rater(model);
    const std::vector<int> tickets[] = {
        {32, 33, 40, 41, 45, 49}, {1, 5, 33, 40, 44, 48}, {3, 8, 12, 20, 25, 31}};
    for (const std::vector<int>& ticket : tickets) {
        const int c =
            int(std::count_if(ticket.begin(), ticket.end(), [](int n) { return n <= 31; }));
        const TicketFactor f = rater.Rate(ticket, 0)[0];
        EXPECT_NEAR(f.Factor, std::pow(1.3, c) / mean, 0.01 * f.Factor) << c;
        EXPECT_NEAR(std::log(f.High / f.Factor), 1.96 * 0.1 * std::abs(c - 6 * 31 / 49.0), 0.005)
            << c;
    }
}

// A 6 of 49 result file in the layout of "M чисел угадали" columns: 3 matched pays a fixed
// prize and stands in for the sales, 4 matched is shared and favours numbers up to 31.
std::string SixOf49Results(int draws) {
    std::string text = "Тираж;Дата;Шар 1;Шар 2;Шар 3;Шар 4;Шар 5;Шар 6;6 чисел угадали;Выигрыш;"
                       "5 чисел угадали;Выигрыш;4 числа угадали;Выигрыш;3 числа угадали;Выигрыш\n";
    WinnerHistory game;
    game.K = 6, game.N = 49;
    const auto combinations = RandomCandidates(game, draws, 9);
    std::mt19937_64 generator(4);
    for (int d = 0; d < draws; ++d) {
        const std::vector<int>& main = combinations[size_t(d)].first;
        int birthdays = 0;
        for (int n : main)
            birthdays += n <= 31;
        const double sales = 50000;
        const int four = std::poisson_distribution<int>(sales * 13545 / 13983816.0 *
                                                        std::pow(1.3, birthdays - 3.8))(generator);
        const int three = std::poisson_distribution<int>(sales * 246820 / 13983816.0)(generator);
        char date[16];
        std::snprintf(date, sizeof date, "%02d.%02d.%d", d % 28 + 1, d / 28 % 12 + 1,
                      2015 + d / 336);
        text += std::to_string(d + 1) + ";" + date;
        for (int n : main)
            text += ";" + std::to_string(n);
        text += ";0;0;0;0;" + std::to_string(four) + ";" + std::to_string(100000 / (four + 1)) +
                ";" + std::to_string(three) + ";10,00\n";
    }
    return text;
}

// A French result file as published (newest first, ranks 1-9 with winners and prizes): rank 9
// pays a fixed 2.20 and stands in for the sales, the others are shared and favour numbers up to
// 31 by 1.2 a number. With 2,000 grids a draw ranks 6-8 are won by at least one a draw.
std::string FrenchResults(int draws, double sales) {
    WinnerHistory game;
    game.K = 5, game.N = 49, game.SecondN = 10;
    const auto combinations = RandomCandidates(game, draws, 21);
    std::mt19937_64 generator(8);
    // One ticket's chance of each rank: 5 main matches of C(49, 5), then the Chance number.
    const double all = 1906884, chance = 0.1;
    const double main[6] = {1086008 / all,  5 * 135751 / all, 10 * 13244 / all,
                            10 * 946 / all, 5 * 44 / all,     1 / all};
    const double rank[9] = {
        main[5] * chance,       main[5] * (1 - chance), main[4] * chance,
        main[4] * (1 - chance), main[3] * chance,       main[3] * (1 - chance),
        main[2] * chance,       main[2] * (1 - chance), (main[0] + main[1]) * chance};
    std::string text;
    for (int d = draws - 1; d >= 0; --d) {
        const auto& [numbers, second] = combinations[size_t(d)];
        int birthdays = 0;
        for (int n : numbers)
            birthdays += n <= 31;
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%d", d % 28 + 1, d / 28 % 12 + 1,
                      2019 + d / 336);
        text += std::to_string(d + 1) + ";" + date;
        for (int n : numbers)
            text += ";" + std::to_string(n);
        text += ";" + std::to_string(second);
        for (int r = 0; r < 9; ++r) {
            const double taste = r < 8 ? std::pow(1.2, birthdays - 3.2) : 1;
            const int winners = std::poisson_distribution<int>(sales * rank[r] * taste)(generator);
            text += ";" + std::to_string(winners) + ";" +
                    (r == 8 ? std::string("2,20") : std::to_string(500000 / (winners + 1)) + ",50");
        }
        text += "\n";
    }
    return FrenchHeader() + text;
}

class PopularityCliTest : public test::InTempDir {};

// The same draws fitted from the result file and from a history they were imported into give the
// same model: every line of the report but the one naming the source, and the held-out grid.
TEST_F(PopularityCliTest, AHistoryGivesTheReportOfItsResultFile) {
    std::filesystem::create_directory("data");
    WriteFile("data/fr.csv", FrenchResults(60, 2000));
    const std::string profile = std::string(TARVELO_SOURCE_DIR) + "/examples/games/fr-loto.toml";
    ASSERT_EQ(test::RunCli("import data/fr.csv --history data/h.tarvelo --second-numbers "
                           "numero_chance",
                           dir / "stderr")
                  .status,
              0);
    const test::CliResult file =
        test::RunCli("popularity data/fr.csv --grid file.tsv --random 30", dir / "stderr");
    const test::CliResult history =
        test::RunCli("popularity data/h.tarvelo --game " + profile +
                         " --grid history.tsv --random 30 --save model.toml",
                     dir / "stderr");
    ASSERT_EQ(file.status, 0) << file.err;
    ASSERT_EQ(history.status, 0) << history.err;
    EXPECT_NE(file.out.find("Разряд «ранг 7»"), std::string::npos) << file.out;
    const auto beyondSource = [](const std::string& text) {
        return text.substr(text.find('\n', text.find('\n') + 1));
    };
    EXPECT_NE(history.out.find("Файл: data/h.tarvelo (история тиражей"), std::string::npos)
        << history.out;
    EXPECT_EQ(beyondSource(history.out), beyondSource(file.out));
    EXPECT_EQ(ReadBytes("history.tsv"), ReadBytes("file.tsv"));
    // The model saved is the one reported, for the profile's game.
    const SavedPopularity saved = LoadPopularityModel("model.toml");
    EXPECT_EQ(saved.Game, "Loto");
    ASSERT_EQ(saved.Tiers.size(), 3u);
    EXPECT_EQ(saved.Tiers[0].Prize.Name, "ранг 6");
    EXPECT_EQ(saved.SalesTier, "ранг 9");

    // A history's ranks mean nothing without the profile that names them.
    const test::CliResult bare = test::RunCli("popularity data/h.tarvelo", dir / "stderr");
    EXPECT_EQ(bare.status, 64);
    EXPECT_NE(bare.err.find("--game"), std::string::npos) << bare.err;
}

TEST_F(PopularityCliTest, WritesTheReportAndTheHeldOutGrid) {
    std::filesystem::create_directory("data");
    WriteFile("data/results.csv", SixOf49Results(150));
    const test::CliResult result =
        test::RunCli("popularity data/results.csv --grid grid.tsv --random 50", dir / "stderr");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Разряд «4 угадано»"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Шансы выигрыша от выбора чисел не зависят"), std::string::npos);
    // The report beside the results, as every report: Windows-1251, CR LF.
    const std::string report = ReadBytes("data/populyarnost.txt");
    EXPECT_NE(report.find("\r\n"), std::string::npos);
    EXPECT_EQ(report.find("\n", report.find("\n") + 1) - 1, report.find("\r", report.find("\n")));
    EXPECT_NE(Cp1251ToUtf8(report).find("оценены по разряду «3 угадано»"), std::string::npos);
    // One row a held-out draw: the last 30 % of 150, the newest last.
    const std::string grid = Cp1251ToUtf8(ReadBytes("grid.tsv"));
    EXPECT_EQ(std::count(grid.begin(), grid.end(), '\n'), 1 + 45);
    EXPECT_EQ(grid.substr(0, grid.find('\r')),
              "тираж\tдата\t4 угадано наблюдалось\t4 угадано предсказано");
    EXPECT_NE(grid.find("\n150\t"), std::string::npos);

    // Nothing is written over an input, and a file without winners gets no model.
    const test::CliResult over =
        test::RunCli("popularity data/results.csv --grid data/results.csv", dir / "stderr");
    EXPECT_EQ(over.status, 2);
    EXPECT_NE(over.err.find("файл результатов"), std::string::npos) << over.err;
    WriteFile("data/numbers.csv", "Дата;Шар 1;Шар 2\n01.01.2020;1;2\n");
    const test::CliResult none = test::RunCli("popularity data/numbers.csv", dir / "stderr");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("нет числа победителей по разрядам"), std::string::npos) << none.err;
}

// A model of the French game written as --save writes it: ranks 4 (4 matched, no Chance) and 8
// (2, no Chance), favouring numbers up to 31 by 1.3 a number.
std::string FrenchModel() {
    SavedPopularity model;
    model.Game = "Loto", model.Source = "fr.csv";
    model.K = 5, model.N = 49, model.SecondN = 10;
    WinnerHistory matrix;
    matrix.K = 5, matrix.N = 49, matrix.SecondN = 10;
    model.Features = FeatureNames(matrix, WinnerTier{});
    model.LastDraw = {3, 14, 25, 36, 47};
    for (int rank : {4, 8}) {
        SavedTier tier;
        tier.Prize.Name = "ранг " + std::to_string(rank);
        tier.Prize.MainMin = tier.Prize.MainMax = rank == 4 ? 4 : 2;
        tier.Prize.Second = 0;
        tier.Prize.Probability = TierProbability(tier.Prize, 5, 49, 10);
        const Eigen::Index p = Eigen::Index(model.Features.size());
        tier.Beta = Eigen::VectorXd::Zero(p);
        tier.Beta[1] = std::log(1.3);
        tier.Covariance = Eigen::MatrixXd::Identity(p, p) * 1e-4;
        tier.Pool = 100000, tier.Winners = rank == 4 ? 400 : 250000;
        model.Tiers.push_back(tier);
    }
    return PopularityModelText(model);
}

// A model saved for its game is applied to the shared tiers of the odds, the check of tickets
// against a draws file and the tickets over a history; a game of the same fields borrows it with
// a warning, and a game of other fields is refused before any report is written.
TEST_F(PopularityCliTest, ASavedModelIsAppliedWhereTheGameHasItsFeatures) {
    std::filesystem::create_directory("data");
    WriteFile("data/fr.csv", FrenchResults(20, 2000));
    const std::string games = std::string(TARVELO_SOURCE_DIR) + "/examples/games/";
    WriteFile("model.toml", FrenchModel());
    WriteFile("tickets.txt", "32 38 41 45 49 | 7\n1 2 3 4 5 6 | 3\n");
    const std::string section = "Популярность ставок у других игроков: модель model.toml.";
    const std::string unchanged = "Шансы выигрыша от выбора чисел не зависят.";

    const test::CliResult odds = test::RunCli(
        "odds --game " + games + "fr-loto.toml --tickets tickets.txt --popularity model.toml",
        dir / "stderr");
    ASSERT_EQ(odds.status, 0) << odds.err;
    EXPECT_NE(odds.out.find(section), std::string::npos) << odds.out;
    EXPECT_NE(odds.out.find(unchanged), std::string::npos);
    EXPECT_EQ(odds.out.find("заимствована"), std::string::npos);
    // The system ticket of six numbers is its six bets, each rated; the fixed rank is not.
    EXPECT_NE(odds.out.find("билет 2 (строка 2, ставка 6): 2 3 4 5 6 | 3 — ранг 4: "),
              std::string::npos);
    EXPECT_NE(odds.out.find("«1+1 или 0+1»: выигрыш не делится"), std::string::npos);
    EXPECT_NE(Cp1251ToUtf8(ReadBytes("shansy.txt")).find(section), std::string::npos);

    // The same fields under another name: borrowed, and said so.
    std::string other = ReadBytes(games + "fr-loto.toml");
    other.replace(other.find("name = \"Loto\""), 13, "name = \"Копия\"");
    WriteFile("copy.toml", other);
    const test::CliResult borrowed = test::RunCli(
        "odds --game copy.toml --tickets tickets.txt --popularity model.toml", dir / "stderr");
    ASSERT_EQ(borrowed.status, 0) << borrowed.err;
    EXPECT_NE(borrowed.out.find("Модель заимствована: она построена по данным игры «Loto», а "
                                "применяется к игре «Копия»"),
              std::string::npos)
        << borrowed.out;

    // Another matrix: refused, and the report of the last run stays.
    const std::string before = ReadBytes("shansy.txt");
    WriteFile("six.txt", "1 2 3 4 5 6\n");
    const test::CliResult refused = test::RunCli(
        "odds --game " + games + "lotto-6-45.toml --tickets six.txt --popularity model.toml",
        dir / "stderr");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("признаки её билетов модель не описывает"), std::string::npos)
        << refused.err;
    EXPECT_EQ(ReadBytes("shansy.txt"), before);
    // Nor is a model saved for a profile that is not its data's game.
    EXPECT_EQ(test::RunCli("popularity data/fr.csv --game " + games + "lotto-6-45.toml --save x",
                           dir / "stderr")
                  .status,
              2);

    ASSERT_EQ(test::RunCli("import data/fr.csv data/draws.txt --second-numbers numero_chance "
                           "--second-file data/second.txt",
                           dir / "stderr")
                  .status,
              0);
    const test::CliResult check =
        test::RunCli("--game " + games +
                         "fr-loto.toml --tickets tickets.txt --second data/second.txt "
                         "--popularity model.toml data/draws.txt tickets",
                     dir / "stderr");
    ASSERT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("Популярность ставок у других игроков: модель /"), std::string::npos)
        << check.out;

    ASSERT_EQ(test::RunCli("import data/fr.csv --history data/h.tarvelo --second-numbers "
                           "numero_chance",
                           dir / "stderr")
                  .status,
              0);
    const test::CliResult history =
        test::RunCli("history-tickets data/h.tarvelo --game " + games +
                         "fr-loto.toml --tickets tickets.txt --popularity model.toml",
                     dir / "stderr");
    ASSERT_EQ(history.status, 0) << history.err;
    EXPECT_NE(history.out.find(section), std::string::npos) << history.out;
}

// A history store named by --popularity is fitted as `popularity --save` fits it, and the odds,
// the check against a draws file and the tickets over the history apply it as the saved model:
// the same section but for the lines that say where it came from. A store without winner counts
// gets no model.
TEST_F(PopularityCliTest, AHistoryStoreIsAppliedAsTheModelSavedFromIt) {
    std::filesystem::create_directory("data");
    const std::string results = FrenchResults(60, 2000);
    WriteFile("data/fr.csv", results);
    const std::string fr = std::string(TARVELO_SOURCE_DIR) + "/examples/games/fr-loto.toml";
    ASSERT_EQ(test::RunCli("import data/fr.csv --history data/h.tarvelo --second-numbers "
                           "numero_chance",
                           dir / "stderr")
                  .status,
              0);
    ASSERT_EQ(test::RunCli("import data/fr.csv data/draws.txt --second-numbers numero_chance "
                           "--second-file data/second.txt",
                           dir / "stderr")
                  .status,
              0);
    // Saved from the store by the name the commands below give it, which its source names.
    const std::string h = (dir / "data/h.tarvelo").string();
    const std::string m = (dir / "model.toml").string();
    ASSERT_EQ(test::RunCli("popularity " + h + " --game " + fr + " --save model.toml --random 5",
                           dir / "stderr")
                  .status,
              0);
    WriteFile("tickets.txt", "32 38 41 45 49 | 7\n1 2 3 4 5 6 | 3\n");

    // The section from its first line, without the lines naming the model's origin.
    const auto section = [](const std::string& out, std::string* origin) {
        const size_t start = out.find("Популярность ставок у других игроков: модель ");
        if (start == std::string::npos)
            return std::string();
        std::string kept, line;
        std::istringstream lines(out.substr(start));
        for (bool first = true; std::getline(lines, line); first = false)
            if (first || line.starts_with("Доля девиации, объяснённая на проверочных"))
                *origin += line + "\n";
            else
                kept += line + "\n";
        return kept;
    };
    const struct {
        const char* what;
        std::string line; // MODEL stands for the model or the store
    } runs[] = {
        {"odds", "odds --game " + fr + " --tickets tickets.txt --popularity MODEL"},
        {"tickets", "--game " + fr +
                        " --tickets tickets.txt --second data/second.txt --popularity MODEL "
                        "data/draws.txt tickets"},
        {"history-tickets", "history-tickets data/h.tarvelo --game " + fr +
                                " --tickets tickets.txt --popularity MODEL"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        std::string command = run.line;
        const size_t at = command.find("MODEL");
        const test::CliResult saved =
            test::RunCli(std::string(command).replace(at, 5, m), dir / "stderr");
        const test::CliResult fitted = test::RunCli(command.replace(at, 5, h), dir / "stderr");
        ASSERT_EQ(saved.status, 0) << saved.err;
        ASSERT_EQ(fitted.status, 0) << fitted.err;
        std::string savedOrigin, fittedOrigin;
        const std::string expected = section(saved.out, &savedOrigin);
        ASSERT_NE(expected.find(" — ранг "), std::string::npos) << saved.out;
        EXPECT_EQ(section(fitted.out, &fittedOrigin), expected);
        EXPECT_NE(fittedOrigin.find("модель подогнана сейчас по истории тиражей " + h),
                  std::string::npos)
            << fittedOrigin;
        // Its held-out scores, as the saved model keeps them.
        const SavedPopularity model = LoadPopularityModel(m);
        const HeldOutScore& score = model.Tiers.front().NbVsNull;
        char figure[64];
        std::snprintf(figure, sizeof figure, "«%s» %.0f (%.0f…%.0f) %% против популярности 1",
                      model.Tiers.front().Prize.Name.c_str(), 100 * score.Value, 100 * score.Low,
                      100 * score.High);
        EXPECT_NE(fittedOrigin.find(figure), std::string::npos) << fittedOrigin;
    }

    // The same draws without their winners: no model, and no report replaced.
    std::string bare;
    std::istringstream lines(results);
    for (std::string line; std::getline(lines, line);) {
        size_t cut = 0;
        for (int field = 0; field < 8 && cut != std::string::npos; ++field)
            cut = line.find(';', cut + (field > 0));
        bare += line.substr(0, cut) + "\n";
    }
    WriteFile("data/bare.csv", bare);
    ASSERT_EQ(test::RunCli("import data/bare.csv --history data/bare.tarvelo --second-numbers "
                           "numero_chance",
                           dir / "stderr")
                  .status,
              0);
    const std::string before = ReadBytes("shansy.txt");
    const test::CliResult refused =
        test::RunCli("odds --game " + fr + " --tickets tickets.txt --popularity data/bare.tarvelo",
                     dir / "stderr");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("у этой игры нет числа победителей по разрядам"), std::string::npos)
        << refused.err;
    EXPECT_EQ(ReadBytes("shansy.txt"), before);
}

} // namespace
} // namespace tarvelo
