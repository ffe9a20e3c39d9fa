#include "significance/WalkForward.h"

#include "archive/Integer.h"
#include "archive/ReportFiles.h"
#include "backtest/NumberFormat.h"
#include "backtest/Selection.h"
#include "forecast/Combination.h"
#include "significance/ChanceLaw.h"
#include "stats/Ranking.h"
#include "stats/Report.h"
#include "window/Window.h"

#include <algorithm>

namespace tarvelo {

namespace {

constexpr std::int32_t FirstScoredRow = 4;
constexpr RuleId Rules[3] = {RuleId::Minimum, RuleId::Maximum, RuleId::Staleness};
constexpr const char* SeriesTitles[4] = {"Комбинационный прогноз", "Глобальный анализ по минимуму",
                                         "Глобальный анализ по максимуму",
                                         "Глобальный анализ по давности"};
constexpr const char* SeriesNames[4] = {"комбинация", "по минимуму", "по максимуму", "по давности"};

// A copy of the draws that shows only the rows before `row`.
ForecastsBefore ForecastFromPrefix(DrawArchive& prefix, std::int32_t row) {
    ForecastsBefore forecasts;
    prefix.DrawCount = row - 1;
    std::vector<std::int32_t> all;
    for (size_t i = 0; i < 3; ++i) {
        const RankingRule rule = RuleOf(Rules[i]);
        const SearchChoice choice = ChooseGlobal(prefix, rule);
        const Ranking ranking = rule(prefix, prefix.DrawCount);
        forecasts.ByRule[i].assign(ranking.Numbers.begin() + 1,
                                   ranking.Numbers.begin() + 1 + choice.Size);
        all.insert(all.end(), forecasts.ByRule[i].begin(), forecasts.ByRule[i].end());
    }
    if (prefix.DrawCount >= 1) {
        const tyr& last = prefix.Rows[static_cast<size_t>(prefix.DrawCount)];
        all.insert(all.end(), last.Numbers.begin() + 1, last.Numbers.begin() + 1 + prefix.K);
    }
    forecasts.Combination = WithoutRepeats(all);
    return forecasts;
}

std::int32_t HitsIn(const std::vector<std::int32_t>& forecast, const tyr& draw, std::int32_t k) {
    NumberSet drawn;
    for (std::int32_t c = 1; c <= k; ++c)
        drawn.Add(draw.Numbers[static_cast<size_t>(c)]);
    return static_cast<std::int32_t>(std::count_if(
        forecast.begin(), forecast.end(), [&](std::int32_t x) { return drawn.Contains(x); }));
}

class WalkForwardJob : public CheckJob {
  public:
    WalkForwardJob(const DrawArchive& archive, unsigned threads)
        : archive_(std::make_unique<DrawArchive>(archive)), threads_(threads) {}

    void Compute(CheckControl& control) override {
        rows_ = WalkForward(*archive_, threads_, control);
    }

    void Present(AppState& state, Window& window) const override {
        const DrawArchive& archive = *archive_;
        std::vector<std::int32_t> sizes;
        std::array<std::vector<std::int32_t>, 3> ruleSizes;
        std::int64_t hits = 0;
        std::array<std::int64_t, 3> ruleHits{};
        for (const ReplayScoreRow& row : rows_) {
            sizes.push_back(row.Size);
            hits += row.Hits;
            for (size_t i = 0; i < 3; ++i) {
                ruleSizes[i].push_back(row.RuleSizes[i]);
                ruleHits[i] += row.RuleHits[i];
            }
        }
        const auto seriesOf = [&](const std::vector<std::int32_t>& of, std::int64_t got) {
            return SeriesTotalOf(archive.N, archive.K, of, got);
        };
        const std::array<SeriesTotal, 4> totals = {
            seriesOf(sizes, hits), seriesOf(ruleSizes[0], ruleHits[0]),
            seriesOf(ruleSizes[1], ruleHits[1]), seriesOf(ruleSizes[2], ruleHits[2])};
        const SeriesTotal& combination = totals[0];
        std::string report = "Честный прогон прогнозов: тиражи №" + Dec(rows_.front().DrawNo) +
                             " - №" + Dec(rows_.back().DrawNo) + " (" +
                             Dec(static_cast<std::int64_t>(rows_.size())) +
                             "), каждый прогноз составлен только по тиражам до него\r\n";
        // The verdict can speak of either direction, so it rests on the two-sided p-values:
        // four forecasts, two tails each, within one level.
        double smallestTwoSided = 1;
        size_t extreme = 0;
        for (size_t i = 0; i < 4; ++i) {
            const SeriesTotal& total = totals[i];
            // Each forecast alone, before the correction: written as chances, not as p.
            report += std::string(SeriesTitles[i]) + ": попаданий - " + Dec(total.Hits) +
                      ", случайно ожидается - " + FormatFixed2(total.Expected) +
                      ", столько или больше - с вероятностью " + FormatProbability(total.P) +
                      ", столько или меньше - " + FormatProbability(total.Lower) + "\r\n";
            if (total.TwoSided < smallestTwoSided) {
                smallestTwoSided = total.TwoSided;
                extreme = i;
            }
        }
        const double overall = std::min(1.0, 4 * smallestTwoSided);
        report += "Самый далёкий от ожидаемого из четырёх прогнозов, в любую сторону, с поправкой "
                  "на их число: " +
                  FormatP(overall) + "\r\n";
        const bool worse =
            overall <= SignificanceLevel && totals[extreme].Lower < totals[extreme].P;
        if (worse)
            report += "Вывод: прогноз \"" + std::string(SeriesNames[extreme]) +
                      "\" попадает реже, чем наугад выбранные числа: так мало попаданий честная "
                      "лотерея даёт редко (не чаще, чем в 5% историй), " +
                      FormatP(overall) + ".\r\n";
        else
            report += VerdictLine(overall) + "\r\n";
        WriteReport(window, WalkForwardReport, report);

        const auto count = static_cast<int>(rows_.size());
        // One row per scored draw and the totals; four columns within the table's width.
        StartTable(window, count + 1,
                   {{"Тираж", 36}, {"Кол. номеров", 70}, {"Попадания", 58}, {"Ожидание", 52}});
        for (int i = 1; i <= count; ++i) {
            const ReplayScoreRow& row = rows_[static_cast<size_t>(i - 1)];
            window.GridSetCell(0, i, Dec(row.DrawNo));
            window.GridSetCell(1, i, Dec(row.Size));
            window.GridSetCell(2, i, Dec(row.Hits));
            window.GridSetCell(3, i, FormatFixed2(row.Expected));
        }
        std::int64_t totalSize = 0;
        for (const std::int32_t size : sizes)
            totalSize += size;
        window.GridSetCell(0, count + 1, "Итого");
        window.GridSetCell(1, count + 1, Dec(totalSize));
        window.GridSetCell(2, count + 1, Dec(combination.Hits));
        window.GridSetCell(3, count + 1, FormatFixed2(combination.Expected));

        state.LastReplay = rows_;
        state.LastCommand = {AnalysisKind::WalkForward};
        state.ChecksRun.push_back(CheckOutcome{
            worse ? "Честный прогон прогнозов (меньше ожидаемого)" : "Честный прогон прогнозов",
            overall});
    }

  private:
    std::unique_ptr<DrawArchive> archive_;
    unsigned threads_;
    std::vector<ReplayScoreRow> rows_;
};

} // namespace

ForecastsBefore ForecastFor(const DrawArchive& archive, std::int32_t row) {
    const auto prefix = std::make_unique<DrawArchive>(archive);
    return ForecastFromPrefix(*prefix, std::clamp(row, 1, archive.DrawCount + 1));
}

SeriesTotal SeriesTotalOf(std::int32_t n, std::int32_t k, std::span<const std::int32_t> sizes,
                          std::int64_t hits) {
    SeriesTotal total;
    total.Hits = hits;
    for (const std::int32_t size : sizes)
        total.Expected += static_cast<double>(size) * k / n;
    const std::vector<double> law = TotalHitsLaw(n, k, sizes);
    total.P = UpperTail(law, hits);
    double lower = 0;
    for (std::int64_t x = 0; x <= hits && x < static_cast<std::int64_t>(law.size()); ++x)
        lower += law[static_cast<size_t>(x)];
    total.Lower = std::min(1.0, lower);
    total.TwoSided = std::min(1.0, 2 * std::min(total.P, total.Lower));
    return total;
}

std::vector<ReplayScoreRow> WalkForward(const DrawArchive& archive, unsigned threads,
                                        CheckControl& control) {
    const std::int32_t count = std::max(0, archive.DrawCount - FirstScoredRow + 1);
    control.Total = count;
    std::vector<ReplayScoreRow> rows(static_cast<size_t>(count));
    std::vector<std::unique_ptr<DrawArchive>> scratch;
    for (unsigned w = 0; w < SpreadWorkers(count, threads); ++w)
        scratch.push_back(std::make_unique<DrawArchive>(archive));
    RunSpread(count, threads, control, [&](std::int32_t index, unsigned worker) {
        const std::int32_t r = FirstScoredRow + index;
        const ForecastsBefore forecasts = ForecastFromPrefix(*scratch[worker], r);
        const tyr& draw = archive.Rows[static_cast<size_t>(r)];
        ReplayScoreRow& row = rows[static_cast<size_t>(index)];
        row.DrawNo = draw.DrawNo;
        row.Size = static_cast<std::int32_t>(forecasts.Combination.size());
        row.Hits = HitsIn(forecasts.Combination, draw, archive.K);
        row.Expected = static_cast<double>(row.Size) * archive.K / archive.N;
        for (size_t i = 0; i < 3; ++i) {
            row.RuleSizes[i] = static_cast<std::int32_t>(forecasts.ByRule[i].size());
            row.RuleHits[i] = HitsIn(forecasts.ByRule[i], draw, archive.K);
        }
    });
    if (control.Cancelled())
        rows.clear();
    return rows;
}

std::unique_ptr<CheckJob> PrepareWalkForward(const AppState& state, Window& window,
                                             const CheckSettings& settings) {
    const DrawArchive& archive = state.Archive;
    if (!CheckFileLoaded(state, window))
        return nullptr;
    if (archive.DrawCount < FirstScoredRow) {
        window.ShowMessage(TooFewDrawsToReplayMessage);
        return nullptr;
    }
    return std::make_unique<WalkForwardJob>(archive, settings.Threads);
}

} // namespace tarvelo
