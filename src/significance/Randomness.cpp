#include "significance/Randomness.h"

#include "archive/ReportFiles.h"
#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "base/Random.h"
#include "significance/ChanceLaw.h"
#include "significance/Check.h"
#include "significance/FairDraws.h"
#include "significance/Power.h"
#include "stats/Report.h"
#include "window/Window.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace tarvelo {

namespace {

// The seed of the fair histories behind the range of numbers outside the 2-sigma band.
constexpr std::uint64_t OutsideSeed = 2;

// Whether a count lies outside Expected +- 2 Sigma.
bool IsOutside(std::int32_t count, double expected, double sigma) {
    return std::abs(count - expected) > 2 * sigma;
}

std::string HistoryVerdict(double p) {
    if (p <= SignificanceLevel)
        return "Вывод: честная лотерея даёт такие частоты и повторы редко (не чаще, чем в 5% "
               "историй), " +
               FormatP(p) + ".";
    return "Вывод: такие частоты и повторы честная лотерея даёт нередко (чаще, чем в 5% "
           "историй), " +
           FormatP(p) + ".";
}

class RandomnessJob : public CheckJob {
  public:
    explicit RandomnessJob(const DrawArchive& archive)
        : archive_(std::make_unique<DrawArchive>(archive)) {}

    void Compute(TaskControl& control) override {
        control.Total = 1;
        result_ = MeasureRandomness(*archive_);
        outside_ = OutsideCountChance(archive_->K, archive_->N, archive_->DrawCount);
        control.Step();
    }

    void Present(AppState& state, Window& window) const override {
        const DrawArchive& archive = *archive_;
        const RandomnessResult& r = result_;
        std::string report = "Случайность истории: " + CountOf(archive.DrawCount, DrawsNominative) +
                             ", " + Dec(archive.K) + " из " + Dec(archive.N) + "\r\n";
        report +=
            "Частоты: X2 = " + FormatFixed2(r.PearsonX2) +
            ", с поправкой на тираж без повторов X2*(N-1)/(N-K) = " + FormatFixed2(r.CorrectedX2) +
            " при " + Dec(archive.N - 1) + " степенях свободы, " + FormatP(r.FrequencyP) + "\r\n";
        report += FrequencyPowerLine(archive.K, archive.N, archive.DrawCount);
        report += "Каждое число ожидается " + FormatFixed2(r.Expected) + " раз, 2 сигмы - от " +
                  FormatFixed2(r.Expected - 2 * r.Sigma) + " до " +
                  FormatFixed2(r.Expected + 2 * r.Sigma) + "\r\n";
        report += "Вне этих границ - " +
                  CountOf(static_cast<std::int64_t>(r.Outside.size()), ValuesNominative) +
                  " (у честной лотереи в среднем " + FormatFixed2(outside_.Expected) + ", это " +
                  FormatFixed2(100 * outside_.Expected / archive.N) +
                  "% чисел; в 95% её историй - от " + Dec(outside_.Low) + " до " +
                  Dec(outside_.High) + "):\r\n";
        std::string outside = NumberList(r.Outside);
        if (!outside.empty() && !outside.ends_with("\r\n"))
            outside += "\r\n";
        report += outside;
        report += "Повторы: общих чисел у соседних тиражей - " + Dec(r.Repeats) +
                  ", случайно ожидается - " + FormatFixed2(r.ExpectedRepeats) + ", " +
                  FormatP(r.RepeatsP) + "\r\n";
        report += RepeatsPowerLine(archive.K, archive.N, archive.DrawCount);
        report +=
            "Меньший из двух p-уровней с поправкой на их число: " + FormatP(r.OverallP) + "\r\n";
        report += HistoryVerdict(r.OverallP) + "\r\n";
        WriteReport(window, RandomnessReport, report);

        StartTable(window, archive.N, {{"Число", 45}, {"Выпадений", 70}, {"Откл., сигм", 74}});
        for (std::int32_t x = 1; x <= archive.N; ++x) {
            const std::int32_t count = r.Counts[static_cast<size_t>(x)];
            window.GridSetCell(0, x, Dec(x));
            window.GridSetCell(1, x, Dec(count));
            window.GridSetCell(
                2, x, r.Sigma > 0 ? FormatFixed2((count - r.Expected) / r.Sigma) : FormatFixed2(0));
        }
        state.LastCommand = {AnalysisKind::Randomness};
        state.ChecksRun.push_back({"Случайность истории", r.OverallP,
                                   RandomnessDetectable(archive.K, archive.N, archive.DrawCount)});
    }

  private:
    std::unique_ptr<DrawArchive> archive_;
    RandomnessResult result_;
    OutsideChance outside_;
};

} // namespace

RandomnessResult MeasureRandomness(const DrawArchive& archive) {
    RandomnessTally tally(archive.K, archive.N);
    for (std::int32_t row = 1; row <= archive.DrawCount; ++row)
        tally.Add(std::span(archive.Rows[static_cast<size_t>(row)].Numbers)
                      .subspan(1, static_cast<size_t>(archive.K)));
    return tally.Result();
}

void RandomnessTally::Add(std::span<const std::int32_t> numbers) {
    NumberSet drawn;
    for (const std::int32_t x : numbers) {
        if (x >= 1 && x <= n_)
            ++counts_[static_cast<size_t>(x)];
        if (draws_ > 0 && previous_.Contains(x))
            ++repeats_;
        drawn.Add(x);
    }
    previous_ = drawn;
    ++draws_;
}

RandomnessResult RandomnessTally::Result() const {
    RandomnessResult r;
    r.Counts = counts_;
    r.Repeats = repeats_;
    const auto d = static_cast<double>(draws_);
    const std::int32_t k = k_;
    const std::int32_t n = n_;
    const double share = static_cast<double>(k) / n;
    r.Expected = d * share;
    r.Sigma = std::sqrt(d * share * (1 - share));
    // A lottery that draws every number every time, or nothing at all, leaves frequencies with
    // nothing to say.
    if (draws_ >= 1 && k < n) {
        for (std::int32_t x = 1; x <= n; ++x) {
            const double gap = r.Counts[static_cast<size_t>(x)] - r.Expected;
            r.PearsonX2 += gap * gap / r.Expected;
            if (IsOutside(r.Counts[static_cast<size_t>(x)], r.Expected, r.Sigma))
                r.Outside.push_back(x);
        }
        r.CorrectedX2 = r.PearsonX2 * (n - 1) / (n - k);
        if (n >= 2) {
            const boost::math::chi_squared_distribution<double> law(n - 1);
            r.FrequencyP = boost::math::cdf(boost::math::complement(law, r.CorrectedX2));
        }
    }
    if (draws_ >= 2) {
        r.ExpectedRepeats = (d - 1) * share * k;
        // A draws file's few hundred pairs take the whole law; a long history's would cost the
        // square of its range.
        ShiftedLaw law;
        if (draws_ - 1 <= MaxRows)
            law.P = TotalHitsLaw(n, k, k, static_cast<std::int32_t>(draws_ - 1));
        else
            law = TrimmedTotalHitsLaw(n, k, k, draws_ - 1);
        const double upper = UpperTail(law.P, r.Repeats - law.Offset);
        const double lower = 1 - UpperTail(law.P, r.Repeats + 1 - law.Offset);
        r.RepeatsP = std::min(1.0, 2 * std::min(upper, lower));
    }
    r.OverallP = std::min(1.0, 2 * std::min(r.FrequencyP, r.RepeatsP));
    return r;
}

OutsideChance OutsideCountChance(std::int32_t k, std::int32_t n, std::int32_t draws) {
    OutsideChance chance;
    if (draws < 1 || k < 1 || k >= n)
        return chance;
    const double share = static_cast<double>(k) / n;
    const double expected = draws * share;
    const double sigma = std::sqrt(draws * share * (1 - share));
    // One number's count: in each draw with probability K/N, independently.
    const std::vector<double> law = TotalHitsLaw(n, k, 1, draws);
    double tail = 0;
    for (size_t x = 0; x < law.size(); ++x)
        if (IsOutside(static_cast<std::int32_t>(x), expected, sigma))
            tail += law[x];
    chance.Expected = n * tail;

    // The counts of different numbers are tied (they add up to D K), so the spread of how many
    // lie outside is simulated.
    const auto history = std::make_unique<DrawArchive>();
    history->K = k;
    history->N = n;
    history->DrawCount = draws;
    std::vector<std::int32_t> outside(static_cast<size_t>(OutsideRuns));
    for (std::int32_t run = 0; run < OutsideRuns; ++run) {
        std::mt19937_64 generator = RunGenerator(OutsideSeed, static_cast<std::uint64_t>(run));
        FillFairDraws(*history, generator);
        std::array<std::int32_t, MaxN + 1> counts{};
        for (std::int32_t row = 1; row <= draws; ++row)
            for (std::int32_t c = 1; c <= k; ++c)
                ++counts[static_cast<size_t>(
                    history->Rows[static_cast<size_t>(row)].Numbers[static_cast<size_t>(c)])];
        for (std::int32_t x = 1; x <= n; ++x)
            outside[static_cast<size_t>(run)] +=
                IsOutside(counts[static_cast<size_t>(x)], expected, sigma);
    }
    std::sort(outside.begin(), outside.end());
    // Nearest ranks of 2.5 % and 97.5 %.
    chance.Low = outside[static_cast<size_t>(OutsideRuns * 25 / 1000)];
    chance.High = outside[static_cast<size_t>(OutsideRuns * 975 / 1000 - 1)];
    return chance;
}

std::int32_t OutsideRunsFor(std::int32_t k, std::int64_t draws) {
    const double numbers = static_cast<double>(std::max<std::int64_t>(draws, 1)) * std::max(k, 1);
    return static_cast<std::int32_t>(std::clamp(1e8 / numbers, 100.0, double{OutsideRuns}));
}

OutsideChance OutsideCountChanceOver(std::int32_t k, std::int32_t n, std::int64_t draws,
                                     std::int32_t runs, TaskControl& control, unsigned threads) {
    OutsideChance chance;
    if (draws < 1 || k < 1 || k >= n || runs < 1)
        return chance;
    const double share = static_cast<double>(k) / n;
    const double expected = static_cast<double>(draws) * share;
    const double sigma = std::sqrt(static_cast<double>(draws) * share * (1 - share));
    // One number's count is binomial: outside below E - 2 sigma or above E + 2 sigma.
    const boost::math::binomial_distribution<double> count(static_cast<double>(draws), share);
    const double below = std::ceil(expected - 2 * sigma) - 1;
    const double above = std::floor(expected + 2 * sigma) + 1;
    double tail = 0;
    if (below >= 0)
        tail += boost::math::cdf(count, below);
    if (above <= static_cast<double>(draws))
        tail += boost::math::cdf(boost::math::complement(count, above - 1));
    chance.Expected = n * tail;

    // Each history from its own generator, so that the threads never change the range.
    std::vector<std::int32_t> outside(static_cast<size_t>(runs));
    RunSpread(runs, threads, control, [&](std::int32_t run, unsigned) {
        std::mt19937_64 generator = RunGenerator(OutsideSeed, static_cast<std::uint64_t>(run));
        std::array<std::int32_t, MaxN + 1> pool{};
        std::iota(pool.begin(), pool.end(), 0);
        std::array<std::int32_t, MaxN + 1> counts{};
        for (std::int64_t draw = 0; draw < draws; ++draw)
            // The first K steps of a Fisher-Yates shuffle of whatever order the pool is in: a
            // fair K-subset every time.
            for (std::int32_t c = 1; c <= k; ++c) {
                const auto pick = static_cast<size_t>(c) +
                                  static_cast<size_t>(UniformBelow(
                                      generator, static_cast<std::uint64_t>(n - (c - 1))));
                std::swap(pool[static_cast<size_t>(c)], pool[pick]);
                ++counts[static_cast<size_t>(pool[static_cast<size_t>(c)])];
            }
        for (std::int32_t x = 1; x <= n; ++x)
            outside[static_cast<size_t>(run)] +=
                IsOutside(counts[static_cast<size_t>(x)], expected, sigma);
    });
    if (control.Cancelled())
        return {};
    std::sort(outside.begin(), outside.end());
    chance.Low = outside[static_cast<size_t>(runs) * 25 / 1000];
    chance.High = outside[std::max<size_t>(static_cast<size_t>(runs) * 975 / 1000, 1) - 1];
    return chance;
}

std::unique_ptr<CheckJob> PrepareRandomness(const AppState& state, Window& window,
                                            const CheckSettings&) {
    const DrawArchive& archive = state.Archive;
    if (!CheckFileLoaded(state, window))
        return nullptr;
    if (archive.DrawCount < 1) {
        window.ShowMessage(NoDrawsToTestMessage);
        return nullptr;
    }
    return std::make_unique<RandomnessJob>(archive);
}

} // namespace tarvelo
