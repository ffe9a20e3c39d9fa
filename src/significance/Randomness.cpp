#include "significance/Randomness.h"

#include "archive/Integer.h"
#include "archive/Plural.h"
#include "archive/ReportFiles.h"
#include "backtest/NumberFormat.h"
#include "significance/ChanceLaw.h"
#include "significance/Check.h"
#include "stats/Report.h"
#include "window/Window.h"

#include <boost/math/distributions/chi_squared.hpp>

#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

std::string HistoryVerdict(double p) {
    if (p <= SignificanceLevel)
        return "Вывод: тиражи не похожи на случайные, " + FormatP(p) + ".";
    return "Вывод: тиражи согласуются со случайными, " + FormatP(p) + ".";
}

class RandomnessJob : public CheckJob {
  public:
    explicit RandomnessJob(const DrawArchive& archive)
        : archive_(std::make_unique<DrawArchive>(archive)) {}

    void Compute(CheckControl& control) override {
        control.Total = 1;
        result_ = MeasureRandomness(*archive_);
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
        report += "Каждое число ожидается " + FormatFixed2(r.Expected) + " раз, 2 сигмы - от " +
                  FormatFixed2(r.Expected - 2 * r.Sigma) + " до " +
                  FormatFixed2(r.Expected + 2 * r.Sigma) + "\r\n";
        report += "Вне этих границ - " +
                  CountOf(static_cast<std::int64_t>(r.Outside.size()), ValuesNominative) +
                  " (случайно выходит около 5% чисел, около " +
                  Dec(std::llround(0.05 * archive.N)) + "):\r\n";
        std::string outside = NumberList(r.Outside);
        if (!outside.empty() && !outside.ends_with("\r\n"))
            outside += "\r\n";
        report += outside;
        report += "Повторы: общих чисел у соседних тиражей - " + Dec(r.Repeats) +
                  ", случайно ожидается - " + FormatFixed2(r.ExpectedRepeats) + ", " +
                  FormatP(r.RepeatsP) + "\r\n";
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
    }

  private:
    std::unique_ptr<DrawArchive> archive_;
    RandomnessResult result_;
};

} // namespace

RandomnessResult MeasureRandomness(const DrawArchive& archive) {
    RandomnessResult r;
    const std::int32_t d = archive.DrawCount;
    const std::int32_t k = archive.K;
    const std::int32_t n = archive.N;
    for (std::int32_t row = 1; row <= d; ++row)
        for (std::int32_t c = 1; c <= k; ++c) {
            const std::int32_t x =
                archive.Rows[static_cast<size_t>(row)].Numbers[static_cast<size_t>(c)];
            if (x >= 1 && x <= n)
                ++r.Counts[static_cast<size_t>(x)];
        }
    const double share = static_cast<double>(k) / n;
    r.Expected = d * share;
    r.Sigma = std::sqrt(d * share * (1 - share));
    // A lottery that draws every number every time, or nothing at all, leaves frequencies with
    // nothing to say.
    if (d >= 1 && k < n) {
        for (std::int32_t x = 1; x <= n; ++x) {
            const double gap = r.Counts[static_cast<size_t>(x)] - r.Expected;
            r.PearsonX2 += gap * gap / r.Expected;
            if (std::abs(gap) > 2 * r.Sigma)
                r.Outside.push_back(x);
        }
        r.CorrectedX2 = r.PearsonX2 * (n - 1) / (n - k);
        if (n >= 2) {
            const boost::math::chi_squared_distribution<double> law(n - 1);
            r.FrequencyP = boost::math::cdf(boost::math::complement(law, r.CorrectedX2));
        }
    }

    for (std::int32_t row = 2; row <= d; ++row) {
        NumberSet before;
        for (std::int32_t c = 1; c <= k; ++c)
            before.Add(archive.Rows[static_cast<size_t>(row - 1)].Numbers[static_cast<size_t>(c)]);
        for (std::int32_t c = 1; c <= k; ++c)
            if (before.Contains(
                    archive.Rows[static_cast<size_t>(row)].Numbers[static_cast<size_t>(c)]))
                ++r.Repeats;
    }
    if (d >= 2) {
        r.ExpectedRepeats = (d - 1) * share * k;
        const std::vector<double> law = TotalHitsLaw(n, k, k, d - 1);
        const double upper = UpperTail(law, r.Repeats);
        const double lower = 1 - UpperTail(law, r.Repeats + 1);
        r.RepeatsP = std::min(1.0, 2 * std::min(upper, lower));
    }
    r.OverallP = std::min(1.0, 2 * std::min(r.FrequencyP, r.RepeatsP));
    return r;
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
