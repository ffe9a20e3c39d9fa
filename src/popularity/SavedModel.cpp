/*
 * Carries a fitted popularity model from the fit to later ticket ratings through a TOML text.
 * SavePopularity copies out of the full model what rating and reporting need, PopularityModelText
 * writes it, and ParsePopularityModel reads it back, throwing a CommandError on text it can't
 * accept. Parsing goes in a fixed order: the line check comes before the TOML parser, and the
 * matrix and features before the tiers whose array sizes depend on them. PopularityRater then
 * averages the model over random tickets once, in its constructor, and Rate divides each ticket's
 * prediction by that average.
 */
#include "popularity/SavedModel.h"

#include "base/CommandError.h"
#include "base/Utf8.h"
#include "popularity/Messages.h"
#include "textio/TextFile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>
#include <sstream>

namespace tarvelo {

namespace {

// Written as "format" and compared on reading; a file with another number is refused, so a change
// to the layout of the keys needs a new number here.
constexpr int ModelFormat = 1;
constexpr int RandomReference = 20000; // random tickets for the average ticket's popularity
// 32 << 20 is 33,554,432 bytes, passed as the limit when a model is read from disk.
constexpr size_t MaxModelBytes = size_t{32} << 20;

// A history with no draws, holding just the three sizes of the game. Loaded models have no history
// of their own, yet the feature functions and RandomCandidates take one.
WinnerHistory Matrix(int k, int n, int secondN) {
    WinnerHistory game;
    game.K = k, game.N = n, game.SecondN = secondN;
    return game;
}

// Empty for an index past the last draw, which happens when nothing is held out: FirstTest then
// equals the number of draws.
std::string DateOf(const WinnerHistory& h, size_t draw) {
    return draw < h.Draws.size() ? h.Draws[draw].Date : std::string();
}

// Serves strings as well as numbers: the feature names go through it too.
toml::array Numbers(const auto& values) {
    toml::array array;
    for (const auto& value : values)
        array.push_back(value);
    return array;
}

// The order value, low, high is the file's layout; Reader::Score takes the three back by position.
toml::array Score(const HeldOutScore& score) {
    return Numbers(std::vector<double>{score.Value, score.Low, score.High});
}

// The packaged TOML parser asserts on some malformed texts (a key outside ASCII, a table header
// without a key, a "}" where an array's value may stand), so a model must be made of the lines
// PopularityModelText writes before the parser sees it: comments, table headers, "key = value"
// with a value a string, a number, a flag or the start of an array, an array's values one a line
// and its closing bracket.
void CheckModelLines(std::string_view text, const std::string& shownName) {
    if (!ValidUtf8(text))
        throw CommandError(popularity_messages::BadModel(shownName, 0, "текст не в UTF-8"));
    // One scalar: a double-quoted string with backslash escapes, a single-quoted string without
    // them, inf or nan with an optional sign, a flag, or a decimal number. Other TOML forms, such
    // as dates, hexadecimal or digits split by underscores, don't match.
    static const std::string value =
        R"((?:"(?:[^"\\\x00-\x1f]|\\.)*"|'[^'\x00-\x1f]*'|[+-]?(?:inf|nan)|true|false|)"
        R"([+-]?[0-9]+(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?))";
    // The alternatives in order: a blank or comment line, a table header, a key with a scalar or
    // an array that may close on the same line or stay open, an array's value with an optional
    // comma, and a closing bracket. So "k = 6", "beta = [" and "0.25," pass, while "a = { b = 1 }"
    // doesn't. Static, so the expression is built once.
    static const std::regex line(
        R"(\s*(?:#[^\x00-\x08\x0a-\x1f\x7f]*)?|\[\[?[A-Za-z0-9_-]+\]\]?\s*)"
        R"(|\s*[A-Za-z0-9_-]+\s*=\s*(?:)" +
        value + R"(|\[\s*(?:)" + value + R"(\s*,\s*)*(?:)" + value +
        R"()?\s*\]?)\s*)"
        R"(|\s*)" +
        value + R"(\s*,?\s*|\s*\]\s*)");
    int number = 0;
    // Without a further newline, find returns npos and min turns it into the text's size, so the
    // last row needs no line end. For "a\nb" the rows end at 1 and 3, and at becomes 2, then 4,
    // which stops the loop.
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view row = text.substr(at, end - at);
        at = end + 1;
        ++number;
        // Lets a file with CRLF line ends through: the carriage return is dropped before matching.
        if (!row.empty() && row.back() == '\r')
            row.remove_suffix(1);
        if (!std::regex_match(row.begin(), row.end(), line))
            throw CommandError(popularity_messages::BadModel(
                shownName, number, "строка не из тех, что пишет tarvelo-cli popularity --save"));
    }
}

// Typed access to the parsed tables: a missing key, a wrong type or a value out of range ends in
// Fail, so callers use the results without checking again. It keeps a reference to the shown name,
// which must outlive the reader.
class Reader {
  public:
    explicit Reader(const std::string& shownName) : shown_(shownName) {}

    // Marked noreturn because the callers rely on it: Need dereferences its pointer right after
    // the check, and Number has no return after its last branch.
    [[noreturn]] void Fail(const std::string& what) const {
        throw CommandError(popularity_messages::BadModel(shown_, 0, what));
    }
    const toml::node& Need(const toml::table& table, std::string_view key) const {
        const toml::node* node = table.get(key);
        if (!node)
            Fail("нет ключа «" + std::string(key) + "»");
        return *node;
    }
    std::string String(const toml::table& table, std::string_view key) const {
        const std::optional<std::string> text = Need(table, key).value<std::string>();
        if (!text)
            Fail("«" + std::string(key) + "» — не строка");
        return *text;
    }
    // Both bounds are inclusive. Callers narrow the result to int, so the upper bound they pass
    // must fit one. A real such as 5.0 is refused, since as_integer looks at the stored type.
    long long Integer(const toml::table& table, std::string_view key, long long low,
                      long long high) const {
        const auto* number = Need(table, key).as_integer();
        if (!number || number->get() < low || number->get() > high)
            Fail("«" + std::string(key) + "» — не целое от " + std::to_string(low) + " до " +
                 std::to_string(high));
        return number->get();
    }
    // Takes a whole number too, so a hand-edited "alpha = 1" reads the same as "alpha = 1.0".
    double Number(const toml::node& node, std::string_view key) const {
        if (const auto* real = node.as_floating_point())
            return real->get();
        if (const auto* whole = node.as_integer())
            return double(whole->get());
        Fail("«" + std::string(key) + "» — не число");
    }
    double Number(const toml::table& table, std::string_view key) const {
        return Number(Need(table, key), key);
    }
    // The list must have exactly count entries, all finite: one infinity or NaN in the
    // coefficients or the covariance would spread into every factor computed from them.
    std::vector<double> Numbers(const toml::table& table, std::string_view key,
                                size_t count) const {
        const toml::array* array = Need(table, key).as_array();
        if (!array || array->size() != count)
            Fail("«" + std::string(key) + "» — не список из " + std::to_string(count) + " чисел");
        std::vector<double> values;
        for (const toml::node& node : *array) {
            values.push_back(Number(node, key));
            if (!std::isfinite(values.back()))
                Fail("в «" + std::string(key) + "» не конечное число");
        }
        return values;
    }
    HeldOutScore Score(const toml::table& table, std::string_view key) const {
        const std::vector<double> v = Numbers(table, key, 3);
        return {v[0], v[1], v[2]};
    }

  private:
    const std::string& shown_;
};

} // namespace

// Only the negative binomial fit of each tier is kept, with its scores; the Poisson, birthday and
// second-number fits stay behind. LastEpochMoney needs the full model, so the tier money is worked
// out here, before the history is gone.
SavedPopularity SavePopularity(const PopularityModel& model, const std::string& game) {
    const WinnerHistory& h = model.History;
    SavedPopularity saved;
    saved.Game = game;
    saved.Source = h.Source;
    saved.K = h.K, saved.N = h.N, saved.SecondN = h.SecondN;
    // A default tier, as in ParsePopularityModel: the two lists of names are compared there, so
    // both must be built the same way.
    WinnerTier any;
    saved.Features = FeatureNames(h, any);
    const size_t draws = h.Draws.size();
    // Taken from the actual split rather than from the share asked for: 1000 draws with FirstTest
    // 800 give 0.2. Without draws it is 0, which avoids dividing by zero.
    saved.Holdout = draws > 0 ? 1 - double(model.FirstTest) / double(draws) : 0;
    saved.FitDraws = model.FirstTest;
    saved.TestDraws = int(draws) - model.FirstTest;
    saved.FitFrom = DateOf(h, 0);
    saved.FitUntil = model.FirstTest > 0 ? DateOf(h, size_t(model.FirstTest) - 1) : "";
    saved.TestFrom = DateOf(h, size_t(model.FirstTest));
    saved.TestUntil = draws > 0 ? DateOf(h, draws - 1) : "";
    // The name is set only when sales were estimated and a tier for it exists.
    if (model.SalesEstimated && h.SalesTier >= 0)
        saved.SalesTier = h.Tiers[size_t(h.SalesTier)].Name;
    // The last draw of the whole history, held-out ones included, since tickets are rated as if
    // played right after it.
    if (!h.Draws.empty())
        saved.LastDraw = h.Draws.back().Main;
    for (const TierModel& tier : model.Tiers) {
        SavedTier out;
        out.Prize = h.Tiers[size_t(tier.Tier)];
        out.Alpha = tier.Nb.Alpha;
        out.Lambda = tier.Lambda;
        out.Beta = tier.Nb.Beta;
        // Kept as its upper triangle, so mirrored here: the saved model rates as this one does.
        out.Covariance = tier.Nb.Covariance.selfadjointView<Eigen::Upper>();
        out.NbVsNull = tier.NbVsNull;
        out.BirthdayVsNull = tier.BirthdayVsNull;
        out.NbVsBirthday = tier.NbVsBirthday;
        // These count the draws this tier used, whereas the model's own FitDraws and TestDraws
        // count the whole split.
        out.FitDraws = int(tier.Train.size());
        out.TestDraws = int(tier.Test.size());
        if (const TierMoney money = LastEpochMoney(model, tier.Tier); money.Known)
            out.Pool = money.Pool, out.Winners = money.Winners;
        saved.Tiers.push_back(std::move(out));
    }
    return saved;
}

std::string PopularityModelText(const SavedPopularity& model) {
    toml::table root;
    root.insert("format", ModelFormat);
    // A file name need not be UTF-8, and the reader takes nothing else.
    root.insert("game", RepairUtf8(model.Game));
    root.insert("source", RepairUtf8(model.Source));
    root.insert("k", model.K);
    root.insert("n", model.N);
    root.insert("second_n", model.SecondN);
    root.insert("features", Numbers(model.Features));
    root.insert("holdout", model.Holdout);
    root.insert("fit_from", model.FitFrom);
    root.insert("fit_until", model.FitUntil);
    root.insert("test_from", model.TestFrom);
    root.insert("test_until", model.TestUntil);
    root.insert("fit_draws", model.FitDraws);
    root.insert("test_draws", model.TestDraws);
    root.insert("sales_tier", model.SalesTier);
    root.insert("last_draw", Numbers(model.LastDraw));
    toml::array tiers;
    for (const SavedTier& tier : model.Tiers) {
        toml::table t;
        t.insert("name", RepairUtf8(tier.Prize.Name));
        t.insert("main_min", tier.Prize.MainMin);
        t.insert("main_max", tier.Prize.MainMax);
        t.insert("second", tier.Prize.Second);
        t.insert("probability", tier.Prize.Probability);
        t.insert("alpha", tier.Alpha);
        t.insert("ridge", tier.Lambda);
        t.insert("fit_draws", tier.FitDraws);
        t.insert("test_draws", tier.TestDraws);
        t.insert("nb_vs_null", Score(tier.NbVsNull));
        t.insert("birthday_vs_null", Score(tier.BirthdayVsNull));
        t.insert("nb_vs_birthday", Score(tier.NbVsBirthday));
        // A NaN pool marks money that isn't known. Both keys are then left out, and ReadSavedTier
        // takes a missing "pool" as the same thing.
        if (!std::isnan(tier.Pool)) {
            t.insert("pool", tier.Pool);
            t.insert("winners", tier.Winners);
        }
        t.insert("beta", Numbers(std::vector<double>(tier.Beta.begin(), tier.Beta.end())));
        // The matrix is symmetric, so p features need p(p+1)/2 numbers. For p = 3 the order is
        // (0,0), (0,1), (0,2), (1,1), (1,2), (2,2); ReadSavedTier must walk it the same way.
        std::vector<double> upper; // the covariance's upper triangle, row by row
        for (Eigen::Index i = 0; i < tier.Covariance.rows(); ++i)
            for (Eigen::Index j = i; j < tier.Covariance.cols(); ++j)
                upper.push_back(tier.Covariance(i, j));
        t.insert("covariance", Numbers(upper));
        tiers.push_back(std::move(t));
    }
    root.insert("tier", std::move(tiers));
    std::ostringstream out;
    out << "# Модель популярности билетов Tarvelo (tarvelo-cli popularity --save).\n"
           "# Ключи описаны в docs/popularity-model.md; коэффициенты — логарифмы множителей\n"
           "# числа победителей, по признакам списка features.\n"
        << root << '\n';
    return out.str();
}

namespace {

// The draw the factors are rated after, sorted.
void ReadLastDraw(const Reader& read, const toml::table& root, SavedPopularity& model) {
    // Either empty, for a model without draws, or exactly K numbers.
    const toml::array* last = read.Need(root, "last_draw").as_array();
    if (!last || (!last->empty() && int(last->size()) != model.K))
        read.Fail("«last_draw» — не " + std::to_string(model.K) + " чисел");
    for (const toml::node& node : *last) {
        // An element that doesn't convert to an integer becomes 0, which the range check below
        // refuses.
        const long long n = node.value<long long>().value_or(0);
        if (n < 1 || n > model.N)
            read.Fail("в «last_draw» число вне 1.." + std::to_string(model.N));
        model.LastDraw.push_back(int(n));
    }
    std::sort(model.LastDraw.begin(), model.LastDraw.end());
}

// Needs model.K and model.Features filled in already: they bound the match counts and fix the
// lengths of "beta" and "covariance".
SavedTier ReadSavedTier(const Reader& read, const toml::table& t, const SavedPopularity& model) {
    const size_t p = model.Features.size();
    SavedTier tier;
    tier.Prize.Name = read.String(t, "name");
    tier.Prize.MainMin = int(read.Integer(t, "main_min", 0, model.K));
    // Bounded below by the main_min just read, so the range of matches can't be reversed.
    tier.Prize.MainMax = int(read.Integer(t, "main_max", tier.Prize.MainMin, model.K));
    tier.Prize.Second = int(read.Integer(t, "second", -1, 1));
    tier.Prize.Probability = read.Number(t, "probability");
    // Written as a negated condition so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(tier.Prize.Probability > 0 && tier.Prize.Probability <= 1))
        read.Fail("«probability» разряда " + tier.Prize.Name + " — не вероятность");
    tier.Alpha = read.Number(t, "alpha");
    tier.Lambda = read.Number(t, "ridge");
    tier.FitDraws = int(read.Integer(t, "fit_draws", 0, 1'000'000'000));
    tier.TestDraws = int(read.Integer(t, "test_draws", 0, 1'000'000'000));
    tier.NbVsNull = read.Score(t, "nb_vs_null");
    tier.BirthdayVsNull = read.Score(t, "birthday_vs_null");
    tier.NbVsBirthday = read.Score(t, "nb_vs_birthday");
    // Money is optional, but a tier with "pool" must have "winners" as well.
    if (t.get("pool")) {
        tier.Pool = read.Number(t, "pool");
        tier.Winners = read.Number(t, "winners");
        if (!(tier.Pool >= 0 && tier.Winners >= 0))
            read.Fail("«pool» или «winners» разряда " + tier.Prize.Name + " меньше нуля");
    }
    const std::vector<double> beta = read.Numbers(t, "beta", p);
    tier.Beta = Eigen::Map<const Eigen::VectorXd>(beta.data(), Eigen::Index(p));
    const std::vector<double> upper = read.Numbers(t, "covariance", p * (p + 1) / 2);
    tier.Covariance.resize(Eigen::Index(p), Eigen::Index(p));
    size_t at = 0;
    // Fills both halves from the one stored triangle. With p = 3, upper[1] goes to (0,1) and
    // (1,0), and upper[3] to (1,1).
    for (Eigen::Index i = 0; i < Eigen::Index(p); ++i)
        for (Eigen::Index j = i; j < Eigen::Index(p); ++j)
            tier.Covariance(i, j) = tier.Covariance(j, i) = upper[at++];
    return tier;
}

} // namespace

SavedPopularity ParsePopularityModel(std::string_view text, const std::string& shownName) {
    CheckModelLines(text, shownName);
    toml::table root;
    try {
        root = toml::parse(text, shownName);
    } catch (const toml::parse_error& error) {
        // The parser's own error becomes a CommandError carrying the line where it stopped.
        throw CommandError(popularity_messages::BadModel(shownName, int(error.source().begin.line),
                                                         std::string(error.description())));
    }
    const Reader read(shownName);
    // The accepted range is far wider than the one supported number, so a file of another format
    // gets the message about versions instead of one about a bad integer.
    if (read.Integer(root, "format", 1, 1000) != ModelFormat)
        read.Fail("модель записана другой версией программы (format " +
                  std::to_string(read.Integer(root, "format", 1, 1000)) + ")");
    SavedPopularity model;
    model.Game = read.String(root, "game");
    model.Source = read.String(root, "source");
    model.K = int(read.Integer(root, "k", 1, 20));
    // N can't be below K, as a ticket has K numbers out of 1..N.
    model.N = int(read.Integer(root, "n", model.K, 127));
    model.SecondN = int(read.Integer(root, "second_n", 0, 99));
    const toml::array* features = read.Need(root, "features").as_array();
    if (!features)
        read.Fail("«features» — не список");
    for (const toml::node& node : *features)
        model.Features.push_back(node.value<std::string>().value_or(""));
    // Names are compared in order as well as by content, because coefficients are matched to
    // features by position alone: a moved feature would silently take another one's weight.
    const WinnerHistory game = Matrix(model.K, model.N, model.SecondN);
    const WinnerTier any;
    if (model.Features != FeatureNames(game, any))
        read.Fail("признаки модели не те, что у этой версии программы: постройте её заново");
    model.Holdout = read.Number(root, "holdout");
    model.FitFrom = read.String(root, "fit_from");
    model.FitUntil = read.String(root, "fit_until");
    model.TestFrom = read.String(root, "test_from");
    model.TestUntil = read.String(root, "test_until");
    model.FitDraws = int(read.Integer(root, "fit_draws", 0, 1'000'000'000));
    model.TestDraws = int(read.Integer(root, "test_draws", 0, 1'000'000'000));
    model.SalesTier = read.String(root, "sales_tier");
    ReadLastDraw(read, root, model);

    // A missing key, a plain value or an array of something other than tables is refused here,
    // which lets the loop dereference as_table without a check.
    const toml::node* tiers = root.get("tier");
    if (!tiers || !tiers->is_array_of_tables())
        read.Fail("нет разрядов [[tier]]");
    for (const toml::node& node : *tiers->as_array())
        model.Tiers.push_back(ReadSavedTier(read, *node.as_table(), model));
    return model;
}

SavedPopularity LoadPopularityModel(const std::string& path) {
    return ParsePopularityModel(ReadFileBytes(path, MaxModelBytes), path);
}

// For each tier, averages exp(x·beta) and the features x over the same random tickets. The seed is
// fixed, so ratings from one model don't shift between runs. The cost is RandomReference feature
// vectors per tier, paid once here rather than in each Rate call.
PopularityRater::PopularityRater(const SavedPopularity& model)
    : model_(model), game_(Matrix(model.K, model.N, model.SecondN)) {
    const auto reference = RandomCandidates(game_, RandomReference, 7);
    for (const SavedTier& tier : model.Tiers) {
        Reference r;
        r.MeanX = Eigen::VectorXd::Zero(tier.Beta.size());
        for (const auto& [main, second] : reference) {
            const Eigen::VectorXd x = CombinationFeatures(
                game_, tier.Prize, main, tier.Prize.Second == 1 ? second : AverageSecond,
                model.LastDraw);
            // The average is of the exponentials, not the exponential of the average score. Scores
            // of 0 and ln 4 give popularities 1 and 4 with mean 2.5, while the mean score would
            // give only 2.
            r.MeanExp += std::exp(x.dot(tier.Beta));
            r.MeanX += x;
        }
        r.MeanExp /= reference.size();
        r.MeanX /= double(reference.size());
        references_.push_back(std::move(r));
    }
}

// Returns one entry per tier, in the order of model.Tiers, which references_ shares. The features
// must be built exactly as in the constructor, or the ratio to the average loses its meaning.
std::vector<TicketFactor> PopularityRater::Rate(std::span<const int> main, int second) const {
    std::vector<TicketFactor> factors;
    for (size_t t = 0; t < model_.Tiers.size(); ++t) {
        const SavedTier& tier = model_.Tiers[t];
        // A tier won without the second number is won whatever the ticket's second number.
        const Eigen::VectorXd x =
            CombinationFeatures(game_, tier.Prize, main,
                                tier.Prize.Second == 1 ? second : AverageSecond, model_.LastDraw);
        // A ticket whose exp(x·beta) is 5 against a mean of 2.5 gets 2: twice the winners of an
        // average ticket.
        const double factor = std::exp(x.dot(tier.Beta)) / references_[t].MeanExp;
        // Uncertainty is measured on the difference from the average ticket, so a feature with the
        // same value on every ticket, like the intercept, adds nothing to it.
        const Eigen::VectorXd dx = x - references_[t].MeanX;
        // Rounding can push a variance near zero slightly below it, and the square root would then
        // be NaN.
        const double sd = std::sqrt(std::max(0.0, dx.dot(tier.Covariance * dx)));
        // A 95 % interval built on the log scale, so its ends stay positive and lie unevenly
        // around the factor: 2 with sd 0.1 gives about 1.64 to 2.43. The mean in the divisor is
        // treated as exact.
        factors.push_back({factor, factor * std::exp(-1.96 * sd), factor * std::exp(1.96 * sd)});
    }
    return factors;
}

} // namespace tarvelo
