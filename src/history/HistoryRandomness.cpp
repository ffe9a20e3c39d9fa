/*
 * Tests the main numbers of a stored history for randomness, one epoch of rules at a time.
 * PrepareHistoryRandomness reads the draws into a tally per epoch and moves the list into a job;
 * Compute turns each tally into its statistics and simulates how many numbers a fair game leaves
 * outside the limits; Present writes the report, the table, the chart's counts and the entries in
 * ChecksRun. Compute has to finish before Present, which reads the results from the same list.
 */
#include "history/HistoryRandomness.h"

#include "archive/AppState.h"
#include "archive/ReportFiles.h"
#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "base/PValue.h"
#include "base/Plural.h"
#include "history/History.h"
#include "history/Messages.h"
#include "significance/Power.h"
#include "significance/Randomness.h"
#include "stats/Report.h"
#include "window/Window.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tarvelo {

namespace {

// With K 5, N 36, SecondK 1 and SecondN 4 the label is "5 из 36 + 1 из 4"; a SecondK of 0 leaves
// the second part out.
std::string EpochName(const StoredEpoch& epoch) {
    std::string text = Dec(epoch.K) + " из " + Dec(epoch.N);
    if (epoch.SecondK > 0)
        text += " + " + Dec(epoch.SecondK) + " из " + Dec(epoch.SecondN);
    if (!epoch.From.empty())
        text += ", с " + epoch.From + " по " + epoch.Until;
    return text;
}

// The draws of a draws file, to which the whole history's figures are compared.
constexpr std::int64_t FileDraws = MaxAcceptedDraws;

// Epoch and Tally are filled while the store is read; Result, Outside and Runs keep their defaults
// until Compute sets them.
struct EpochCheck {
    HistoryEpoch Epoch;
    RandomnessTally Tally;
    RandomnessResult Result;
    OutsideChance Outside;
    std::int32_t Runs = 0;
};

class HistoryRandomnessJob : public CheckJob {
  public:
    HistoryRandomnessJob(std::string shown, std::string game, std::vector<EpochCheck> epochs,
                         unsigned threads)
        : shown_(std::move(shown)), game_(std::move(game)), epochs_(std::move(epochs)),
          threads_(threads) {}

    void Compute(TaskControl& control) override {
        std::int64_t total = 0;
        // The runs are settled for all epochs first, because the total must be known before the
        // first step. Each epoch adds one step for its Result: epochs of 1000 and 400 runs give
        // 1402.
        for (EpochCheck& e : epochs_) {
            e.Runs = OutsideRunsFor(e.Epoch.Rules.K, e.Tally.Draws());
            total += e.Runs + 1;
        }
        control.Total = total;
        for (EpochCheck& e : epochs_) {
            // Epochs not reached before a stop keep a default Result and Outside.
            if (control.Cancelled())
                return;
            e.Result = e.Tally.Result();
            control.Step();
            e.Outside = OutsideCountChanceOver(e.Epoch.Rules.K, e.Epoch.Rules.N, e.Tally.Draws(),
                                               e.Runs, control, threads_);
        }
    }

    void Present(AppState& state, Window& window) const override {
        std::string report =
            "Случайность всей истории: история " + shown_ + ", игра " + game_ +
            "\r\nКаждая эпоха (время одних правил игры) проверяется по всем её "
            "тиражам отдельно: проверка не переходит через смену правил. "
            "Проверяются основные числа в порядке тиражей. Рядом с каждым "
            "p-уровнем - наименьшее отклонение, которое проверка замечает на этом числе "
            "тиражей с вероятностью 80%: меньшего она не заметила бы, и её «в пределах случая» "
            "о нём ничего не говорит.\r\n";
        for (const EpochCheck& e : epochs_)
            report += "\r\n" + EpochReport(e);
        WriteReport(window, HistoryRandomnessReport, report);

        StartTable(window, static_cast<int>(epochs_.size()),
                   {{"Эпоха", 200},
                    {"Тиражей", 60},
                    {"p частот", 70},
                    {"p повторов", 70},
                    {"p", 70},
                    {"Число заметно от", 100}});
        int row = 0;
        for (const EpochCheck& e : epochs_) {
            // Raised before the first cell is set, so the epochs fill rows from 1 on.
            ++row;
            window.GridSetCell(0, row, EpochName(e.Epoch.Rules));
            window.GridSetCell(1, row, Dec(e.Tally.Draws()));
            window.GridSetCell(2, row, FormatProbability(e.Result.FrequencyP));
            window.GridSetCell(3, row, FormatProbability(e.Result.RepeatsP));
            window.GridSetCell(4, row, FormatProbability(e.Result.OverallP));
            window.GridSetCell(5, row,
                               PercentTwoDigits(DetectableNumberBias(
                                   e.Epoch.Rules.K, e.Epoch.Rules.N, e.Tally.Draws())));
            state.ChecksRun.push_back(
                {"Случайность всей истории, " + EpochName(e.Epoch.Rules), e.Result.OverallP,
                 RandomnessDetectable(e.Epoch.Rules.K, e.Epoch.Rules.N, e.Tally.Draws())});
        }
        if (!epochs_.empty()) {
            // The chart shows the latest epoch, the one the original commands see.
            const EpochCheck& latest = epochs_.back();
            // The assignment below replaces the whole record with an empty Counts, so nothing of
            // an earlier run remains and the loop can take its bound from counts.N.
            HistoryCountsRecord& counts = state.LastHistoryCounts;
            counts = {EpochName(latest.Epoch.Rules),
                      latest.Epoch.Rules.K,
                      latest.Epoch.Rules.N,
                      latest.Tally.Draws(),
                      {}};
            // Result.Counts is indexed by the number itself, so its element 0 is passed over; in
            // the record number 1 stands at position 0.
            for (std::int32_t x = 1; x <= counts.N; ++x)
                counts.Counts.push_back(latest.Result.Counts[static_cast<size_t>(x)]);
        }
        state.LastCommand = {AnalysisKind::HistoryRandomness};
    }

  private:
    static std::string EpochReport(const EpochCheck& e) {
        const StoredEpoch& rules = e.Epoch.Rules;
        const RandomnessResult& r = e.Result;
        std::string text =
            "Эпоха " + EpochName(rules) + ": " + CountOf(e.Tally.Draws(), DrawsNominative) + "\r\n";
        // Numbers within a draw cannot repeat, so in a fair game X2 averages N-K, not N-1. For 5
        // of 36 the factor is 35/31: an average X2 of 31 becomes 35, the degrees of freedom.
        text +=
            "Частоты: X2 = " + FormatFixed2(r.PearsonX2) +
            ", с поправкой на тираж без повторов X2*(N-1)/(N-K) = " + FormatFixed2(r.CorrectedX2) +
            " при " + Dec(rules.N - 1) + " степенях свободы, " + FormatP(r.FrequencyP) + "\r\n";
        text += FrequencyPowerLine(rules.K, rules.N, e.Tally.Draws(), FileDraws);
        text += "Каждое число ожидается " + FormatFixed2(r.Expected) + " раз, 2 сигмы - от " +
                FormatFixed2(r.Expected - 2 * r.Sigma) + " до " +
                FormatFixed2(r.Expected + 2 * r.Sigma) + "\r\n";
        // r.Outside lists the numbers found beyond the limits, while e.Outside tells how many a
        // fair game would leave there. An expected 1.8 of 36 numbers prints as 5%.
        text += "Вне этих границ - " +
                CountOf(static_cast<std::int64_t>(r.Outside.size()), ValuesNominative) +
                " (у честной лотереи в среднем " + FormatFixed2(e.Outside.Expected) + ", это " +
                FormatFixed2(100 * e.Outside.Expected / rules.N) +
                "% чисел; в 95% её историй - от " + Dec(e.Outside.Low) + " до " +
                Dec(e.Outside.High) + ", по " + Dec(e.Runs) + " смоделированным историям)" +
                (r.Outside.empty() ? "" : ":") + "\r\n";
        if (!r.Outside.empty()) {
            std::string outside = NumberList(r.Outside);
            // Guarantees a line break after the list, so that the line on repeats starts on its
            // own.
            if (!outside.ends_with("\r\n"))
                outside += "\r\n";
            text += outside;
        }
        text += "Повторы: общих чисел у соседних тиражей - " + Dec(r.Repeats) +
                ", случайно ожидается - " + FormatFixed2(r.ExpectedRepeats) + ", " +
                FormatP(r.RepeatsP) + "\r\n";
        text += RepeatsPowerLine(rules.K, rules.N, e.Tally.Draws(), FileDraws);
        text +=
            "Меньший из двух p-уровней с поправкой на их число: " + FormatP(r.OverallP) + "\r\n";
        return text + VerdictLine(r.OverallP) + "\r\n";
    }

    std::string shown_;
    std::string game_;
    // Compute completes the elements in place. Present takes the last one as the latest epoch, so
    // the order from HistoryEpochs must be kept.
    std::vector<EpochCheck> epochs_;
    unsigned threads_;
};

} // namespace

std::unique_ptr<CheckJob> PrepareHistoryRandomness(const AppState& state, Window& window,
                                                   const CheckSettings& settings) {
    if (!state.History.Open()) {
        window.ShowMessage(NoHistoryOpenMessage);
        return nullptr;
    }
    // The store is read here, so that any refusal is the command's error; the worker only
    // computes.
    const std::string& history = state.History.File;
    std::vector<EpochCheck> epochs;
    for (const HistoryEpoch& epoch : HistoryEpochs(history, state.History.Game)) {
        // A new tally per epoch keeps the last draw under old rules from being paired with the
        // first under new ones. The reference e is used only until the next emplace_back, which
        // may move the elements.
        EpochCheck& e = epochs.emplace_back(
            EpochCheck{epoch, RandomnessTally(epoch.Rules.K, epoch.Rules.N), {}, {}, 0});
        ForEachEpochDraw(history, epoch, [&](const StoredDraw& draw) { e.Tally.Add(draw.Main); });
    }
    return std::make_unique<HistoryRandomnessJob>(state.History.Shown, state.History.Game,
                                                  std::move(epochs), settings.Threads);
}

} // namespace tarvelo
