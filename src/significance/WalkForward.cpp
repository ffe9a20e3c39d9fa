#include "significance/WalkForward.h"

#include "archive/ReportFiles.h"
#include "backtest/Selection.h"
#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "base/Random.h"
#include "forecast/Combination.h"
#include "significance/ChanceLaw.h"
#include "significance/FairDraws.h"
#include "significance/Power.h"
#include "stats/Ranking.h"
#include "stats/Report.h"
#include "window/Window.h"

#include <algorithm>
#include <memory>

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

// The forecast sizes of series `series` (0 the combination, then the rules), one per row.
std::vector<std::int32_t> SizesOf(const std::vector<ReplayScoreRow>& rows, size_t series) {
    std::vector<std::int32_t> sizes;
    sizes.reserve(rows.size());
    for (const ReplayScoreRow& row : rows)
        sizes.push_back(series == 0 ? row.Size : row.RuleSizes[series - 1]);
    return sizes;
}

std::int32_t ScoredRows(const DrawArchive& archive) {
    return std::max(0, archive.DrawCount - FirstScoredRow + 1);
}

// Scores row FirstScoredRow + index of `archive`; `prefix` is a copy of it that the forecasts
// may cut (it may be the archive itself, whose rows past the cut are left as they are).
ReplayScoreRow ScoreRow(const DrawArchive& archive, DrawArchive& prefix, std::int32_t index) {
    const std::int32_t r = FirstScoredRow + index;
    const tyr draw = archive.Rows[static_cast<size_t>(r)];
    const ForecastsBefore forecasts = ForecastFromPrefix(prefix, r);
    ReplayScoreRow row;
    row.DrawNo = draw.DrawNo;
    row.Size = static_cast<std::int32_t>(forecasts.Combination.size());
    row.Hits = HitsIn(forecasts.Combination, draw, archive.K);
    row.Expected = static_cast<double>(row.Size) * archive.K / archive.N;
    for (size_t i = 0; i < 3; ++i) {
        row.RuleSizes[i] = static_cast<std::int32_t>(forecasts.ByRule[i].size());
        row.RuleHits[i] = HitsIn(forecasts.ByRule[i], draw, archive.K);
    }
    return row;
}

std::vector<ReplayScoreRow> ScoreAll(const DrawArchive& archive, unsigned threads,
                                     TaskControl& control) {
    const std::int32_t count = ScoredRows(archive);
    std::vector<ReplayScoreRow> rows(static_cast<size_t>(count));
    std::vector<std::unique_ptr<DrawArchive>> scratch;
    for (unsigned w = 0; w < SpreadWorkers(count, threads); ++w)
        scratch.push_back(std::make_unique<DrawArchive>(archive));
    RunSpread(count, threads, control, [&](std::int32_t index, unsigned worker) {
        rows[static_cast<size_t>(index)] = ScoreRow(archive, *scratch[worker], index);
    });
    if (control.Cancelled())
        rows.clear();
    return rows;
}

class WalkForwardJob : public CheckJob {
  public:
    WalkForwardJob(const DrawArchive& archive, const CheckSettings& settings)
        : archive_(std::make_unique<DrawArchive>(archive)), settings_(settings) {}

    void Compute(TaskControl& control) override {
        const DrawArchive& archive = *archive_;
        control.Total = ScoredRows(archive) + std::clamp(settings_.Runs, 1, ReplayRunsCap);
        rows_ = ScoreAll(archive, settings_.Threads, control);
        if (rows_.empty())
            return;
        chance_ = MeasureReplayChance(archive, FarthestTwoSided(archive.N, archive.K, rows_),
                                      settings_, control);
    }

    void Present(AppState& state, Window& window) const override {
        const DrawArchive& archive = *archive_;
        const std::array<SeriesTotal, 4> totals = SeriesTotals(archive.N, archive.K, rows_);
        const SeriesTotal& combination = totals[0];
        std::string report = "Честный прогон прогнозов: тиражи №" + Dec(rows_.front().DrawNo) +
                             " - №" + Dec(rows_.back().DrawNo) + " (" +
                             Dec(static_cast<std::int64_t>(rows_.size())) +
                             "), каждый прогноз составлен только по тиражам до него\r\n";
        double smallestTwoSided = 1;
        size_t extreme = 0;
        for (size_t i = 0; i < 4; ++i) {
            const SeriesTotal& total = totals[i];
            // Each forecast alone: written as chances, not as p (see the line after these).
            report += std::string(SeriesTitles[i]) + ": попаданий - " + Dec(total.Hits) +
                      ", случайно ожидается - " + FormatFixed2(total.Expected) +
                      ", столько или больше - с вероятностью " + FormatProbability(total.P) +
                      ", столько или меньше - " + FormatProbability(total.Lower) + "\r\n";
            if (total.TwoSided < smallestTwoSided) {
                smallestTwoSided = total.TwoSided;
                extreme = i;
            }
        }
        report += "Справка, а не проверка: эти вероятности верны для размеров, назначенных "
                  "заранее, а размер каждого прогноза подобран по тиражам до него. Вывод ниже "
                  "сравнивает этот прогон с честными лотереями, прогнанными точно так же.\r\n";
        report += "Честных историй - " + Dec(chance_.Runs) + ", зерно - " +
                  Dec(static_cast<std::int64_t>(chance_.Seed)) + "\r\n";
        report += "Историй, где самый далёкий от ожидаемого из четырёх прогнозов (в любую "
                  "сторону) не ближе к ожидаемому, чем здесь - " +
                  Dec(chance_.AtLeastAsFar) + " из " + Dec(chance_.Runs) + "\r\n";
        const double overall = chance_.P;
        report += "С учётом подбора размеров и числа прогнозов: " + FormatP(overall) + "\r\n";
        // The verdict looks at the farthest of the four series, so each is held to a quarter's
        // level, as Sidak's correction puts it.
        std::array<double, 4> edges{};
        for (size_t i = 0; i < 4; ++i)
            edges[i] = DetectableSeriesEdge(archive.K, archive.N, SizesOf(rows_, i), 4);
        report += "Заметно с вероятностью 80% при уровне 0.05 с учётом четырёх прогнозов на " +
                  CountOf(static_cast<std::int64_t>(rows_.size()), DrawsPrepositional) +
                  ": прогноз, числа которого выпадают чаще или реже, чем у честной лотереи, на ";
        for (size_t i = 0; i < 4; ++i)
            report +=
                (i == 0 ? "" : ", ") + PercentTwoDigits(edges[i]) + " (" + SeriesNames[i] + ")";
        report += "\r\n";
        // The verdict can speak of either direction, as the ranking above does.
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

        ShowTable(window, combination);

        state.LastReplay = rows_;
        state.LastCommand = {AnalysisKind::WalkForward};
        state.ChecksRun.push_back(CheckOutcome{
            worse ? "Честный прогон прогнозов (меньше ожидаемого)" : "Честный прогон прогнозов",
            overall, "комбинация на " + PercentTwoDigits(edges[0]) + " чаще или реже"});
    }

  private:
    // One row per scored draw and the totals.
    void ShowTable(Window& window, const SeriesTotal& combination) const {
        std::int64_t totalSize = 0;
        for (const ReplayScoreRow& row : rows_)
            totalSize += row.Size;
        const auto count = static_cast<int>(rows_.size());
        // Four columns within the table's width.
        StartTable(window, count + 1,
                   {{"Тираж", 36}, {"Кол. номеров", 70}, {"Попадания", 58}, {"Ожидание", 52}});
        for (int i = 1; i <= count; ++i) {
            const ReplayScoreRow& row = rows_[static_cast<size_t>(i - 1)];
            window.GridSetCell(0, i, Dec(row.DrawNo));
            window.GridSetCell(1, i, Dec(row.Size));
            window.GridSetCell(2, i, Dec(row.Hits));
            window.GridSetCell(3, i, FormatFixed2(row.Expected));
        }
        window.GridSetCell(0, count + 1, "Итого");
        window.GridSetCell(1, count + 1, Dec(totalSize));
        window.GridSetCell(2, count + 1, Dec(combination.Hits));
        window.GridSetCell(3, count + 1, FormatFixed2(combination.Expected));
    }

    std::unique_ptr<DrawArchive> archive_;
    CheckSettings settings_;
    std::vector<ReplayScoreRow> rows_;
    ReplayChance chance_;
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

std::array<SeriesTotal, 4> SeriesTotals(std::int32_t n, std::int32_t k,
                                        std::span<const ReplayScoreRow> rows) {
    std::array<std::vector<std::int32_t>, 4> sizes;
    std::array<std::int64_t, 4> hits{};
    for (const ReplayScoreRow& row : rows) {
        sizes[0].push_back(row.Size);
        hits[0] += row.Hits;
        for (size_t i = 0; i < 3; ++i) {
            sizes[i + 1].push_back(row.RuleSizes[i]);
            hits[i + 1] += row.RuleHits[i];
        }
    }
    std::array<SeriesTotal, 4> totals;
    for (size_t i = 0; i < 4; ++i)
        totals[i] = SeriesTotalOf(n, k, sizes[i], hits[i]);
    return totals;
}

double FarthestTwoSided(std::int32_t n, std::int32_t k, std::span<const ReplayScoreRow> rows) {
    double smallest = 1;
    for (const SeriesTotal& total : SeriesTotals(n, k, rows))
        smallest = std::min(smallest, total.TwoSided);
    return smallest;
}

std::vector<ReplayScoreRow> WalkForward(const DrawArchive& archive, unsigned threads,
                                        TaskControl& control) {
    control.Total = ScoredRows(archive);
    return ScoreAll(archive, threads, control);
}

ReplayChance MeasureReplayChance(const DrawArchive& archive, double observed,
                                 const CheckSettings& settings, TaskControl& control) {
    ReplayChance chance;
    const std::int32_t runs = std::clamp(settings.Runs, 1, ReplayRunsCap);
    const std::int32_t count = ScoredRows(archive);
    std::vector<double> farthest(static_cast<size_t>(runs));
    std::vector<std::unique_ptr<DrawArchive>> scratch;
    for (unsigned w = 0; w < SpreadWorkers(runs, settings.Threads); ++w)
        scratch.push_back(std::make_unique<DrawArchive>(archive));
    RunSpread(runs, settings.Threads, control, [&](std::int32_t run, unsigned worker) {
        DrawArchive& history = *scratch[worker];
        history.DrawCount = archive.DrawCount;
        std::mt19937_64 generator = RunGenerator(settings.Seed, static_cast<std::uint64_t>(run));
        FillFairDraws(history, generator);
        std::vector<ReplayScoreRow> rows(static_cast<size_t>(count));
        for (std::int32_t index = 0; index < count; ++index)
            rows[static_cast<size_t>(index)] = ScoreRow(history, history, index);
        farthest[static_cast<size_t>(run)] = FarthestTwoSided(archive.N, archive.K, rows);
    });
    if (control.Cancelled())
        return chance;
    chance.Runs = runs;
    chance.Seed = settings.Seed;
    // Two laws equal as fractions may differ in their last bits after summing in another order,
    // so a value within a hair of the observed one counts as a tie, and a tie counts against
    // the real history: the p can only err upwards.
    const double tie = observed * (1 + 1e-9);
    chance.AtLeastAsFar = static_cast<std::int32_t>(
        std::count_if(farthest.begin(), farthest.end(), [&](double f) { return f <= tie; }));
    chance.P = static_cast<double>(chance.AtLeastAsFar + 1) / (runs + 1);
    return chance;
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
    return std::make_unique<WalkForwardJob>(archive, settings);
}

} // namespace tarvelo
