#pragma once

#include "archive/AppState.h"

#include <any>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

// The last check of tickets against the history, as the chart of its money draws it: one entry
// per draw checked, oldest first.
struct TicketsMoneyRecord {
    std::vector<std::int32_t> DrawNo;
    std::vector<double> Won; // the set's winnings in the draw, shared prizes at expected share
    double SpentPerDraw = 0;
    double ExpectedPerDraw = 0; // chance's mean winnings in one draw, exact
    // The set's law of winnings in one draw, (amount, probability), and the seeded histories
    // drawn from it that gave the check's band: the chart's band comes from the same ones.
    std::vector<std::pair<double, double>> Law;
    std::int32_t Histories = 0;
    std::uint64_t Seed = 0;
    bool LawSimulated = false; // the law itself estimated from simulated draws
    std::string GameName;
    std::string Currency;
};

// The state keeps the record in a slot of its own type it cannot name (AppState sits below the
// features); these two are the only ways in and out of that slot.

// An empty record in place of the last one, for a check of tickets to fill.
inline TicketsMoneyRecord& FreshTicketsMoney(AppState& state) {
    return state.LastTickets.emplace<TicketsMoneyRecord>();
}

// The record of the last check of tickets since the file was opened, or null before one ended.
inline const TicketsMoneyRecord* LastTicketsMoney(const AppState& state) {
    return std::any_cast<TicketsMoneyRecord>(&state.LastTickets);
}

} // namespace tarvelo
