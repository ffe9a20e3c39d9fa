/*
 * Holds the rows that describe the charts and answers every question about a chart by reading
 * them. A stored setting or the last command is turned into a ChartKind, and BuildChart takes that
 * kind to its row, checks the state and calls the row's builder. The order of the rows matters
 * twice: it is the order AvailableCharts returns, and FittingChart takes the first row that fits.
 */
#include "charts/ChartTable.h"

#include "charts/ChartParts.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace tarvelo {

namespace {

using namespace chart_parts;

// Serves as Ready where draws are all a chart needs: BuildChart has checked HasDraws by then, so
// the empty Missing text of those rows is never shown.
bool Always(const AppState&) {
    return true;
}

// A global back-test of two draws has no start draw to measure.
bool HasStarts(const AppState& state) {
    return HasGlobal(state) && state.Archive.DrawCount >= 3;
}

bool BacktestOrStarts(const AppState& state) {
    return HasBacktest(state) || HasStarts(state);
}

// Wider than BacktestOrStarts: after a global back-test of two draws the size chart is not listed,
// yet BuildChart still builds it when asked.
bool BacktestOrGlobal(const AppState& state) {
    return HasBacktest(state) || HasGlobal(state);
}

// Ordered as the chooser lists them. The old settings stored a chart as its ChartKind's value,
// so those values stay as they are.
const ChartRow Rows[] = {
    {ChartKind::Frequencies, "Частоты номеров", "frequencies",
     [](const AnalysisRecord& last) {
         // Rankings are split by rule between this row and the next, so a ranking fits exactly one
         // of them.
         return last.Kind == AnalysisKind::Ranking && last.Rule != RuleId::Staleness;
     },
     HasDraws, Always, "", FrequencyChart},
    {ChartKind::Staleness, "Давность номеров", "staleness",
     [](const AnalysisRecord& last) {
         return last.Kind == AnalysisKind::Ranking && last.Rule == RuleId::Staleness;
     },
     HasDraws, Always, "", StalenessChart},
    {ChartKind::EfficiencyBySize, "Эффективность по размеру прогноза", "efficiency-by-size",
     [](const AnalysisRecord& last) { return last.Kind == AnalysisKind::Backtest; },
     BacktestOrStarts, BacktestOrGlobal, NoBacktestText, SizeChart},
    {ChartKind::EfficiencyByStart, "Эффективность по начальному тиражу", "efficiency-by-start",
     [](const AnalysisRecord& last) { return last.Kind == AnalysisKind::GlobalBacktest; },
     HasStarts, HasGlobal, NoGlobalText, StartChart},
    {ChartKind::SearchChance, "Случай после поиска", "search-chance",
     [](const AnalysisRecord& last) { return last.Kind == AnalysisKind::Significance; }, HasSearch,
     HasSearch, NoSearchText, SearchChart},
    {ChartKind::Replay, "Честная проверка прогноза", "replay",
     [](const AnalysisRecord& last) { return last.Kind == AnalysisKind::WalkForward; }, HasReplay,
     HasReplay, NoReplayText, ReplayChart},
    {ChartKind::TicketsMoney, "Деньги билетов по тиражам", "tickets-money",
     [](const AnalysisRecord& last) { return last.Kind == AnalysisKind::Tickets; }, HasTickets,
     HasTickets, NoTicketsText, TicketsChart},
    {ChartKind::HistoryFrequencies, "Частоты номеров всей истории", "history-frequencies",
     [](const AnalysisRecord& last) { return last.Kind == AnalysisKind::HistoryRandomness; },
     HasHistoryCounts, HasHistoryCounts, NoHistoryCountsText, HistoryFrequencyChart},
};

} // namespace

std::span<const ChartRow> ChartRows() {
    return Rows;
}

const ChartRow* ChartRowOf(ChartKind kind) {
    // A linear search by Kind, so the rows need not follow the order of the enum's values.
    const auto row = std::ranges::find(Rows, kind, &ChartRow::Kind);
    return row == std::end(Rows) ? nullptr : &*row;
}

const char* ChartName(ChartKind kind) {
    const ChartRow* row = ChartRowOf(kind);
    return row ? row->Name : "";
}

const char* ChartKey(ChartKind kind) {
    const ChartRow* row = ChartRowOf(kind);
    return row ? row->Key : "";
}

std::optional<ChartKind> StoredChart(std::string_view stored) {
    for (const ChartRow& row : Rows)
        if (stored == row.Key)
            return row.Kind;
    // Not a key, so the text is tried as an old number, and all of it must be digits, with an
    // optional minus: "3" gives EfficiencyByStart, "3x" nothing, and "7" nothing because it lies
    // above TicketsMoney, which is 6. A negative number passes the upper limit but finds no row
    // below.
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    // Charts added since the settings keep keys were never stored as a number.
    if (ec != std::errc() || end != stored.data() + stored.size() ||
        value > static_cast<std::int32_t>(ChartKind::TicketsMoney))
        return std::nullopt;
    if (const ChartRow* row = ChartRowOf(static_cast<ChartKind>(value)))
        return row->Kind;
    return std::nullopt;
}

std::vector<ChartKind> AvailableCharts(const AppState& state) {
    std::vector<ChartKind> kinds;
    for (const ChartRow& row : Rows)
        if (row.Offered(state))
            kinds.push_back(row.Kind);
    return kinds;
}

ChartKind FittingChart(const AppState& state) {
    const auto fits = std::ranges::find_if(
        Rows, [&](const ChartRow& row) { return row.Fits(state.LastCommand); });
    // Just the first fitting row is considered; if it is not offered, no later row is tried. A
    // global back-test of two draws fits EfficiencyByStart, which needs three, so the answer is
    // Frequencies.
    if (fits == std::end(Rows) || !fits->Offered(state))
        return ChartKind::Frequencies;
    return fits->Kind;
}

ChartData BuildChart(const AppState& state, ChartKind kind, const ChartProgress& progress) {
    if (state.FileLoaded != 1)
        return Placeholder(kind, NoFileText);
    if (!HasDraws(state))
        return Placeholder(kind, NoDrawsText);
    const ChartRow* row = ChartRowOf(kind);
    if (!row)
        return Placeholder(kind, NoFileText);
    // The builders rely on this test and do not repeat it: ReplayChart, for one, takes the first
    // and last replay rows unchecked. The file and its draws are tested earlier, so the row's own
    // text appears only when the analysis itself is lacking.
    if (!row->Ready(state))
        return Placeholder(kind, row->Missing);
    return row->Build(state, progress);
}

} // namespace tarvelo
