/*
 * Tests whether the state holds what each chart needs, and supplies the placeholder and the
 * maximum that chart builders share. Every test of an analysis result also goes through HasDraws,
 * so a result still held in the state does not count without usable loaded draws.
 */
#include "charts/ChartParts.h"

#include "tickets/TicketsMoney.h"

#include <algorithm>

namespace tarvelo::chart_parts {

bool HasDraws(const AppState& state) {
    const DrawArchive& a = state.Archive;
    return state.FileLoaded == 1 && a.DrawCount >= 1 && a.DrawCount <= MaxAcceptedDraws &&
           a.K >= 1 && a.K <= MaxK && a.N >= a.K && a.N <= MaxN;
}

// A back-test from a draw whose start row the loaded draws still hold.
bool HasBacktest(const AppState& state) {
    const AnalysisRecord& last = state.LastBacktest;
    return HasDraws(state) && last.Kind == AnalysisKind::Backtest && last.StartRow >= 2 &&
           last.StartRow <= state.Archive.DrawCount;
}

bool HasGlobal(const AppState& state) {
    return HasDraws(state) && state.LastBacktest.Kind == AnalysisKind::GlobalBacktest;
}

bool HasSearch(const AppState& state) {
    // SearchChart takes the first and last of the sorted simulated values, so an empty list must
    // not get through.
    return HasDraws(state) && state.LastSearchChance.Runs > 0 &&
           !state.LastSearchChance.Simulated.empty();
}

bool HasReplay(const AppState& state) {
    return HasDraws(state) && !state.LastReplay.empty();
}

bool HasTickets(const AppState& state) {
    const TicketsMoneyRecord* money = LastTicketsMoney(state);
    if (!money)
        return false;
    const size_t draws = money->DrawNo.size();
    // Won must pair with DrawNo one to one, so unequal lengths rule the record out.
    return HasDraws(state) && draws > 0 && money->Won.size() == draws && !money->Law.empty() &&
           money->Histories >= 40;
}

bool HasHistoryCounts(const AppState& state) {
    const HistoryCountsRecord& counts = state.LastHistoryCounts;
    // K must be strictly below N here, while HasDraws accepts K equal to N.
    return HasDraws(state) && counts.Draws > 0 && counts.K < counts.N &&
           counts.Counts.size() == static_cast<size_t>(counts.N);
}

ChartData Placeholder(ChartKind kind, const char* text) {
    ChartData chart;
    chart.Kind = kind;
    chart.Placeholder = text;
    return chart;
}

// With no values in the lists the result is `start` itself; a NaN among them is passed over, as it
// never compares greater.
double Largest(double start, std::initializer_list<const std::vector<double>*> lists) {
    for (const auto* list : lists)
        for (const double v : *list)
            start = std::max(start, v);
    return start;
}

} // namespace tarvelo::chart_parts
