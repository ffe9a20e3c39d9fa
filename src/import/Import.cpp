#include "import/Import.h"

#include "base/Integer.h"
#include "import/Cells.h"
#include "import/ColumnGuess.h"
#include "import/ImportChoices.h"
#include "import/Messages.h"
#include "import/Order.h"
#include "import/PlanRows.h"

#include "base/CommandError.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <span>

namespace tarvelo {

namespace importing {

RowNumbers NumbersOf(const SourceTable& table, int row, const std::vector<NumberPick>& picks) {
    RowNumbers out;
    for (const NumberPick& pick : picks) {
        const std::string_view cell = CellOf(table, row, pick.Column);
        if (!cell.empty())
            out.Empty = false;
        const CellNumbers numbers = SplitNumbers(cell);
        size_t from = 0, to = numbers.Main;
        if (pick.First > 0) {
            from = static_cast<size_t>(pick.First - 1);
            to = static_cast<size_t>(pick.Last);
            if (numbers.Tokens.size() < to && out.Error.empty())
                out.Error =
                    TooFewInCellMessage(ColumnName(table, pick.Column),
                                        static_cast<long long>(numbers.Tokens.size()), pick.Last);
            to = std::min(to, numbers.Tokens.size());
        }
        for (size_t i = from; i < to; ++i) {
            if (!IsInteger(numbers.Tokens[i])) {
                if (out.Error.empty())
                    out.Error = NotANumberMessage(Quoted(numbers.Tokens[i]),
                                                  ColumnName(table, pick.Column));
                continue;
            }
            out.Numbers.push_back(ToInt(numbers.Tokens[i]));
        }
    }
    return out;
}

namespace {

template <typename Numbers>
std::string GameErrorOf(const Numbers& numbers, int K, int N, bool nGiven) {
    if (static_cast<int>(numbers.size()) != K)
        return CountMismatchReason(static_cast<long long>(numbers.size()), K);
    std::set<int> seen;
    for (const int value : numbers) {
        if (value == 0)
            return ZeroReason;
        if (value > MaxN)
            return AboveMaxNReason(value);
        if (nGiven && value > N)
            return AboveNReason(value, N);
        if (!seen.insert(value).second)
            return RepeatedNumberReason(value);
    }
    return {};
}

} // namespace

std::string GameError(std::span<const int> numbers, int K, int N, bool nGiven) {
    return GameErrorOf(numbers, K, N, nGiven);
}

std::string GameError(const DrawNumbers& numbers, int K, int N, bool nGiven) {
    return GameErrorOf(numbers, K, N, nGiven);
}

} // namespace importing

using namespace importing;

namespace {

// Marks the draws that repeat an earlier one as `Same` finds it, which `Hash` must agree with,
// notes them as repeats of the first and keeps that one.
template <typename Hash, typename Same>
void DropRepeats(const SourceTable& table, DrawRows& draws, std::vector<RowNote>& skipped,
                 const Hash& hash, const Same& same) {
    // One word a draw: the top of its hash above its index, sorted. Draws that share the top
    // (a repeat, or now and then two hashes that differ below it) are ordered again by their
    // whole hash, so that the draws are matched, and their repeats noted, in the order of whole
    // hashes and indexes as with a pair a draw, in half the memory.
    const int indexBits = std::max(1, static_cast<int>(std::bit_width(draws.Count())));
    const std::uint64_t indexMask = (std::uint64_t{1} << indexBits) - 1;
    std::vector<std::uint64_t> keys;
    keys.reserve(draws.Count());
    for (size_t i = 0; i < draws.Count(); ++i)
        if (const auto key = hash(i))
            keys.push_back((*key & ~indexMask) | i);
    std::sort(keys.begin(), keys.end());
    std::vector<bool> keep(draws.Count(), true);
    bool any = false;
    std::vector<std::pair<std::uint64_t, size_t>> run;
    for (size_t from = 0; from < keys.size();) {
        size_t to = from + 1;
        while (to < keys.size() && (keys[to] & ~indexMask) == (keys[from] & ~indexMask))
            ++to;
        run.clear();
        for (size_t k = from; to - from > 1 && k < to; ++k)
            run.emplace_back(*hash(keys[k] & indexMask), keys[k] & indexMask);
        std::sort(run.begin(), run.end());
        for (size_t a = 0; a < run.size();) {
            size_t b = a + 1;
            while (b < run.size() && run[b].first == run[a].first)
                ++b;
            // Within a run of equal hashes each draw is matched against the kept ones before it.
            for (size_t j = a + 1; j < b; ++j)
                for (size_t i = a; i < j; ++i)
                    if (keep[run[i].second] && same(run[i].second, run[j].second)) {
                        keep[run[j].second] = false;
                        skipped.push_back(
                            {table.Line(static_cast<size_t>(draws.Row[run[j].second])), "",
                             table.Line(static_cast<size_t>(draws.Row[run[i].second]))});
                        any = true;
                        break;
                    }
            a = b;
        }
        from = to;
    }
    if (any)
        draws.Keep(keep);
}

std::uint64_t HashText(std::uint64_t hash, std::string_view text) {
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return (hash ^ 0xFF) * 0x100000001B3ull; // a byte no UTF-8 text holds ends each part
}

// ---- the stages of a plan; each refuses by throwing ImportRefusal

// Which cells hold the main numbers.
void ChoosePicks(ImportPlan& plan, const ImportSettings& settings) {
    const SourceTable& table = plan.Table;
    if (!Trim(settings.Numbers).empty()) {
        try {
            plan.Picks = ParseNumberPicks(settings.Numbers, table, MainPicksSubject);
        } catch (const CommandError& error) {
            throw ImportRefusal(error.what());
        }
        plan.PicksFrom = "как задано";
    } else if (auto named = PicksFromNames(table); !named.empty()) {
        plan.Picks = std::move(named);
        plan.PicksFrom = "по названиям столбцов";
    } else if (auto cell = PicksFromCell(table)) {
        plan.Picks = std::move(*cell);
        plan.PicksFrom = "по данным: числа в одной ячейке";
    } else if (auto data = PicksFromData(table); !data.empty()) {
        plan.Picks = std::move(data);
        plan.PicksFrom = "по данным: столбцы разных целых чисел";
    } else {
        throw ImportRefusal(NoPicksMessage(), ImportHint::Numbers);
    }
}

// The rows that hold a draw, each once.
DrawRows CollectDraws(ImportPlan& plan, const std::vector<bool>& picked) {
    const SourceTable& table = plan.Table;
    DrawRows draws;
    size_t perRow = 0;
    for (const NumberPick& pick : plan.Picks)
        perRow += pick.First > 0 ? static_cast<size_t>(pick.Last - pick.First + 1) : 1;
    draws.Reserve(table.RowCount(), perRow);
    for (size_t r = 0; r < table.RowCount(); ++r) {
        const int row = static_cast<int>(r);
        if (table.Header && table.Width(r) == table.Names.size()) {
            bool same = true;
            for (size_t c = 0; same && c < table.Width(r); ++c)
                same = table.Cell(r, c) == table.Names[c];
            if (same) {
                plan.Skipped.push_back({table.Line(r), HeaderAgainNote, 0, SkipKind::HeaderAgain});
                continue;
            }
        }
        RowNumbers found = NumbersOf(table, row, plan.Picks);
        if (found.Empty) {
            plan.Skipped.push_back({table.Line(r), NoNumbersNote, 0, SkipKind::NoNumbers});
            continue;
        }
        draws.Add(row, std::move(found));
    }
    // A row written twice (two downloads joined, a copy pasted again) is one draw. Rows that
    // hold nothing but their numbers may repeat by chance and are kept.
    DropRepeats(
        table, draws, plan.Skipped,
        [&](size_t i) -> std::optional<std::uint64_t> {
            const auto r = static_cast<size_t>(draws.Row[i]);
            std::uint64_t hash = 0xCBF29CE484222325ull;
            bool more = false;
            for (size_t c = 0; c < table.Width(r); ++c) {
                more |= !picked[c] && !table.Cell(r, c).empty();
                hash = HashText(hash, table.Cell(r, c));
            }
            if (!more)
                return std::nullopt;
            return hash;
        },
        [&](size_t i, size_t j) {
            const auto a = static_cast<size_t>(draws.Row[i]);
            const auto b = static_cast<size_t>(draws.Row[j]);
            if (table.Width(a) != table.Width(b))
                return false;
            for (size_t c = 0; c < table.Width(a); ++c)
                if (table.Cell(a, c) != table.Cell(b, c))
                    return false;
            return true;
        });
    plan.DrawRowCount = static_cast<int>(draws.Count());
    if (draws.Count() == 0)
        throw ImportRefusal(NoDrawsInPicksMessage);
    return draws;
}

// The game's K: the count of numbers most rows give.
void FindK(ImportPlan& plan, const DrawRows& draws) {
    std::map<size_t, size_t> counts;
    for (size_t i = 0; i < draws.Count(); ++i)
        if (!draws.Error.contains(i))
            ++counts[draws.Numbers(i).size()];
    size_t K = 0, most = 0;
    for (const auto& [count, rows] : counts)
        if (rows > most) {
            K = count;
            most = rows;
        }
    plan.K = static_cast<int>(K);
    if (plan.K < 1) {
        // No row gave its numbers: the first one's fault says why.
        if (!draws.Error.empty()) {
            const auto& [i, error] = *draws.Error.begin();
            const int line = plan.Table.Line(static_cast<size_t>(draws.Row[i]));
            plan.Refused[line] = error;
            throw ImportRefusal("Строка " + Dec(line) + ": " + error + ". " + NumbersHint,
                                ImportHint::Numbers);
        }
        throw ImportRefusal(NoNumbersInCellsMessage(), ImportHint::Numbers);
    }
    if (plan.K > MaxK)
        throw ImportRefusal(TooManyNumbersMessage(plan.K));
}

// Draw ids, dates and times: columns that are not the numbers'.
void FindIdAndDates(ImportPlan& plan, const ImportSettings& settings, DrawRows& draws,
                    const std::vector<bool>& picked) {
    const SourceTable& table = plan.Table;
    for (int c = 0; c < ColumnCount(table); ++c) {
        if (picked[static_cast<size_t>(c)])
            continue;
        if (plan.IdColumn < 0 && RunsSteadily(table, draws.Row, c))
            plan.IdColumn = c;
        else if (plan.DateColumn < 0)
            if (auto found = ReadDateColumn(table, draws.Row, c, settings.Dates)) {
                plan.DateColumn = c;
                plan.DateReadings = std::move(found->Readings);
                plan.Dates = plan.DateReadings.front();
            }
    }
    if (plan.DateColumn < 0 && settings.Dates != DateOrder::Auto)
        throw ImportRefusal(NoDatesInOrderMessage(std::string(
                                ChoiceByValue<DateOrder>(DateOrderChoices, settings.Dates)->Label)),
                            ImportHint::DateFormat);
    if (plan.DateColumn >= 0)
        for (int c = 0; c < ColumnCount(table); ++c)
            if (!picked[static_cast<size_t>(c)] && c != plan.DateColumn &&
                std::all_of(draws.Row.begin(), draws.Row.end(),
                            [&](int r) { return ParseTime(CellOf(table, r, c)).has_value(); })) {
                plan.TimeColumn = c;
                break;
            }
    if (plan.IdColumn < 0 && plan.DateColumn < 0)
        return;
    // The same draw written twice with other notes beside it: the same id or the same day and
    // time, and the same numbers. Draws that share an id but not their numbers are extra draws.
    const auto key = [&](size_t i) -> std::optional<std::uint64_t> {
        const int r = draws.Row[i];
        std::uint64_t hash = 0xCBF29CE484222325ull;
        for (const int c : {plan.IdColumn, plan.DateColumn, plan.TimeColumn})
            if (c >= 0)
                hash = HashText(hash, CellOf(table, r, c));
        for (const int value : draws.Numbers(i))
            hash = (hash ^ static_cast<std::uint64_t>(value)) * 0x100000001B3ull;
        return hash;
    };
    DropRepeats(table, draws, plan.Skipped, key, [&](size_t i, size_t j) {
        for (const int c : {plan.IdColumn, plan.DateColumn, plan.TimeColumn})
            if (c >= 0 && CellOf(table, draws.Row[i], c) != CellOf(table, draws.Row[j], c))
                return false;
        const auto a = draws.Numbers(i), b = draws.Numbers(j);
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    });
    plan.DrawRowCount = static_cast<int>(draws.Count());
}

// The draws up to --until, oldest first; marks those after it.
void ApplyUntil(const ImportPlan& plan, const ImportSettings& settings, const DrawRows& draws,
                std::vector<std::uint32_t>& chronological, std::vector<bool>& afterUntil) {
    if (Trim(settings.Until).empty())
        return;
    const SourceTable& table = plan.Table;
    if (plan.DateColumn < 0)
        throw ImportRefusal(NoDateForUntilMessage);
    // The date as the source writes its dates, else in any form this reads.
    std::optional<std::int64_t> limit = ParseDate(settings.Until, *plan.Dates);
    for (const DateFormat& other : DateFormats())
        if (!limit)
            limit = ParseDate(settings.Until, other);
    if (!limit)
        throw ImportRefusal(NotADateMessage(Quoted(settings.Until)));
    const std::int64_t lastDay = *limit / 100000;
    const auto day = [&](size_t i) -> std::optional<std::int64_t> {
        const std::string_view date = CellOf(table, draws.Row[i], plan.DateColumn);
        if (BlankCell(date))
            return std::nullopt;
        return *ParseDate(date, *plan.Dates) / 100000;
    };
    // Undated rows are older than every dated one: before the date only when the oldest dated
    // draw is.
    std::optional<std::int64_t> oldest;
    for (const size_t i : chronological)
        if (const auto d = day(i); d && (!oldest || *d < *oldest))
            oldest = d;
    const bool undatedBefore = oldest && *oldest <= lastDay;
    size_t earliest = chronological.front();
    for (const size_t i : chronological)
        if (day(i)) {
            earliest = i;
            break;
        }
    std::erase_if(chronological, [&](size_t i) {
        const auto d = day(i);
        afterUntil[i] = d ? *d > lastDay : !undatedBefore;
        return afterUntil[i];
    });
    if (chronological.empty())
        throw ImportRefusal(NothingUntilMessage(
            Quoted(settings.Until), Quoted(CellOf(table, draws.Row[earliest], plan.DateColumn)),
            table.Line(static_cast<size_t>(draws.Row[earliest]))));
}

// The draws in time, those after --until set apart, and the window of the latest taken; or the
// refusal of one of these stages.
struct Chronology {
    std::vector<size_t> Window;
    std::vector<bool> AfterUntil;
    std::optional<ImportRefusal> Refusal;
};

Chronology Chronologically(ImportPlan& plan, const ImportSettings& settings,
                           const DrawRows& draws) {
    Chronology out;
    out.AfterUntil.assign(draws.Count(), false);
    try {
        std::vector<std::uint32_t> chronological = ResolveOrder(plan, settings, draws.Row);
        ApplyUntil(plan, settings, draws, chronological, out.AfterUntil);
        const size_t taken =
            settings.Whole
                ? chronological.size()
                : std::min(chronological.size(),
                           static_cast<size_t>(std::clamp(settings.Last, 1, ImportWindow)));
        out.Window.assign(chronological.end() - static_cast<long>(taken), chronological.end());
    } catch (const ImportRefusal& refusal) {
        out.Refusal = refusal;
    }
    return out;
}

// "«01.02.2024» (строка 3) — 2024-02-01 или 2024-01-02": the first draw's date that the two
// layouts read as different days.
std::string DateReadTwice(const ImportPlan& plan, const DrawRows& draws, const DateFormat& a,
                          const DateFormat& b) {
    for (const int r : draws.Row) {
        const std::string_view cell = CellOf(plan.Table, r, plan.DateColumn);
        if (BlankCell(cell))
            continue;
        const std::int64_t x = *ParseDate(cell, a), y = *ParseDate(cell, b);
        if (x / 100000 != y / 100000)
            return Quoted(cell) + " (строка " + Dec(plan.Table.Line(static_cast<size_t>(r))) +
                   ") — " + DayText(x) + " или " + DayText(y);
    }
    return {};
}

// Whether the column's dates, as `reading` reads them, never turn back along the file.
bool RunsOneWay(const ImportPlan& plan, const DrawRows& draws, const DateFormat& reading) {
    bool up = true, down = true;
    std::optional<std::int64_t> last;
    for (const int r : draws.Row) {
        const std::string_view cell = CellOf(plan.Table, r, plan.DateColumn);
        if (BlankCell(cell))
            continue;
        const std::int64_t key = *ParseDate(cell, reading);
        if (last) {
            up = up && key >= *last;
            down = down && key <= *last;
        }
        last = key;
    }
    return up || down;
}

// The draws in time under the column's reading. Where the data let the dates be read in several
// layouts, those under which the file's dates would jump back and forth are ruled out when
// another keeps them in order; of the rest, the preferred is taken when every one gives the same
// window (the same draws file), and the column is refused otherwise.
Chronology ChooseDateReading(ImportPlan& plan, const ImportSettings& settings,
                             const DrawRows& draws) {
    if (plan.DateReadings.size() > 1) {
        std::vector<DateFormat> steady;
        for (const DateFormat& reading : plan.DateReadings)
            if (RunsOneWay(plan, draws, reading))
                steady.push_back(reading);
        if (!steady.empty()) {
            plan.DateReadings = std::move(steady);
            plan.Dates = plan.DateReadings.front();
        }
    }
    const Chronology chosen = Chronologically(plan, settings, draws);
    if (plan.DateReadings.size() < 2)
        return chosen;
    const DrawOrder order = plan.Order;
    const std::string orderText = plan.OrderText;
    const bool guessed = plan.OrderGuessed;
    const DateFormat first = *plan.Dates;
    for (size_t k = 1; k < plan.DateReadings.size(); ++k) {
        plan.Dates = plan.DateReadings[k];
        const Chronology other = Chronologically(plan, settings, draws);
        const bool same = chosen.Refusal || other.Refusal
                              ? chosen.Refusal.has_value() == other.Refusal.has_value()
                              : other.Window == chosen.Window;
        if (same)
            continue;
        plan.Dates = first;
        std::string readings, choices;
        std::vector<DateOrder> orders;
        for (size_t i = 0; i < plan.DateReadings.size(); ++i) {
            const DateFormat& reading = plan.DateReadings[i];
            readings += (i == 0                              ? "как "
                         : i + 1 == plan.DateReadings.size() ? " или "
                                                             : ", ") +
                        DateFormatName(reading);
            const DateOrder choice = reading.Kind == DateFormat::DMY   ? DateOrder::DayFirst
                                     : reading.Kind == DateFormat::MDY ? DateOrder::MonthFirst
                                                                       : DateOrder::YearFirst;
            if (std::find(orders.begin(), orders.end(), choice) != orders.end())
                continue;
            orders.push_back(choice);
            const auto* label = ChoiceByValue<DateOrder>(DateOrderChoices, choice);
            choices += std::string(orders.size() == 1 ? "" : " или ") + std::string(label->Label) +
                       " (" + std::string(label->Key) + ")";
        }
        throw ImportRefusal(
            AmbiguousDatesMessage(ColumnName(plan.Table, plan.DateColumn), readings,
                                  DateReadTwice(plan, draws, first, plan.DateReadings[k]), choices),
            ImportHint::DateFormat);
    }
    plan.Dates = first;
    plan.Order = order;
    plan.OrderText = orderText;
    plan.OrderGuessed = guessed;
    return chosen;
}

// The game's N and every row the draws file cannot hold; refuses when one is among the taken.
void CheckGame(ImportPlan& plan, const ImportSettings& settings, const DrawRows& draws,
               const std::vector<size_t>& window, const std::vector<bool>& afterUntil) {
    const SourceTable& table = plan.Table;
    std::vector<bool> inWindow(draws.Count(), false);
    for (const size_t i : window)
        inWindow[i] = true;

    plan.NGiven = settings.N > 0;
    plan.N = settings.N;
    if (!plan.NGiven)
        for (const size_t i : window)
            if (!draws.Error.contains(i) && static_cast<int>(draws.Numbers(i).size()) == plan.K)
                for (const int value : draws.Numbers(i))
                    plan.N = std::max(plan.N, value);
    if (plan.NGiven && plan.N > MaxN)
        throw ImportRefusal(NTooLargeMessage(plan.N));

    int firstRefused = -1;
    size_t refusedInWindow = 0;
    for (size_t i = 0; i < draws.Count(); ++i) {
        const auto e = draws.Error.find(i);
        const std::string reason = e == draws.Error.end()
                                       ? GameError(draws.Numbers(i), plan.K, plan.N, plan.NGiven)
                                       : e->second;
        if (reason.empty())
            continue;
        const int line = table.Line(static_cast<size_t>(draws.Row[i]));
        plan.Refused[line] = reason;
        if (!inWindow[i]) {
            plan.Skipped.push_back({line,
                                    afterUntil[i] ? AfterUntilNote(reason, Quoted(settings.Until))
                                                  : OlderThanTakenNote(reason),
                                    0,
                                    afterUntil[i] ? SkipKind::AfterUntil : SkipKind::OlderFaulty});
            continue;
        }
        ++refusedInWindow;
        if (firstRefused < 0 || line < firstRefused)
            firstRefused = line;
    }
    std::sort(plan.Skipped.begin(), plan.Skipped.end(),
              [](const RowNote& a, const RowNote& b) { return a.Line < b.Line; });
    // A game numbered from 0 or beyond 80 is refused as a whole, naming where it shows.
    int zeroLine = 0, highLine = 0, high = 0;
    for (const size_t i : window) {
        const int line = table.Line(static_cast<size_t>(draws.Row[i]));
        for (const int value : draws.Numbers(i)) {
            if (value == 0 && (zeroLine == 0 || line < zeroLine))
                zeroLine = line;
            if (value > MaxN && value > high) {
                high = value;
                highLine = line;
            }
        }
    }
    plan.FromZero = zeroLine > 0;
    if (zeroLine > 0 || highLine > 0)
        throw ImportRefusal(GameOutOfRangeMessage(zeroLine, high, highLine));
    if (refusedInWindow > 0)
        throw ImportRefusal(RefusedRowsMessage(firstRefused, plan.Refused[firstRefused],
                                               static_cast<long long>(refusedInWindow)));
}

// The draws to write, with the source's own numbers when they run on by one and fit in four
// digits.
void NumberDraws(ImportPlan& plan, const DrawRows& draws, const std::vector<size_t>& window) {
    const SourceTable& table = plan.Table;
    std::vector<int> ids;
    if (plan.IdColumn >= 0)
        for (const size_t i : window)
            ids.push_back(ToInt(CellOf(table, draws.Row[i], plan.IdColumn)));
    bool keep = !ids.empty();
    for (size_t i = 0; keep && i < ids.size(); ++i)
        keep = ids[i] >= 1 && ids[i] <= 9999 && (i == 0 || ids[i] == ids[i - 1] + 1);
    plan.IdsKept = keep;
    for (size_t k = 0; k < window.size(); ++k) {
        const size_t i = window[k];
        const auto numbers = draws.Numbers(i);
        plan.Draws.push_back({table.Line(static_cast<size_t>(draws.Row[i])),
                              keep ? ids[k] : static_cast<int>(k) + 1,
                              std::vector<int>(numbers.begin(), numbers.end()),
                              {},
                              static_cast<size_t>(draws.Row[i])});
    }
    plan.IdsText = keep ? "номера тиражей из источника (" + ColumnName(table, plan.IdColumn) + ")"
                        : std::string("тиражи пронумерованы заново с 1: ") +
                              (plan.IdColumn < 0 ? "в источнике нет номера тиража"
                                                 : "номера источника не идут подряд по одному "
                                                   "или длиннее четырёх цифр");
}

void Plan(ImportPlan& plan, const ImportSettings& settings) {
    const SourceTable& table = plan.Table;
    for (const int line : table.Leading)
        plan.Skipped.push_back({line, NotATableRowNote, 0, SkipKind::NotATableRow});
    if (table.RowCount() == 0)
        throw ImportRefusal(NoDataRowsMessage);
    ChoosePicks(plan, settings);
    std::vector<bool> picked(table.ColumnCount(), false);
    for (const NumberPick& pick : plan.Picks)
        picked[static_cast<size_t>(pick.Column)] = true;
    DrawRows draws = CollectDraws(plan, picked);
    FindK(plan, draws);
    FindIdAndDates(plan, settings, draws, picked);
    const Chronology chosen = ChooseDateReading(plan, settings, draws);
    if (chosen.Refusal)
        throw *chosen.Refusal;
    CheckGame(plan, settings, draws, chosen.Window, chosen.AfterUntil);
    std::vector<std::vector<int>> second = TakeSecondPool(plan, settings, draws, chosen.Window);
    NumberDraws(plan, draws, chosen.Window);
    for (size_t k = 0; k < second.size(); ++k)
        plan.Draws[k].Second = std::move(second[k]);
}

} // namespace

namespace {

ImportPlan PlanOfTable(SourceTable table, const ImportSettings& settings) {
    ImportPlan plan;
    plan.Table = std::move(table);
    try {
        Plan(plan, settings);
    } catch (const ImportRefusal& refusal) {
        plan.Error = refusal.what();
        plan.Hint = refusal.Hint;
    }
    return plan;
}

} // namespace

ImportPlan PlanImport(std::string_view bytes, const ImportSettings& settings) {
    return PlanOfTable(ReadSourceTable(bytes, settings.Read), settings);
}

ImportPlan PlanImportReleasing(std::string bytes, const ImportSettings& settings) {
    SourceTable table = ReadSourceTable(bytes, settings.Read);
    // The table holds every cell: the file's bytes are not needed while the plan is made.
    std::string().swap(bytes);
    return PlanOfTable(std::move(table), settings);
}

} // namespace tarvelo
