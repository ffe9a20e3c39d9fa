#include "significance/Significance.h"

#include "archive/ReportFiles.h"
#include "backtest/Replay.h"
#include "backtest/Selection.h"
#include "base/CommandError.h"
#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "base/Random.h"
#include "significance/ChanceLaw.h"
#include "significance/FairDraws.h"
#include "significance/Power.h"
#include "stats/Report.h"
#include "window/Window.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace tarvelo {

namespace {

SearchChoice Choose(const DrawArchive& archive, const AnalysisRecord& of) {
    const RankingRule rule = RuleOf(of.Rule);
    return of.Kind == AnalysisKind::Backtest ? ChooseFromStart(archive, rule, of.StartRow)
                                             : ChooseGlobal(archive, rule);
}

ExactEfficiency ExactOf(const SearchChoice& choice) {
    return {choice.Hits, choice.Size, choice.Draws};
}

class SignificanceJob : public CheckJob {
  public:
    SignificanceJob(const DrawArchive& archive, const AnalysisRecord& of,
                    const CheckSettings& settings)
        : archive_(std::make_unique<DrawArchive>(archive)), of_(of), settings_(settings) {}

    void Compute(TaskControl& control) override {
        record_ = MeasureSearchChance(*archive_, of_, settings_, control);
    }

    void Present(AppState& state, Window& window) const override {
        const DrawArchive& archive = *archive_;
        const SearchChanceRecord& r = record_;
        std::vector<double> sorted = r.Simulated;
        std::sort(sorted.begin(), sorted.end());
        const std::int64_t atLeast = CountAtLeastObserved(r);
        const NominalChance nominal = NominalChanceOf(archive, r.ObservedExact);
        const std::int32_t firstDrawNo = archive.Rows[1].DrawNo;

        std::string report = "Проверка значимости: " + AnalysisName(archive, of_) + "\r\n";
        report += "Найденная эффективность - " + FormatFixed2(r.Observed) + "% при " +
                  CountOf(r.ObservedSize, NumbersPrepositional) + " прогноза, начало с тиража №" +
                  Dec(std::int64_t{firstDrawNo} + r.ObservedStartRow - 1) + "\r\n";
        report += "Теоретическая эффективность - " +
                  FormatFixed2(TheoreticalEfficiency(archive.K, archive.N)) + "%\r\n";
        // Kept apart from the verdict and not written as a p-value: it ignores the search, so
        // on fair histories it falls below 5 % far more often than one time in twenty.
        report += "Справка, а не проверка: размер и начало выбраны поиском по этим же тиражам, "
                  "а эта справка поиска не учитывает и вывода не даёт.\r\n";
        report += "Для заранее назначенного прогноза из " +
                  CountOf(r.ObservedSize, NumbersGenitive) + " на " +
                  CountOf(nominal.Draws, DrawsPrepositional) + " случай даёт от " +
                  FormatFixed2(nominal.BandLow) + "% до " + FormatFixed2(nominal.BandHigh) +
                  "% в 95% случаев, не меньше найденной - с вероятностью " +
                  FormatProbability(nominal.P) + "\r\n";
        report += "Случайных историй - " + Dec(r.Runs) + ", зерно - " +
                  Dec(static_cast<std::int64_t>(r.Seed)) + "\r\n";
        report += r.Shuffled ? "Нулевая гипотеза: те же тиражи в случайном порядке (частоты чисел "
                               "те же, проверяется только порядок тиражей)\r\n"
                             : "Нулевая гипотеза: честная лотерея " + Dec(archive.K) + " из " +
                                   Dec(archive.N) + ", " +
                                   CountOf(archive.DrawCount, DrawsNominative) + "\r\n";
        report += "Случай после такого же поиска: медиана - " +
                  FormatFixed2(SortedQuantile(sorted, 0.5)) + "%, 95% историй - не выше " +
                  FormatFixed2(SortedQuantile(sorted, 0.95)) + "%\r\n";
        report += "Историй с эффективностью не ниже найденной - " + Dec(atLeast) + " из " +
                  Dec(r.Runs) + "\r\n";
        report += "С учётом поиска: " + FormatP(r.AdjustedP) + "\r\n";
        // The search's own 95 % point is the share the real history must pass, so an edge is
        // measured against it and not against chance alone.
        const double edge =
            DetectableForecastEdge(archive.K, archive.N, r.ObservedSize, nominal.Draws,
                                   SortedQuantile(sorted, 0.95) / 100);
        const std::string detectable = "числа прогноза на " + PercentTwoDigits(edge) + " чаще";
        report += "Заметно с вероятностью 80% при уровне 0.05 с учётом поиска: прогноз из " +
                  CountOf(r.ObservedSize, NumbersGenitive) + " на " +
                  CountOf(nominal.Draws, DrawsPrepositional) + ", если его числа выпадают на " +
                  PercentTwoDigits(edge) + " чаще, чем у честной лотереи\r\n";
        if (of_.Kind == AnalysisKind::GlobalBacktest && !r.Shuffled) {
            const SearchFloor floor = GlobalSearchFloor(archive.K, archive.N);
            report += "Нижний предел p глобального анализа при " + Dec(archive.K) + " из " +
                      Dec(archive.N) + " - " + FormatProbability(floor.P) + " (" +
                      Dec(floor.Numerator) + "/" + Dec(floor.Denominator) +
                      " = (K/N)^2): его лучшее - 100%, когда первый номер прогноза выпал в каждом "
                      "из двух последних тиражей, а у честной лотереи это бывает с такой "
                      "вероятностью" +
                      (floor.P > SignificanceLevel
                           ? "; предел выше 0.05, и ниже 0.05 его p опускается только из-за "
                             "разброса случайных историй"
                           : "") +
                      ".\r\n";
            report += "Проверки, способные заметить закономерность: анализ от тиража, "
                      "назначенного заранее, и честный прогон прогнозов.\r\n";
        }
        report +=
            (r.Shuffled ? ShuffledVerdictLine(r.AdjustedP) : VerdictLine(r.AdjustedP)) + "\r\n";
        WriteReport(window, SignificanceReport, report);

        StartTable(window, r.Runs, {{"Прогон", 50}, {"Эффективность", 89}});
        for (std::int32_t i = 1; i <= r.Runs; ++i) {
            window.GridSetCell(0, i, Dec(i));
            window.GridSetCell(1, i, FormatFixed2(r.Simulated[static_cast<size_t>(i - 1)]));
        }
        state.LastSearchChance = r;
        state.LastCommand = {AnalysisKind::Significance, of_.Rule, of_.StartRow};
        state.ChecksRun.push_back(
            {"Значимость: " + AnalysisName(archive, of_) +
                 (r.Shuffled ? " (против тех же тиражей в случайном порядке)" : ""),
             r.AdjustedP, detectable});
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
                                       const CheckSettings& settings, TaskControl& control) {
    SearchChanceRecord record;
    record.Of = of;
    record.Seed = settings.Seed;
    record.Shuffled = settings.Shuffled;
    const SearchChoice observed = Choose(archive, of);
    record.Observed = observed.Efficiency;
    record.ObservedStartRow = observed.StartRow;
    record.ObservedSize = observed.Size;
    record.ObservedExact = ExactOf(observed);

    const std::int32_t runs = settings.Runs;
    control.Total = runs;
    record.Simulated.assign(static_cast<size_t>(runs), 0.0);
    record.SimulatedExact.assign(static_cast<size_t>(runs), {});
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
        const SearchChoice choice = Choose(history, of);
        record.Simulated[static_cast<size_t>(run)] = choice.Efficiency;
        record.SimulatedExact[static_cast<size_t>(run)] = ExactOf(choice);
    });
    if (control.Cancelled())
        return record;
    record.Runs = runs;
    record.AdjustedP = static_cast<double>(1 + CountAtLeastObserved(record)) / (runs + 1);
    return record;
}

std::int64_t CountAtLeastObserved(const SearchChanceRecord& record) {
    return std::count_if(
        record.SimulatedExact.begin(), record.SimulatedExact.end(),
        [&](const ExactEfficiency& e) { return CompareExact(e, record.ObservedExact) >= 0; });
}

NominalChance NominalChanceOf(const DrawArchive& archive, double efficiency, std::int32_t size,
                              std::int32_t startRow) {
    const std::int32_t draws = archive.DrawCount - startRow + 1;
    // E(M) is the mean of hits / M x 100 over T draws: total hits = E M T / 100, up to the
    // rounding of the sum.
    return NominalChanceOf(archive, {std::llround(efficiency * size * draws / 100), size, draws});
}

NominalChance NominalChanceOf(const DrawArchive& archive, const ExactEfficiency& chosen) {
    NominalChance chance;
    chance.Draws = chosen.Draws;
    const std::int32_t size = chosen.Size;
    if (size < 1 || chance.Draws < 1)
        return chance;
    chance.Hits = chosen.Hits;
    const std::vector<double> law = TotalHitsLaw(archive.N, archive.K, size, chance.Draws);
    chance.P = UpperTail(law, chance.Hits);
    const ChanceBand band = EfficiencyBand(archive.N, archive.K, size, chance.Draws);
    chance.BandLow = band.Low;
    chance.BandHigh = band.High;
    return chance;
}

SearchFloor GlobalSearchFloor(std::int32_t k, std::int32_t n) {
    SearchFloor floor;
    if (k < 1 || n < k)
        return floor;
    // One draw: the top-ranked number is one of the K drawn with probability K/N, whatever the
    // ranking, since the ranking knows only the draws before. Two draws: independently.
    const std::int64_t divisor = std::gcd(k, n);
    const std::int64_t top = k / divisor;
    const std::int64_t bottom = n / divisor;
    floor.Numerator = top * top;
    floor.Denominator = bottom * bottom;
    floor.P = static_cast<double>(floor.Numerator) / static_cast<double>(floor.Denominator);
    return floor;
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
