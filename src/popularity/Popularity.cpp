/*
 * Measures how a ticket's numbers change the count of winners who share a tier's pool, and turns
 * that into money and a report. FitPopularity fills in the draws' sales, splits the draws by time,
 * then chooses a ridge weight, fits and scores a model for each tier that qualifies; rating,
 * report and grid read the finished model. Draws are referred to by index into History.Draws. The
 * column order of CombinationFeatures (constant, shared features, numbers, second numbers) is
 * relied on by the penalties, the names, the partial fits and the report, so it has to change in
 * all of them together.
 */
#include "popularity/Popularity.h"

#include "base/CommandError.h"
#include "base/Random.h"
#include "import/Cells.h"
#include "popularity/Messages.h"
#include "popularity/SavedModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <set>

namespace tarvelo {

namespace {

constexpr double SharedRidge = 1e-6; // keeps LDLT well posed when a feature never varies
// Tried in ascending order; on equal deviance the smaller weight stays.
constexpr double Lambdas[] = {1, 10, 100, 1000, 10000};
constexpr int BootstrapRuns = 2000;

// Decimals are held within 0 to 6. With two of them, -0.004 is first printed as "-0.00" and then
// loses its sign.
std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 6), value);
    const std::string text = buffer;
    // A value that rounds to zero is written without a sign.
    return text.find_first_not_of("-0.") == std::string::npos && text[0] == '-' ? text.substr(1)
                                                                                : text;
}

// As many decimals as the interval's half-width supports.
int DecimalsFor(double halfWidth) {
    // The negated test also catches NaN, so an interval that is empty or unusable gets two
    // decimals. Otherwise a half-width of 0.03 gives 2 decimals, and one of 12 gives -1, raised to
    // 0.
    if (!(halfWidth > 0) || !std::isfinite(halfWidth))
        return 2;
    return std::clamp(int(-std::floor(std::log10(halfWidth))), 0, 6);
}

// Value and ends share one precision, taken after scaling. 0.123 within 0.10 to 0.15, at scale 100
// with unit " %", has a half-width of 2.5 and reads "12 % (10…15 %)".
std::string WithInterval(double value, double low, double high, double scale = 1,
                         std::string_view unit = "") {
    const int d = DecimalsFor((high - low) * scale / 2);
    return Fixed(value * scale, d) + std::string(unit) + " (" + Fixed(low * scale, d) + "…" +
           Fixed(high * scale, d) + std::string(unit) + ")";
}

// Width is counted in UTF-8 characters, not bytes: continuation bytes have the form 10xxxxxx and
// are passed over, so "число" counts as 5 although it takes 10 bytes. Text that is already wider
// is left whole.
std::string Pad(std::string text, size_t width) {
    size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    if (characters < width)
        text.append(width - characters, ' ');
    return text;
}

// The winners to expect if players chose at random, that is, at popularity 1. Unknown sales make
// the result NaN, so callers that sum it have to leave such draws out first.
double Expected(const PopularityModel& model, int tier, int draw) {
    return model.Sales[draw] * model.History.Tiers[tier].Probability;
}

// The constant is free so that the overall level is not pulled to 0. Number columns need a real
// penalty: a draw's number columns add up to K, a multiple of the constant, and the count of
// numbers up to 31 is itself a sum of number columns. With a tiny ridge on the shared features and
// a large one on the numbers, a common pattern settles in the shared feature and a number's weight
// holds what is left.
Eigen::VectorXd Penalty(const WinnerHistory& history, double lambda) {
    const Eigen::Index p = FeatureCount(history);
    Eigen::VectorXd penalty = Eigen::VectorXd::Constant(p, lambda);
    penalty[0] = 0;
    for (int j = 1; j < SharedFeatures; ++j)
        penalty[j] = SharedRidge;
    return penalty;
}

// One row per draw: its features, its winner count and the logarithm of the winners expected at
// popularity 1.
struct Design {
    Eigen::MatrixXd X;
    Eigen::VectorXd Y, Offset;
};

// The listed draws must have known, positive sales and a known winner count in this tier;
// SplitDraws sees to that. A NaN in one row would spread to every coefficient.
Design Build(const PopularityModel& model, int tier, const std::vector<int>& draws) {
    const WinnerHistory& history = model.History;
    const WinnerTier& prize = history.Tiers[tier];
    const Eigen::Index p = FeatureCount(history);
    Design design{Eigen::MatrixXd(draws.size(), p), Eigen::VectorXd(draws.size()),
                  Eigen::VectorXd(draws.size())};
    for (size_t i = 0; i < draws.size(); ++i) {
        const int d = draws[i];
        const WinnerDraw& draw = history.Draws[d];
        const std::vector<int> none;
        // The previous draw is the one before it in the file, whether or not it is in the list.
        // The first draw of the file has none and so counts no repeats.
        const std::vector<int>& previous = d > 0 ? history.Draws[d - 1].Main : none;
        design.X.row(Eigen::Index(i)) =
            CombinationFeatures(history, prize, draw.Main, draw.Second, previous).transpose();
        design.Y[Eigen::Index(i)] = draw.Winners[tier];
        // As an offset this enters with a fixed coefficient of 1, so the weights describe
        // popularity alone. One million tickets at a probability of 1/1000 give log 1000; a linear
        // predictor of 0.2 then predicts about 1221 winners.
        design.Offset[Eigen::Index(i)] = std::log(Expected(model, tier, d));
    }
    return design;
}

// Uses the leading columns of the design, which must be those the fit was made on.
double Deviance(const Design& design, const GlmFit& fit, Eigen::Index columns) {
    double sum = 0;
    for (Eigen::Index i = 0; i < design.Y.size(); ++i) {
        const double eta =
            design.X.row(i).head(columns).dot(fit.Beta.head(columns)) + design.Offset[i];
        sum += PoissonDevianceTerm(design.Y[i], std::exp(eta));
    }
    return sum;
}

// Keeps the terms apart, in the order of the design's rows, because Explained resamples them by
// draw. Without a beta the prediction is the offset alone, which is popularity 1.
std::vector<double> DevianceTerms(const Design& design, const Eigen::VectorXd* beta,
                                  Eigen::Index columns) {
    std::vector<double> terms(size_t(design.Y.size()));
    for (Eigen::Index i = 0; i < design.Y.size(); ++i) {
        double eta = design.Offset[i];
        if (beta)
            eta += design.X.row(i).head(columns).dot(beta->head(columns));
        terms[size_t(i)] = PoissonDevianceTerm(design.Y[i], std::exp(eta));
    }
    return terms;
}

// 1 - sum(model) / sum(reference), with a percentile interval from resampling the draws.
HeldOutScore Explained(const std::vector<double>& model, const std::vector<double>& reference,
                       std::uint64_t seed) {
    // Both lists must cover the same draws in the same order. Sums of 80 and 100 give 0.2; a model
    // worse than its reference gives a negative value.
    HeldOutScore score;
    const double m = std::accumulate(model.begin(), model.end(), 0.0);
    const double r = std::accumulate(reference.begin(), reference.end(), 0.0);
    score.Value = 1 - m / r;
    std::mt19937_64 generator = RunGenerator(seed, 0);
    std::vector<double> values;
    values.reserve(BootstrapRuns);
    for (int run = 0; run < BootstrapRuns; ++run) {
        double sm = 0, sr = 0;
        for (size_t i = 0; i < model.size(); ++i) {
            // One index serves both sums, so a draw's two terms stay paired and the swings they
            // have in common largely cancel in the ratio.
            const size_t j = size_t(UniformBelow(generator, model.size()));
            sm += model[j], sr += reference[j];
        }
        values.push_back(1 - sm / sr);
    }
    std::sort(values.begin(), values.end());
    // With 2000 sorted values the positions are 49 and 1949, cut down from 49.975 and 1949.025.
    score.Low = values[size_t(0.025 * (values.size() - 1))];
    score.High = values[size_t(0.975 * (values.size() - 1))];
    return score;
}

} // namespace

// The width of every full design row and of the full fits' Beta; the penalty must have the same
// length.
Eigen::Index FeatureCount(const WinnerHistory& history) {
    return SharedFeatures + history.N + history.SecondN;
}

std::vector<std::string> FeatureNames(const WinnerHistory& history,
                                      [[maybe_unused]] const WinnerTier& tier) {
    // These names follow the slots x[0] to x[7] of CombinationFeatures, and the numbers come after
    // them in the same order. The report looks names up by coefficient index, so a swap here would
    // mislabel the factors.
    std::vector<std::string> names = {
        "постоянная", "чисел 1–31", "чисел 1–12",         "пар соседних",
        "десятков",   "кратных 7",  "из прошлого тиража", "пар в столбце бланка"};
    for (int n = 1; n <= history.N; ++n)
        names.push_back("число " + std::to_string(n));
    // Every tier gets them: where the sales are estimated from a tier that needs the second
    // number, its popularity enters every draw's offset.
    if (history.SecondN > 0)
        for (int s = 1; s <= history.SecondN; ++s)
            names.push_back("второе " + std::to_string(s));
    return names;
}

// The numbers 3, 4, 14, 21, 35 after a draw holding 4 and 30 give: four up to 31, two up to 12,
// one adjacent pair (3 and 4), four decades, three multiples of 7, one repeat (4) and one pair in
// a slip column (4 and 14). The order of the numbers does not matter.
Eigen::VectorXd CombinationFeatures(const WinnerHistory& history,
                                    [[maybe_unused]] const WinnerTier& tier,
                                    std::span<const int> main, int second,
                                    std::span<const int> previous) {
    const Eigen::Index p = FeatureCount(history);
    Eigen::VectorXd x = Eigen::VectorXd::Zero(p);
    x[0] = 1;
    std::set<int> decades;
    const std::set<int> last(previous.begin(), previous.end());
    for (size_t i = 0; i < main.size(); ++i) {
        const int n = main[i];
        x[1] += n <= 31;
        x[2] += n <= 12;
        x[5] += n % 7 == 0;
        x[6] += last.count(n) > 0;
        // Decades here run 1–9, 10–19 and so on, whereas the slip columns below count from n - 1,
        // so that 10 and 20 share a column.
        decades.insert(n / 10);
        // Starting at i + 1 counts every pair once.
        for (size_t j = i + 1; j < main.size(); ++j) {
            x[3] += std::abs(main[j] - n) == 1;
            x[7] += (main[j] - 1) % 10 == (n - 1) % 10;
        }
        // A number outside the game gets no weight of its own; without the check it would write
        // into the second number's columns or past the end.
        if (n >= 1 && n <= history.N)
            x[SharedFeatures + n - 1] = 1;
    }
    x[4] = double(decades.size());
    // AverageSecond spreads the 1 evenly, so the predictor takes the mean of the second numbers'
    // weights: with four of them each column holds 0.25. Any other second number out of range
    // leaves these columns at 0.
    if (history.SecondN > 0 && second == AverageSecond)
        x.tail(history.SecondN).setConstant(1.0 / history.SecondN);
    else if (history.SecondN > 0 && second >= 1 && second <= history.SecondN)
        x[SharedFeatures + history.N + second - 1] = 1;
    return x;
}

namespace {

// Each draw's sales, given or estimated from the tier that tells them, and the epoch of its
// prize table: a new epoch wherever that tier's prize changes.
void EstimateSales(PopularityModel& model) {
    const WinnerHistory& h = model.History;
    const int draws = int(h.Draws.size());
    model.Sales.assign(size_t(draws), NotGiven);
    model.Epoch.assign(size_t(draws), 0);
    for (int d = 0; d < draws; ++d) {
        const WinnerDraw& draw = h.Draws[d];
        // Sales given in the file take precedence over an estimate, and a figure of 0 counts as
        // not given.
        if (!std::isnan(draw.Sales) && draw.Sales > 0) {
            model.Sales[d] = draw.Sales;
        } else if (h.SalesTier >= 0 && draw.Winners[h.SalesTier] > 0) {
            // 500 winners at a probability of 1/50 give 25,000 tickets. A draw with no winners or
            // an unknown count in this tier keeps its sales unset, since an estimate of 0 would
            // make the offset's logarithm infinite.
            model.Sales[d] = draw.Winners[h.SalesTier] / h.Tiers[h.SalesTier].Probability;
            model.SalesEstimated = true;
        }
        if (d > 0 && h.SalesTier >= 0) {
            const double a = h.Draws[d - 1].Prizes[h.SalesTier], b = draw.Prizes[h.SalesTier];
            // Epochs count from 0 and never fall: prizes of 100, 100, 200 give 0, 0, 1. A prize
            // missing on either side counts as no change.
            model.Epoch[d] = model.Epoch[d - 1] + (!std::isnan(a) && !std::isnan(b) && a != b);
        }
    }
}

// The draws of tier t known well enough to fit on, split at the model's first test draw; false
// when there are too few of them.
bool SplitDraws(const PopularityModel& model, int t, TierModel& tier) {
    // Needs model.Sales and model.FirstTest to be set. Draws are visited in file order, so both
    // lists come out ascending; ChooseLambda depends on that for its split by time and
    // PopularityGrid for its binary search.
    const WinnerHistory& h = model.History;
    double expected = 0;
    int known = 0;
    for (int d = 0; d < int(h.Draws.size()); ++d) {
        if (std::isnan(model.Sales[d]) || std::isnan(h.Draws[d].Winners[t]))
            continue;
        // The mean is taken over the fitting and the test draws together; 300 expected winners
        // over 400 draws is 0.75 and rules the tier out.
        expected += Expected(model, t, d), ++known;
        (d < model.FirstTest ? tier.Train : tier.Test).push_back(d);
    }
    // A tier won by less than one ticket a draw holds too little to fit 60 weights on.
    return !(known == 0 || expected / known < 1 || tier.Train.size() < 40 || tier.Test.size() < 10);
}

// The ridge weight: fitted on the first three quarters of the fit's draws, judged on the last
// quarter, at the dispersion of a first NB fit.
double ChooseLambda(const PopularityModel& model, int t, const TierModel& tier) {
    // 40 training draws split into 30 and 10. The later ones judge the earlier ones, as in the
    // outer split, and the test draws stay untouched so that the choice does not flatter the final
    // scores.
    const size_t inner = tier.Train.size() * 3 / 4;
    const std::vector<int> first(tier.Train.begin(), tier.Train.begin() + long(inner));
    const std::vector<int> rest(tier.Train.begin() + long(inner), tier.Train.end());
    const Design a = Build(model, t, first), b = Build(model, t, rest);
    // Alpha is estimated once, at a middling ridge of 10, and then held, so the candidates differ
    // in their ridge alone. It also saves time: one negative binomial fit runs 36 count fits,
    // while each candidate here costs one.
    const double alpha = FitNegativeBinomial(a.X, a.Y, a.Offset, Penalty(model.History, 10)).Alpha;
    double bestDeviance = std::numeric_limits<double>::infinity();
    double best = 0;
    for (double lambda : Lambdas) {
        const GlmFit fit = FitCountGlm(a.X, a.Y, a.Offset, Penalty(model.History, lambda), alpha);
        // Judged by Poisson deviance on draws the fit has not seen; the likelihood on its own
        // draws would favour the weakest ridge.
        const double deviance = Deviance(b, fit, b.X.cols());
        if (deviance < bestDeviance)
            bestDeviance = deviance, best = lambda;
    }
    return best;
}

// The second number alone: where the sales come from a tier that needs it, this is what a
// correction of the estimated sales explains, before any taste of the players.
void FitSecondOnly(const WinnerHistory& h, const Design& train, const Design& test,
                   const std::vector<double>& null, const std::vector<double>& nb,
                   std::uint64_t seed, TierModel& tier) {
    // The constant and the last SecondN columns, which is where CombinationFeatures puts the
    // second number.
    std::vector<Eigen::Index> columns = {0};
    for (Eigen::Index j = train.X.cols() - h.SecondN; j < train.X.cols(); ++j)
        columns.push_back(j);
    // The same ridge as the full model's, so the comparison shows what the other columns add and
    // not a difference in shrinkage.
    Eigen::VectorXd ridge = Eigen::VectorXd::Constant(Eigen::Index(columns.size()), tier.Lambda);
    ridge[0] = 0;
    const Eigen::MatrixXd x = train.X(Eigen::all, columns);
    tier.SecondOnly = FitNegativeBinomial(x, train.Y, train.Offset, ridge);
    // The test rows are cut to the same columns in the same order, as Beta's entries are matched
    // by position.
    Design sub{test.X(Eigen::all, columns), test.Y, test.Offset};
    const std::vector<double> second = DevianceTerms(sub, &tier.SecondOnly.Beta, sub.X.cols());
    // The first score is what the second number explains by itself, the next what the full model
    // adds to it.
    tier.SecondVsNull = Explained(second, null, seed);
    tier.NbVsSecond = Explained(nb, second, seed);
}

// The three fits of tier t on its training draws and their scores on the held-out ones.
void FitTier(const PopularityModel& model, int t, TierModel& tier) {
    // tier.Lambda and the two draw lists must be filled before this. Everything is fitted on Train
    // and scored on Test.
    const WinnerHistory& h = model.History;
    const Design train = Build(model, t, tier.Train), test = Build(model, t, tier.Test);
    const Eigen::VectorXd penalty = Penalty(h, tier.Lambda);
    tier.Poisson = FitCountGlm(train.X, train.Y, train.Offset, penalty, 0);
    tier.Nb = FitNegativeBinomial(train.X, train.Y, train.Offset, penalty);
    // The first two columns are the constant and the count of numbers up to 31. Two columns on at
    // least 40 draws need no ridge.
    tier.Birthday =
        FitNegativeBinomial(train.X.leftCols(2), train.Y, train.Offset, Eigen::VectorXd::Zero(2));

    // The reference of popularity 1 for every draw, with nothing fitted.
    const std::vector<double> null = DevianceTerms(test, nullptr, 0);
    const std::vector<double> poisson = DevianceTerms(test, &tier.Poisson.Beta, test.X.cols());
    const std::vector<double> nb = DevianceTerms(test, &tier.Nb.Beta, test.X.cols());
    // The 2 has to match the two columns that Birthday was fitted on.
    const std::vector<double> birthday = DevianceTerms(test, &tier.Birthday.Beta, 2);
    tier.TestDevianceNull = std::accumulate(null.begin(), null.end(), 0.0);
    // Derived from the tier's index, so a repeated run starts from the same seed, and shared by
    // all of the tier's scores.
    const std::uint64_t seed = 1000 + std::uint64_t(t);
    tier.PoissonVsNull = Explained(poisson, null, seed);
    tier.NbVsNull = Explained(nb, null, seed);
    tier.BirthdayVsNull = Explained(birthday, null, seed);
    tier.NbVsBirthday = Explained(nb, birthday, seed);
    if (h.SecondN > 0)
        FitSecondOnly(h, train, test, null, nb, seed, tier);
}

} // namespace

// The order matters: the history is moved in first because the later steps read it from the model,
// then come the sales, then the first test draw, and the tiers last. The tiers that pass are
// appended, so a position in model.Tiers is not a position in History.Tiers; TierModel::Tier links
// the two.
PopularityModel FitPopularity(WinnerHistory history, double holdout) {
    // Written as a negation so that NaN is refused as well.
    if (!(holdout > 0 && holdout < 1))
        throw CommandError(popularity_messages::BadHoldout());
    PopularityModel model;
    model.History = std::move(history);
    const WinnerHistory& h = model.History;
    // Without a sales tier, a single draw with a sales figure is enough to go on; draws without
    // one are then left out by SplitDraws.
    if (h.SalesTier < 0 && std::all_of(h.Draws.begin(), h.Draws.end(),
                                       [](const WinnerDraw& d) { return std::isnan(d.Sales); }))
        throw CommandError(popularity_messages::NoSalesTier());
    EstimateSales(model);
    // The tests are the latest draws, not a random pick: 1000 draws at a holdout of 0.25 are
    // fitted on indices 0 to 749 and tested from 750.
    model.FirstTest = int(std::floor(int(h.Draws.size()) * (1 - holdout)));
    for (int t = 0; t < int(h.Tiers.size()); ++t) {
        // A fixed prize is not shared, so popularity does not change what it pays. The sales tier
        // is left out because estimated sales come from its own winners, and its expected count
        // would simply equal the observed one.
        if (!h.Tiers[t].Shared || t == h.SalesTier)
            continue;
        TierModel tier;
        tier.Tier = t;
        if (!SplitDraws(model, t, tier))
            continue;
        tier.Lambda = ChooseLambda(model, t, tier);
        FitTier(model, t, tier);
        model.Tiers.push_back(std::move(tier));
    }
    return model;
}

// Here t is a position in model.Tiers, and draw one in History.Draws. The result is the expected
// winners times exp of the linear predictor, and NaN where the draw's sales are unknown.
double PredictedWinners(const PopularityModel& model, int t, int draw) {
    const TierModel& tier = model.Tiers[size_t(t)];
    const WinnerHistory& h = model.History;
    const WinnerDraw& d = h.Draws[size_t(draw)];
    const std::vector<int> none;
    const Eigen::VectorXd x = CombinationFeatures(h, h.Tiers[tier.Tier], d.Main, d.Second,
                                                  draw > 0 ? h.Draws[draw - 1].Main : none);
    return Expected(model, tier.Tier, draw) * std::exp(x.dot(tier.Nb.Beta));
}

std::vector<std::pair<std::vector<int>, int>> ParseCandidates(const WinnerHistory& history,
                                                              std::string_view text) {
    std::vector<std::pair<std::vector<int>, int>> tickets;
    int line = 0;
    size_t at = 0;
    // The comparison includes the end so that a last line without a line break is read. After a
    // final line break one more, empty, row is seen and skipped; at then passes the end and the
    // loop stops.
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view row = Trim(text.substr(at, end - at));
        ++line;
        at = end + 1;
        // Skipped rows have already been counted, so an error names the line as an editor shows
        // it.
        if (row.empty() || row[0] == '#')
            continue;
        std::vector<int> main;
        int second = 0;
        bool ok = true;
        // "|" sets the second numbers apart in the program's tickets files, "+" in results.
        std::string spelled(row);
        std::replace(spelled.begin(), spelled.end(), '|', '+');
        importing::ForEachToken(spelled, [&](std::string_view token, bool beforePlus) {
            // Three digits at most keep the conversion far from overflow, and a sign fails the
            // digits-only test.
            if (!IsInteger(token) || token.size() > 3) {
                ok = false;
                return;
            }
            const int n = importing::ToInt(token);
            // A second of 0 means that none has been read yet; another number after a nonzero one
            // spoils the ticket.
            if (beforePlus)
                main.push_back(n);
            else if (second == 0)
                second = n;
            else
                ok = false;
        });
        // Sorting comes first: the checks below take the ends as the least and greatest number and
        // find duplicates as neighbours.
        std::sort(main.begin(), main.end());
        // The count is compared before front() and back() are used, so an empty list does not
        // reach them. In a game without a second number, a nonzero one after the plus is refused.
        ok = ok && int(main.size()) == history.K && main.front() >= 1 && main.back() <= history.N &&
             std::adjacent_find(main.begin(), main.end()) == main.end() &&
             (history.SecondN == 0 ? second == 0 : second >= 1 && second <= history.SecondN);
        if (!ok)
            throw CommandError(popularity_messages::BadTicket(line));
        tickets.emplace_back(std::move(main), second);
    }
    return tickets;
}

std::vector<std::pair<std::vector<int>, int>> RandomCandidates(const WinnerHistory& history,
                                                               int count, std::uint64_t seed) {
    // The generator takes the number 1 beside the seed, where the bootstrap takes 0.
    std::mt19937_64 generator = RunGenerator(seed, 1);
    std::vector<std::pair<std::vector<int>, int>> tickets;
    std::vector<int> pool(size_t(history.N));
    for (int i = 0; i < count; ++i) {
        // The pool is refilled for each ticket, since the previous one left it shuffled.
        std::iota(pool.begin(), pool.end(), 1);
        // A shuffle stopped after K places: place j takes one of the entries from j on, so no
        // number repeats. With N = 36, the third place chooses among 34. K must not exceed N.
        for (int j = 0; j < history.K; ++j)
            std::swap(pool[size_t(j)], pool[size_t(j) + UniformBelow(generator, pool.size() - j)]);
        std::vector<int> main(pool.begin(), pool.begin() + history.K);
        std::sort(main.begin(), main.end());
        const int second = history.SecondN > 0
                               ? 1 + int(UniformBelow(generator, std::uint64_t(history.SecondN)))
                               : 0;
        tickets.emplace_back(std::move(main), second);
    }
    return tickets;
}

// A ticket that wins shares the pool with f times the others.
TierMoney LastEpochMoney(const PopularityModel& model, int tier) {
    // Averages over the draws of the last epoch whose winners and prize are both known, so that
    // older prize tables do not enter. Draws of 10 winners at 500 and 20 at 200 give a pool of
    // 4500 and 15 winners.
    const WinnerHistory& h = model.History;
    TierMoney money;
    const int lastEpoch = model.Epoch.empty() ? 0 : model.Epoch.back();
    int count = 0;
    for (size_t d = 0; d < h.Draws.size(); ++d) {
        const WinnerDraw& draw = h.Draws[d];
        if (model.Epoch[d] != lastEpoch || std::isnan(draw.Winners[tier]) ||
            std::isnan(draw.Prizes[tier]))
            continue;
        money.Pool += draw.Winners[tier] * draw.Prizes[tier];
        money.Winners += draw.Winners[tier];
        ++count;
    }
    // Known stays false here, and callers must look at it before they use the zeros.
    if (count == 0)
        return money;
    money.Pool /= count, money.Winners /= count;
    money.Known = true;
    return money;
}

// Gives each ticket a factor with its interval per modelled tier, and the money it can expect per
// draw from those tiers. Factors are stored in the order of the saved tiers, and TicketsLines
// reads them by position in model.Tiers, so the two orders must agree.
std::vector<TicketPopularity>
RateTickets(const PopularityModel& model,
            const std::vector<std::pair<std::vector<int>, int>>& tickets) {
    // Through the model as it is saved, so that a ticket's factor is the same here and wherever
    // a saved model is applied.
    const SavedPopularity saved = SavePopularity(model, "");
    const PopularityRater rater(saved);
    std::vector<TicketPopularity> rated;
    for (const auto& [main, second] : tickets) {
        TicketPopularity ticket;
        ticket.Main = main;
        ticket.Second = second;
        const std::vector<TicketFactor> factors = rater.Rate(main, second);
        for (size_t t = 0; t < saved.Tiers.size(); ++t) {
            const SavedTier& tier = saved.Tiers[t];
            const double factor = factors[t].Factor;
            ticket.Factor.push_back(factor);
            ticket.Low.push_back(factors[t].Low);
            ticket.High.push_back(factors[t].High);
            // A tier without a known pool still gets its factor but adds nothing to either return.
            if (!std::isnan(tier.Pool)) {
                const double p = tier.Prize.Probability;
                // The 1 is the ticket itself, sharing with the other winners. At a probability of
                // 1/1000, a pool of 4500 and 14 winners, the average ticket gets 0.3; a factor of
                // 0.5 leaves 7 others and raises that to about 0.56.
                ticket.ReturnWithout += p * tier.Pool / (1 + tier.Winners);
                ticket.ReturnWith += p * tier.Pool / (1 + tier.Winners * factor);
            }
        }
        rated.push_back(std::move(ticket));
    }
    return rated;
}

namespace {

// The report's text, a line at a time.
struct ReportLines {
    // Collects the whole report; a call without an argument writes an empty line.
    std::string Text;
    void operator()(const std::string& s = {}) { Text += s + "\n"; }
};

// The file, the game, the sales and the method: what every report opens with.
void HeaderLines(const PopularityModel& model, int epochs, ReportLines& line) {
    const WinnerHistory& h = model.History;
    line("Популярность билетов по числу победителей");
    line("Файл: " + h.Source);
    std::string game = std::to_string(h.K) + " из " + std::to_string(h.N);
    if (h.SecondN > 0)
        game += " + 1 из " + std::to_string(h.SecondN);
    line("Игра: " + game + "; тиражей: " + std::to_string(h.Draws.size()) +
         (h.Skipped > 0 ? " (пропущено нечитаемых строк: " + std::to_string(h.Skipped) + ")" : ""));
    if (!h.Draws.empty())
        line("С " + h.Draws.front().Date + " (тираж " + h.Draws.front().Id + ") по " +
             h.Draws.back().Date + " (тираж " + h.Draws.back().Id + ").");
    line();
    line("Шансы выигрыша от выбора чисел не зависят. Модель говорит только о том, со сколькими");
    line("игроками придётся делить выигрыш в разрядах с общим фондом, то есть о деньгах.");
    line();
    if (model.SalesEstimated && h.SalesTier >= 0) {
        line("Продаж в файле нет: они оценены по разряду «" + h.Tiers[h.SalesTier].Name +
             "» с фиксированным выигрышем (победители / вероятность 1/" +
             Fixed(1 / h.Tiers[h.SalesTier].Probability, 2) + ").");
        line("Эта оценка шумит вместе с числом его победителей, и популярность самого этого");
        line("разряда в ней не учтена; его разряд не моделируется.");
        // Estimated sales carry the second number's popularity into the offsets of the other
        // tiers, so their second-number weights partly undo that instead of describing taste; the
        // report says so.
        if (h.Tiers[h.SalesTier].Second == 1)
            line("В этот разряд входит второе число, и его популярность входит в оценку продаж:\n"
                 "веса второго числа в разрядах без него поправляют эту оценку (доля объяснённого\n"
                 "там отчасти от неё) и в множитель билета не входят.");
    }
    // Without a sales tier no epochs can be told apart, and neither line is written.
    if (epochs == 1 && h.SalesTier >= 0)
        line("Фиксированный выигрыш не менялся: одна эпоха.");
    if (epochs > 1)
        line("Эпох (смен фиксированного выигрыша): " + std::to_string(epochs) + ".");
    // These counts cover all draws of the file. A tier may use fewer, and its own section gives
    // its numbers.
    line("Подгонка: первые " + std::to_string(model.FirstTest) + " тиражей файла по времени, " +
         "проверка: последние " + std::to_string(h.Draws.size() - size_t(model.FirstTest)) +
         (model.FirstTest < int(h.Draws.size())
              ? " (с тиража " + h.Draws[size_t(model.FirstTest)].Id + ")."
              : "."));
    line("Модели в каждом разряде: лог-линейная регрессия числа победителей со сдвигом");
    line("log(продажи · P(разряда)); пуассоновская и отрицательная биномиальная (NB2, дисперсия");
    line("по профилю правдоподобия), IRLS; веса чисел и второго числа — с гребневым штрафом.");
    line("Признаки: чисел 1–31 и 1–12, пар соседних, десятков, кратных 7, повторов прошлого");
    line("тиража, пар в одном столбце бланка (строки по 10: 1–10, 11–20, …), веса чисел.");
    line("Объяснённая доля пуассоновской девиации на проверочных тиражах, 95 % интервал");
    line("(бутстреп по тиражам): против нуля (популярность 1), модели «только числа 1–31» и,");
    line("в игре со вторым числом, модели «только второе число».");
    line();
}

// A modelled tier's fits: their scores on the held-out draws, the features' factors and the
// numbers' own weights.
void TierFitLines(const PopularityModel& model, const TierModel& tier, ReportLines& line) {
    const WinnerHistory& h = model.History;
    const WinnerTier& prize = h.Tiers[tier.Tier];
    line("Разряд «" + prize.Name + "» (вероятность 1/" + Fixed(1 / prize.Probability, 1) +
         "), тиражей: подгонка " + std::to_string(tier.Train.size()) + ", проверка " +
         std::to_string(tier.Test.size()));
    line("  NB2: alpha = " + Fixed(tier.Nb.Alpha, 3) + ", гребень = " + Fixed(tier.Lambda, 0));
    // Scores are fractions and are shown as percentages.
    auto score = [&](const char* name, const HeldOutScore& s) {
        line("  " + Pad(name, 38) + WithInterval(s.Value, s.Low, s.High, 100, " %"));
    };
    score("пуассоновская против нуля:", tier.PoissonVsNull);
    score("NB2 против нуля:", tier.NbVsNull);
    score("«только числа 1–31» против нуля:", tier.BirthdayVsNull);
    score("NB2 против «только числа 1–31»:", tier.NbVsBirthday);
    if (h.SecondN > 0) {
        score("«только второе число» против нуля:", tier.SecondVsNull);
        score("NB2 против «только второе число»:", tier.NbVsSecond);
    }
    line("  Множитель числа победителей на единицу признака (NB2, 95 % интервал):");
    const std::vector<std::string> names = FeatureNames(h, prize);
    // Starts at 1 to pass over the constant, which is a level and not a feature.
    for (int j = 1; j < SharedFeatures; ++j) {
        // Under the log link a weight becomes a factor through exp, and the interval is formed
        // before that, so it is not symmetric. A weight of 0.1 with an error of 0.02 prints as
        // 1.11 (1.06…1.15).
        const double b = tier.Nb.Beta[j], se = std::sqrt(tier.Nb.Covariance(j, j));
        line("    " + Pad(names[size_t(j)], 22) +
             WithInterval(std::exp(b), std::exp(b - 1.96 * se), std::exp(b + 1.96 * se)));
    }
    // The numbers' own weights, beyond what the features above say of them.
    std::vector<std::pair<double, int>> weights;
    for (int n = 1; n <= h.N; ++n)
        weights.emplace_back(tier.Nb.Beta[SharedFeatures + n - 1], n);
    // Ascending by weight, so the least popular numbers are read from the front and the most
    // popular from the back.
    std::sort(weights.begin(), weights.end());
    auto listed = [&](bool popular) {
        std::string numbers;
        for (size_t i = 0; i < 5 && i < weights.size(); ++i) {
            const auto& [w, n] = popular ? weights[weights.size() - 1 - i] : weights[i];
            // The number's index in the covariance is the same as in Beta, offset by the shared
            // features.
            const double se =
                std::sqrt(tier.Nb.Covariance(SharedFeatures + n - 1, SharedFeatures + n - 1));
            numbers += (i > 0 ? "; " : " ") + std::to_string(n) + ": " +
                       WithInterval(std::exp(w), std::exp(w - 1.96 * se), std::exp(w + 1.96 * se));
        }
        return numbers;
    };
    line("  Свой вес числа (сверх признаков), больше всех:" + listed(true));
    line("  меньше всех:" + listed(false));
}

void CalibrationLines(const PopularityModel& model, const TierModel& tier, ReportLines& line) {
    const WinnerHistory& h = model.History;
    // Calibration: the held-out draws by decile of the predicted popularity.
    std::vector<std::pair<double, int>> order;
    for (size_t i = 0; i < tier.Test.size(); ++i) {
        const int d = tier.Test[i];
        // The index is found from the address, so tier must be a reference into model.Tiers; a
        // copy would give a meaningless difference. Dividing by the expected winners leaves the
        // popularity alone, free of the draw's sales.
        order.emplace_back(PredictedWinners(model, int(&tier - &model.Tiers[0]), d) /
                               Expected(model, tier.Tier, d),
                           d);
    }
    std::sort(order.begin(), order.end());
    line("  Калибровка на проверке (популярность = победители / ожидаемые при случайном "
         "выборе):");
    line("    дециль  тиражей  предсказано  наблюдалось");
    for (int g = 0; g < 10; ++g) {
        // Multiplying before dividing spreads the remainder: 23 draws give bounds 0, 2, 4, 6, 9,
        // 11, 13, 16, 18, 20, 23, so each draw falls in one group and the sizes differ by at most
        // one.
        const size_t from = order.size() * size_t(g) / 10, to = order.size() * size_t(g + 1) / 10;
        double predicted = 0, observed = 0, expected = 0;
        for (size_t i = from; i < to; ++i) {
            const double e = Expected(model, tier.Tier, order[i].second);
            // Turns the popularity back into winners, so the group's ratio is one of sums and
            // draws with large sales weigh more, for the prediction just as for the observation.
            predicted += order[i].first * e;
            observed += h.Draws[size_t(order[i].second)].Winners[tier.Tier];
            expected += e;
        }
        if (to > from)
            line("    " + Pad(std::to_string(g + 1), 8) + Pad(std::to_string(to - from), 9) +
                 Pad(Fixed(predicted / expected, 2), 13) + Fixed(observed / expected, 2));
    }
}

void EpochLines(const PopularityModel& model, const TierModel& tier, int epochs,
                ReportLines& line) {
    // Fitting and test draws are scored together here, so this is not a held-out score; the two
    // counts show how much of an epoch the model has already seen.
    const WinnerHistory& h = model.History;
    line("  По эпохам (NB2 против нуля, все тиражи эпохи; подгонка/проверка):");
    for (int e = 0; e < epochs; ++e) {
        double devModel = 0, devNull = 0;
        int inTrain = 0, inTest = 0;
        for (const std::vector<int>* part : {&tier.Train, &tier.Test})
            for (int d : *part) {
                if (model.Epoch[size_t(d)] != e)
                    continue;
                const double y = h.Draws[size_t(d)].Winners[tier.Tier];
                devModel += PoissonDevianceTerm(
                    y, PredictedWinners(model, int(&tier - &model.Tiers[0]), d));
                devNull += PoissonDevianceTerm(y, Expected(model, tier.Tier, d));
                (part == &tier.Train ? inTrain : inTest)++;
            }
        // An epoch without draws of this tier has no deviance to divide by.
        if (inTrain + inTest == 0)
            continue;
        // Deviances of 60 for the model and 80 for popularity 1 print as 25 %. Epochs are shown
        // from 1.
        line("    эпоха " + std::to_string(e + 1) + ": " + std::to_string(inTrain) + "/" +
             std::to_string(inTest) + " тиражей, " + Fixed(100 * (1 - devModel / devNull), 0) +
             " %");
    }
}

// Why each tier without a model has none.
void UnmodelledLines(const PopularityModel& model, ReportLines& line) {
    const WinnerHistory& h = model.History;
    for (size_t t = 0; t < h.Tiers.size(); ++t) {
        // Compares the stored Tier, because positions in the two lists differ.
        const bool modelled = std::any_of(model.Tiers.begin(), model.Tiers.end(),
                                          [&](const TierModel& m) { return m.Tier == int(t); });
        if (modelled)
            continue;
        // Computed here because a tier that SplitDraws turned down leaves nothing behind in the
        // model.
        double expected = 0;
        int known = 0;
        for (size_t d = 0; d < h.Draws.size(); ++d)
            if (!std::isnan(model.Sales[d]))
                expected += Expected(model, int(t), int(d)), ++known;
        const bool rare = known > 0 && expected / known < 1;
        // The first reason that applies is printed: a fixed-prize tier with less than one expected
        // winner a draw is reported as rare, not as fixed.
        line("Разряд «" + h.Tiers[t].Name + "» не моделируется: " +
             (int(t) == h.SalesTier ? std::string("по нему оценены продажи")
              : rare ? std::string("меньше одного победителя за тираж")
              : !h.Tiers[t].Shared ? std::string("выигрыш фиксирован")
                                   : std::string("мало тиражей")) +
             ".");
    }
}

// The least and the most popular of the tickets rated, and whether the best beats the house.
void TicketsLines(const PopularityModel& model, const std::vector<TicketPopularity>& tickets,
                  double price, ReportLines& line) {
    // Needs at least one ticket and one modelled tier, since the first entry of the order is read
    // below; PopularityReport returns earlier otherwise.
    const WinnerHistory& h = model.History;
    line();
    line("Билеты: множитель числа других победителей в каждом моделируемом разряде против");
    line("среднего случайного билета (95 % интервал по погрешности коэффициентов), и ожидаемый");
    line(
        "выигрыш билета в этих разрядах за тираж, с моделью и без неё (выигрыши последней эпохи).");
    line("Шансы у всех билетов одинаковы; разница только в деньгах общих разрядов.");
    std::vector<size_t> order(tickets.size());
    std::iota(order.begin(), order.end(), 0);
    // Ranked by expected money rather than by one factor, as a ticket has a factor in every
    // modelled tier. Sorting indices leaves the tickets in place.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return tickets[a].ReturnWith > tickets[b].ReturnWith; });
    auto show = [&](const TicketPopularity& ticket) {
        std::string numbers;
        for (int n : ticket.Main)
            numbers += (numbers.empty() ? "" : " ") + std::to_string(n);
        if (ticket.Second > 0)
            numbers += " + " + std::to_string(ticket.Second);
        std::string factors;
        for (size_t t = 0; t < ticket.Factor.size(); ++t)
            factors += " " + h.Tiers[size_t(model.Tiers[t].Tier)].Name + ": " +
                       WithInterval(ticket.Factor[t], ticket.Low[t], ticket.High[t]) + ";";
        line("  " + numbers + " —" + factors + " выигрыш " + Fixed(ticket.ReturnWith, 3) +
             " против " + Fixed(ticket.ReturnWithout, 3));
    };
    // With fewer than ten tickets the lists overlap: of seven, the middle three appear in both.
    const size_t shown = std::min<size_t>(5, tickets.size());
    line("Наименее популярные (их выгоднее играть):");
    for (size_t i = 0; i < shown; ++i)
        show(tickets[order[i]]);
    line("Наиболее популярные (их лучше избегать):");
    for (size_t i = 0; i < shown; ++i)
        show(tickets[order[order.size() - 1 - i]]);
    // Both returns cover the modelled tiers alone, so their difference is what the choice of
    // numbers adds.
    const double edge = tickets[order.front()].ReturnWith - tickets[order.front()].ReturnWithout;
    line("Преимущество лучшего из билетов над средним: " + Fixed(edge, 3) +
         " за билет в тираж (в деньгах файла).");
    // A price of 0 or less means that none was given.
    if (price > 0) {
        // The average ticket's return in every tier, fixed ones included.
        double full = 0;
        for (size_t t = 0; t < h.Tiers.size(); ++t) {
            // Taken for every tier of the game, modelled or not, because the price pays for all of
            // them. A tier with nothing known adds nothing.
            const TierMoney money = LastEpochMoney(model, int(t));
            if (money.Known)
                full += h.Tiers[t].Probability * (h.Tiers[t].Shared
                                                      ? money.Pool / (1 + money.Winners)
                                                      : money.Pool / std::max(money.Winners, 1e-9));
        }
        line("Средний билет возвращает " + Fixed(full, 2) + " из цены " + Fixed(price, 2) +
             ": доля организатора " + Fixed(price - full, 2) + ".");
        // At a price of 100 and a return of 48 the organiser keeps 52, and an edge of 3 does not
        // cover it.
        line(edge < price - full ? "Преимущество не покрывает долю организатора: игра остаётся "
                                   "убыточной и с непопулярными билетами."
                                 : "Преимущество больше доли организатора (по этой оценке).");
    } else {
        line("Цена билета не задана (--price): долю организатора не с чем сравнить.");
    }
}

} // namespace

// Writes the opening, then a section per modelled tier, then the reasons for the tiers left out,
// and the tickets last. Without tickets or models it ends before that last part.
std::string PopularityReport(const PopularityModel& model,
                             const std::vector<TicketPopularity>& tickets, double price) {
    ReportLines line;
    // Epochs count from 0 and do not fall, so the last one plus 1 is their number; an empty
    // history counts as one.
    const int epochs = model.Epoch.empty() ? 1 : model.Epoch.back() + 1;
    HeaderLines(model, epochs, line);
    if (model.Tiers.empty())
        line("Ни один разряд с общим фондом не выигрывают в среднем хотя бы раз за тираж: "
             "модели нет.");
    for (const TierModel& tier : model.Tiers) {
        TierFitLines(model, tier, line);
        CalibrationLines(model, tier, line);
        // With a single epoch the table would have one row over all the tier's draws.
        if (epochs > 1)
            EpochLines(model, tier, epochs, line);
        line();
    }
    UnmodelledLines(model, line);
    if (tickets.empty() || model.Tiers.empty())
        return line.Text;
    TicketsLines(model, tickets, price, line);
    return line.Text;
}

// A tab-separated table of the draws held out, with two columns per modelled tier, observed and
// predicted.
std::string PopularityGrid(const PopularityModel& model) {
    const WinnerHistory& h = model.History;
    std::string text = "тираж\tдата";
    for (const TierModel& tier : model.Tiers)
        text += "\t" + h.Tiers[size_t(tier.Tier)].Name + " наблюдалось\t" +
                h.Tiers[size_t(tier.Tier)].Name + " предсказано";
    text += "\n";
    for (size_t d = size_t(model.FirstTest); d < h.Draws.size(); ++d) {
        text += h.Draws[d].Id + "\t" + h.Draws[d].Date;
        for (size_t t = 0; t < model.Tiers.size(); ++t) {
            const TierModel& tier = model.Tiers[t];
            // Relies on Test being ascending. A draw the tier could not use gets two empty cells,
            // which keeps the later columns in place.
            const bool known = std::binary_search(tier.Test.begin(), tier.Test.end(), int(d));
            text += "\t" + (known ? Fixed(h.Draws[d].Winners[size_t(tier.Tier)], 0) : "") + "\t" +
                    (known ? Fixed(PredictedWinners(model, int(t), int(d)), 1) : "");
        }
        text += "\n";
    }
    return text;
}

} // namespace tarvelo
