#pragma once

#include "archive/Analysis.h"

#include <algorithm>
#include <any>
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarvelo {

// Limits of the data model. Tables are 1-based: slot 0 is never used.
inline constexpr int MaxK = 20;
inline constexpr int MaxN = 80;
inline constexpr int MaxAcceptedDraws = 200;
inline constexpr int MaxRows = 500;

// One draw.
// The two characters after a draw's numbers, never read: kept in the row itself, since every
// load would otherwise make and later free a string for each of 501 rows.
class DrawTail {
  public:
    DrawTail& operator=(std::string_view text) {
        size_ = static_cast<std::uint8_t>(std::min(text.size(), chars_.size()));
        std::copy_n(text.data(), size_, chars_.data());
        return *this;
    }
    std::string_view View() const { return {chars_.data(), size_}; }
    friend bool operator==(const DrawTail& tail, std::string_view text) {
        return tail.View() == text;
    }

  private:
    std::array<char, 2> chars_{};
    std::uint8_t size_ = 0;
};

struct tyr {
    std::int32_t DrawNo = 0;
    std::array<std::int32_t, MaxK + 1> Numbers{}; // slots 1..K
    DrawTail Tail;
};

struct DrawArchive {
    std::array<tyr, MaxRows + 1> Rows{}; // rows 1..DrawCount hold the loaded draws
    std::int32_t DrawCount = 0;
    std::int32_t K = 0;
    std::int32_t N = 0;
};

// A set of the integers 0..87; values outside are never members and adding one changes nothing.
class NumberSet {
  public:
    static constexpr int Size = 88;

    void Clear() { bits_.reset(); }
    void Add(std::int32_t value) {
        if (InRange(value))
            bits_.set(static_cast<size_t>(value));
    }
    bool Contains(std::int32_t value) const {
        return InRange(value) && bits_.test(static_cast<size_t>(value));
    }

  private:
    static bool InRange(std::int32_t value) { return value >= 0 && value < Size; }
    std::bitset<Size> bits_;
};

// The forecast for the draw after the last loaded one that every back-test leaves.
struct NextDrawForecastCells {
    std::array<std::int32_t, MaxN + 1> Numbers{}; // rank 1 in slot 1; slots above N hold 0
    std::int32_t Count = 0;
};

// The history that "Открыть" took the loaded draws from, when it took one rather than a draws
// file: what the commands beyond the original ones read besides those draws.
struct OpenedHistory {
    std::string File;  // its name in the current directory, which is its folder
    std::string Shown; // as it was chosen, for the reports
    std::string Game;  // the history's game of the loaded draws
    // The second field or bonus numbers of exactly the loaded draws, numbered as they are; null
    // when the history lacks them for any of them.
    std::shared_ptr<const DrawArchive> Second;

    bool Open() const { return !File.empty(); }
};

// Everything the commands share; one instance, owned by the main window.
struct AppState {
    DrawArchive Archive;
    std::int32_t FileLoaded = 0;
    std::int32_t DistinctCount = 0;
    std::int32_t ForwardCoverDraw = 0;
    std::int32_t BackwardCoverDraw = 0;
    NextDrawForecastCells NextDrawForecast;
    OpenedHistory History; // empty unless the loaded draws are a history's; cleared by every load

    // Set by each analysis as it ends, cleared by every load.
    AnalysisRecord LastCommand;
    AnalysisRecord LastBacktest;               // the last back-test from a draw or global back-test
    SearchChanceRecord LastSearchChance;       // Runs 0 until a significance run has ended
    std::vector<ReplayScoreRow> LastReplay;    // empty until an honest replay has ended
    std::vector<CheckOutcome> ChecksRun;       // every check that ended since the file was opened
    std::vector<std::int32_t> LastCombination; // the numbers of the last combination forecast
    HistoryCountsRecord LastHistoryCounts;     // Draws 0 until a whole history's check has ended
    // The money of the last check of tickets, empty until one has ended. Its record is a type of
    // src/tickets, which this layer cannot name: it is read and written only through
    // tickets/TicketsMoney.h.
    std::any LastTickets;

    // Counts the changes: a view of the state that saw this revision is up to date. Bumped only
    // through NoteStateChange.
    std::uint64_t Revision = 0;
};

// Records that the state may have changed, so that every view of it catches up. Every command
// run through the command table, every load (and so every import) and every check that presents
// its result passes here; a view compares revisions and never needs to know the fields.
inline void NoteStateChange(AppState& state) {
    ++state.Revision;
}

// A newly opened file starts with no analysis behind it.
inline void ForgetAnalyses(AppState& state) {
    state.LastCommand = {};
    state.LastBacktest = {};
    state.LastSearchChance = {};
    state.LastReplay.clear();
    state.ChecksRun.clear();
    state.LastCombination.clear();
    state.LastTickets.reset();
    state.LastHistoryCounts = {};
}

} // namespace tarvelo
