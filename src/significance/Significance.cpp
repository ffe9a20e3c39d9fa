#include "significance/Significance.h"

#include "archive/Integer.h"
#include "archive/Plural.h"
#include "archive/ReportFiles.h"
#include "backtest/NumberFormat.h"
#include "backtest/Replay.h"
#include "backtest/Selection.h"
#include "significance/ChanceLaw.h"
#include "significance/Random.h"
#include "stats/Report.h"
#include "window/CommandError.h"
#include "window/Window.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvelo {

namespace {

SearchChoice Choose(const DrawArchive& archive, const AnalysisRecord& of) {
    const RankingRule rule = RuleOf(of.Rule);
    return of.Kind == AnalysisKind::Backtest ? ChooseFromStart(archive, rule, of.StartRow)
                                             : ChooseGlobal(archive, rule);
}

class SignificanceJob : public CheckJob {
  public:
    SignificanceJob(const DrawArchive& archive, const AnalysisRecord& of,
                    const CheckSettings& settings)
        : archive_(std::make_unique<DrawArchive>(archive)), of_(of), settings_(settings) {}

    void Compute(CheckControl& control) override {
        record_ = MeasureSearchChance(*archive_, of_, settings_, control);
    }

    void Present(AppState& state, Window& window) const override {
        const DrawArchive& archive = *archive_;
        const SearchChanceRecord& r = record_;
        std::vector<double> sorted = r.Simulated;
        std::sort(sorted.begin(), sorted.end());
        const auto atLeast = static_cast<std::int64_t>(
            std::count_if(sorted.begin(), sorted.end(), [&](double e) { return e >= r.Observed; }));
        const NominalChance nominal =
            NominalChanceOf(archive, r.Observed, r.ObservedSize, r.ObservedStartRow);
        const std::int32_t firstDrawNo = archive.Rows[1].DrawNo;

        std::string report = "Проверка значимости: " + AnalysisName(archive, of_) + "\r\n";
        report += "Найденная эффективность - " + FormatFixed2(r.Observed) + "% при " +
                  CountOf(r.ObservedSize, NumbersPrepositional) + " прогноза, начало с тиража №" +
                  Dec(std::int64_t{firstDrawNo} + r.ObservedStartRow - 1) + "\r\n";
        report += "Теоретическая эффективность - " +
                  FormatFixed2(TheoreticalEfficiency(archive.K, archive.N)) + "%\r\n";
        report += "Случайных историй - " + Dec(r.Runs) + ", зерно - " +
                  Dec(static_cast<std::int64_t>(r.Seed)) + "\r\n";
        report += r.Shuffled ? "Нулевая гипотеза: те же тиражи в случайном порядке\r\n"
                             : "Нулевая гипотеза: честная лотерея " + Dec(archive.K) + " из " +
                                   Dec(archive.N) + ", " +
                                   CountOf(archive.DrawCount, DrawsNominative) + "\r\n";
        report += "Случай после такого же поиска: медиана - " +
                  FormatFixed2(SortedQuantile(sorted, 0.5)) + "%, 95% историй - не выше " +
                  FormatFixed2(SortedQuantile(sorted, 0.95)) + "%\r\n";
        report += "Историй с эффективностью не ниже найденной - " + Dec(atLeast) + " из " +
                  Dec(r.Runs) + "\r\n";
        report += "С учётом поиска: " + FormatP(r.AdjustedP) + "\r\n";
        report += "Без учёта поиска (только " + CountOf(r.ObservedSize, NumbersNominative) +
                  " на " + CountOf(nominal.Draws, DrawsPrepositional) + "): " + FormatP(nominal.P) +
                  ", случай даёт от " + FormatFixed2(nominal.BandLow) + "% до " +
                  FormatFixed2(nominal.BandHigh) + "% в 95% случаев\r\n";
        report += VerdictLine(r.AdjustedP) + "\r\n";
        WriteReport(window, SignificanceReport, report);

        StartTable(window, r.Runs, {{"Прогон", 50}, {"Эффективность", 89}});
        for (std::int32_t i = 1; i <= r.Runs; ++i) {
            window.GridSetCell(0, i, Dec(i));
            window.GridSetCell(1, i, FormatFixed2(r.Simulated[static_cast<size_t>(i - 1)]));
        }
        state.LastSearchChance = r;
        state.LastCommand = {AnalysisKind::Significance, of_.Rule, of_.StartRow};
    }

  private:
    std::unique_ptr<DrawArchive> archive_;
    AnalysisRecord of_;
    CheckSettings settings_;
    SearchChanceRecord record_;
};

} // namespace

std::string AnalysisName(const DrawArchive& archive, const AnalysisRecord& of) {
    if (of.Kind == AnalysisKind::Backtest)
        return std::string("анализ ") + RuleWords(of.Rule) + " от тиража №" +
               Dec(std::int64_t{archive.Rows[1].DrawNo} + of.StartRow - 1);
    return std::string("глобальный анализ ") + RuleWords(of.Rule);
}

SearchChanceRecord MeasureSearchChance(const DrawArchive& archive, const AnalysisRecord& of,
                                       const CheckSettings& settings, CheckControl& control) {
    SearchChanceRecord record;
    record.Of = of;
    record.Seed = settings.Seed;
    record.Shuffled = settings.Shuffled;
    const SearchChoice observed = Choose(archive, of);
    record.Observed = observed.Efficiency;
    record.ObservedStartRow = observed.StartRow;
    record.ObservedSize = observed.Size;

    const std::int32_t runs = settings.Runs;
    control.Total = runs;
    record.Simulated.assign(static_cast<size_t>(runs), 0.0);
    const unsigned workers = SpreadWorkers(runs, settings.Threads);
    std::vector<std::unique_ptr<DrawArchive>> scratch;
    for (unsigned w = 0; w < workers; ++w)
        scratch.push_back(std::make_unique<DrawArchive>(archive));
    RunSpread(runs, settings.Threads, control, [&](std::int32_t run, unsigned worker) {
        DrawArchive& history = *scratch[worker];
        std::mt19937_64 generator = RunGenerator(settings.Seed, static_cast<std::uint64_t>(run));
        if (settings.Shuffled) {
            // Every run shuffles the real order, whichever runs this worker did before.
            for (std::int32_t r = 1; r <= archive.DrawCount; ++r)
                history.Rows[static_cast<size_t>(r)].Numbers =
                    archive.Rows[static_cast<size_t>(r)].Numbers;
            ShuffleDraws(history, generator);
        } else {
            FillFairDraws(history, generator);
        }
        record.Simulated[static_cast<size_t>(run)] = Choose(history, of).Efficiency;
    });
    if (control.Cancelled())
        return record;
    record.Runs = runs;
    const auto atLeast = std::count_if(record.Simulated.begin(), record.Simulated.end(),
                                       [&](double e) { return e >= record.Observed; });
    record.AdjustedP = static_cast<double>(1 + atLeast) / (runs + 1);
    return record;
}

NominalChance NominalChanceOf(const DrawArchive& archive, double efficiency, std::int32_t size,
                              std::int32_t startRow) {
    NominalChance chance;
    chance.Draws = archive.DrawCount - startRow + 1;
    if (size < 1 || chance.Draws < 1)
        return chance;
    // E(M) is the mean of hits / M x 100 over T draws: total hits = E M T / 100, up to the
    // rounding of the sum.
    chance.Hits = std::llround(efficiency * size * chance.Draws / 100);
    const std::vector<double> law = TotalHitsLaw(archive.N, archive.K, size, chance.Draws);
    chance.P = UpperTail(law, chance.Hits);
    const ChanceBand band = EfficiencyBand(archive.N, archive.K, size, chance.Draws);
    chance.BandLow = band.Low;
    chance.BandHigh = band.High;
    return chance;
}

double SortedQuantile(const std::vector<double>& sorted, double q) {
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

std::unique_ptr<CheckJob> PrepareSignificance(const AppState& state, Window& window,
                                              const CheckSettings& settings) {
    const DrawArchive& archive = state.Archive;
    if (!CheckFileLoaded(state, window))
        return nullptr;
    const AnalysisRecord& of = state.LastBacktest;
    if (of.Kind != AnalysisKind::Backtest && of.Kind != AnalysisKind::GlobalBacktest) {
        window.ShowMessage(NoBacktestMessage);
        return nullptr;
    }
    if (settings.Runs < 1 || settings.Runs > CheckSettings::MaxRuns)
        throw CommandError(RunsOutOfRangeMessage);
    if (Choose(archive, of).StartRow == 0) {
        window.ShowMessage(NoStartToTestMessage);
        return nullptr;
    }
    return std::make_unique<SignificanceJob>(archive, of, settings);
}

} // namespace tarvelo
