/*
 * Turns the bytes of a delimited result file into draws in date order, with the winners and prizes
 * of each tier. Header names choose the columns, then each row becomes a draw or adds to Skipped.
 * N and SecondN grow from the numbers seen, so tier probabilities are computed after the last row,
 * and ClassifyTiers runs last because it needs both prizes and probabilities. A draw's Winners and
 * Prizes run parallel to Tiers, index for index, which is why unreadable cells are stored as
 * NotGiven and not left out.
 */
#include "popularity/WinnerHistory.h"

#include "base/Combinatorics.h"
#include "base/CommandError.h"
#include "import/Dates.h"
#include "import/SourceTable.h"
#include "popularity/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace tarvelo {

namespace {

// A comma counts as the decimal point, and spaces and apostrophes as thousands marks: "1 234,50"
// is read as 1234.50. A cell with both marks, such as "1,234.5", turns into "1.234.5" and is
// refused.
std::optional<double> ReadAmount(std::string_view cell) {
    std::string text(Trim(cell));
    if (text.empty())
        return std::nullopt;
    std::string digits;
    for (char c : text) {
        if (c == ',')
            digits += '.';
        else if (c != ' ' && c != '\'')
            digits += c;
    }
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    // strtod stops at the first character it cannot use, so leftover text refuses the whole cell;
    // isfinite is needed because strtod also accepts "inf" and "nan".
    if (end == digits.c_str() || *end != '\0' || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

std::optional<int> ReadCount(std::string_view cell) {
    const std::string_view text = Trim(cell);
    // Nine characters give at most 999999999, which fits an int, so atoi cannot overflow.
    if (!IsInteger(text) || text.size() > 9)
        return std::nullopt;
    return std::atoi(std::string(text).c_str());
}

// The number after `prefix` that ends the name, or -1.
int Suffix(const std::string& name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    const std::string rest = name.substr(prefix.size());
    return IsInteger(rest) && rest.size() <= 2 ? std::atoi(rest.c_str()) : -1;
}

// A tier with the columns it is read from; Prize stays -1 where no prize column was found, and its
// draws then get NotGiven.
struct TierColumns {
    WinnerTier Tier;
    int Winners = -1;
    int Prize = -1;
};

// The French 5/49 + 1/10 ranks since 2019: 5+C, 5, 4+C, 4, 3+C, 3, 2+C, 2, then 0 or 1 + C.
WinnerTier FrenchRank(int rank) {
    // Indexed by rank - 1, so the rank must be 1..9. Rank 3 gives 4 main numbers with the second
    // matched (odd rank), rank 4 the same 4 without it; rank 9 covers 0 or 1 main numbers.
    static constexpr int Main[9] = {5, 5, 4, 4, 3, 3, 2, 2, 1};
    WinnerTier tier;
    tier.Name = "ранг " + std::to_string(rank);
    tier.MainMax = Main[rank - 1];
    tier.MainMin = rank == 9 ? 0 : tier.MainMax;
    tier.Second = rank == 9 || rank % 2 == 1 ? 1 : 0;
    return tier;
}

// Where a result file keeps what a history of winners needs; -1 where it has no such column.
struct WinnerColumns {
    std::map<int, int> Balls; // position -> column
    int Second = -1, Date = -1, Id = -1, Sales = -1;
    std::vector<TierColumns> Tiers;
    bool French = false;
};

// Winner columns are known by their names only, so the first line is always the header; a
// short file may leave the delimiter to doubt, and the one that shows winner columns wins.
// The table comes with its names trimmed and in lower case.
SourceTable ReadWinnerTable(std::string_view bytes, std::vector<std::string>& names) {
    SourceTable table;
    // The empty optional comes first and leaves the choice of delimiter to the reader. If no
    // attempt passes the test below, the comma reading is returned, and the caller judges it by
    // the columns found.
    for (const std::optional<char> delimiter :
         {std::optional<char>{}, std::optional<char>(';'), std::optional<char>('\t'),
          std::optional<char>(',')}) {
        ReadSettings settings;
        settings.Header = true;
        settings.Delimiter = delimiter;
        table = ReadSourceTable(bytes, settings);
        names.clear();
        for (const std::string& name : table.Names)
            names.push_back(LowerCase(Trim(name)));
        // Under a wrong delimiter the header can stay one long name that still contains the word
        // looked for, so the word alone proves nothing; three names show that the line was really
        // split.
        if (names.size() >= 3 &&
            std::any_of(names.begin(), names.end(), [](const std::string& name) {
                return name.find("gagnant") != std::string::npos ||
                       name.find("угадал") != std::string::npos;
            }))
            break;
    }
    return table;
}

WinnerColumns FindWinnerColumns(const std::vector<std::string>& names) {
    WinnerColumns columns;
    // Tiers are added in column order, and that order fixes the tier index used from here on. A
    // repeated ball, date or sales name takes the later column, while a repeated winner column
    // adds another tier.
    for (int c = 0; c < int(names.size()); ++c) {
        const std::string& name = names[c];
        int at;
        if ((at = Suffix(name, "boule_")) > 0 || (at = Suffix(name, "шар ")) > 0)
            columns.Balls[at] = c;
        else if (name == "numero_chance")
            columns.Second = c;
        else if (name == "date_de_tirage" || name == "дата")
            columns.Date = c;
        else if (name == "annee_numero_de_tirage" || name == "тираж")
            columns.Id = c;
        else if (name == "продано билетов" || name == "tickets_sold")
            columns.Sales = c;
        else if ((at = Suffix(name, "nombre_de_gagnant_au_rang")) >= 1 && at <= 9) {
            TierColumns tier{FrenchRank(at), c, -1};
            // The prize is paired by rank number, wherever its column stands.
            for (int p = 0; p < int(names.size()); ++p)
                if (Suffix(names[p], "rapport_du_rang") == at)
                    tier.Prize = p;
            columns.Tiers.push_back(tier);
            columns.French = true;
        } else if (name.find("угадал") != std::string::npos && !name.empty() && name[0] >= '1' &&
                   name[0] <= '9') {
            TierColumns tier;
            const int m = name[0] - '0';
            tier.Tier.Name = std::to_string(m) + " угадано";
            tier.Tier.MainMin = tier.Tier.MainMax = m;
            tier.Winners = c;
            // Here the names carry no shared number to pair by, so a prize column is accepted only
            // directly to the right of its count.
            if (c + 1 < int(names.size()) && names[c + 1].find("выигрыш") != std::string::npos)
                tier.Prize = c + 1;
            columns.Tiers.push_back(tier);
        }
    }
    return columns;
}

// Row r as a draw; false when its numbers or its date cannot be read, and the row is skipped.
bool ReadWinnerDraw(const SourceTable& table, size_t r, const WinnerColumns& columns,
                    const std::optional<DateFormat>& dates, WinnerDraw& draw) {
    // A failed cell does not stop the reading: `ok` remembers it, and the caller drops the
    // half-filled draw.
    bool ok = true;
    for (const auto& [position, column] : columns.Balls) {
        const std::optional<int> number = ReadCount(table.Cell(r, column));
        ok = ok && number && *number >= 1 && *number <= 99;
        if (number)
            draw.Main.push_back(*number);
    }
    std::sort(draw.Main.begin(), draw.Main.end());
    // Equal numbers are neighbours after the sort, so a row that repeats a ball is refused. An
    // accepted row therefore has exactly one distinct number per ball column.
    ok = ok && std::adjacent_find(draw.Main.begin(), draw.Main.end()) == draw.Main.end();
    if (columns.Second >= 0) {
        const std::optional<int> chance = ReadCount(table.Cell(r, columns.Second));
        ok = ok && chance && *chance >= 1 && *chance <= 99;
        draw.Second = chance.value_or(0);
    }
    // Missing winners or prizes do not refuse the row; they become NotGiven and the tier indexes
    // stay aligned.
    for (const TierColumns& tier : columns.Tiers) {
        const std::optional<int> winners = ReadCount(table.Cell(r, tier.Winners));
        draw.Winners.push_back(winners ? double(*winners) : NotGiven);
        const std::optional<double> prize =
            tier.Prize >= 0 ? ReadAmount(table.Cell(r, tier.Prize)) : std::nullopt;
        draw.Prizes.push_back(prize.value_or(NotGiven));
    }
    if (columns.Sales >= 0)
        draw.Sales = ReadAmount(table.Cell(r, columns.Sales)).value_or(NotGiven);
    // Without a known date format DateKey stays 0 and the row is judged by its numbers alone.
    if (dates) {
        const std::optional<std::int64_t> key = ParseDate(table.Cell(r, columns.Date), *dates);
        ok = ok && key;
        if (key) {
            draw.DateKey = *key;
            draw.Date = DayText(*key);
        }
    }
    draw.Id =
        columns.Id >= 0 ? std::string(Trim(table.Cell(r, columns.Id))) : std::to_string(r + 1);
    return ok;
}

// Newest-first files are common; the key keeps draws of one day in the file's direction.
void OrderByDate(std::vector<WinnerDraw>& draws) {
    // Only the two ends are compared. Reversing must come before the stable sort: a file listing
    // day 2, day 1 second draw, day 1 first draw would otherwise keep the two draws of day 1 in
    // the wrong order.
    const bool newestFirst = draws.size() > 1 && draws.front().DateKey > draws.back().DateKey;
    if (newestFirst)
        std::reverse(draws.begin(), draws.end());
    std::stable_sort(draws.begin(), draws.end(), [](const WinnerDraw& a, const WinnerDraw& b) {
        return a.DateKey < b.DateKey;
    });
}

} // namespace

// For 5 of 49 and 1 of 10, five main numbers with the second matched give 1/1906884 x 1/10. The
// range 0..1 with the second matched adds two terms, 1764763/1906884, and a tenth of that is about
// 0.0925.
double TierProbability(const WinnerTier& tier, int k, int n, int secondN) {
    double main = 0;
    for (int m = tier.MainMin; m <= tier.MainMax; ++m)
        main += double(Binomial(k, m)) * double(Binomial(n - k, k - m));
    main /= double(Binomial(n, k));
    // A secondN of 0 must return here, whatever tier.Second says, or the next line would divide by
    // zero.
    if (tier.Second < 0 || secondN == 0)
        return main;
    return main * (tier.Second == 1 ? 1.0 / secondN : 1.0 - 1.0 / secondN);
}

// Needs Probability set in every tier and one prize slot per tier in every draw. SalesTier is left
// as it was when no tier turns out fixed.
void ClassifyTiers(WinnerHistory& history) {
    double best = 0;
    for (size_t t = 0; t < history.Tiers.size(); ++t) {
        int changes = 0, seen = 0;
        double last = NotGiven;
        for (const WinnerDraw& draw : history.Draws) {
            // A tier never won shows no prize; it says nothing of whether the prize is fixed.
            if (std::isnan(draw.Prizes[t]) || draw.Prizes[t] <= 0)
                continue;
            if (seen++ > 0 && draw.Prizes[t] != last)
                ++changes;
            last = draw.Prizes[t];
        }
        // Fixed means fewer than one change per 50 prizes seen: 100 prizes allow one change (50 <
        // 100) but not two. Up to 50 prizes must all be equal, and a tier with none seen counts as
        // shared.
        history.Tiers[t].Shared = !(seen > 0 && changes * 50 < seen);
        if (!history.Tiers[t].Shared && history.Tiers[t].Probability > best) {
            best = history.Tiers[t].Probability;
            history.SalesTier = int(t);
        }
    }
}

WinnerHistory ReadWinnerHistory(std::string_view bytes, std::string source) {
    std::vector<std::string> names;
    const SourceTable table = ReadWinnerTable(bytes, names);
    const WinnerColumns columns = FindWinnerColumns(names);
    if (columns.Tiers.empty())
        throw CommandError(popularity_messages::NoWinnerCounts(source));
    // The French ranks are defined for five main numbers, so another count of ball columns is
    // refused.
    if (columns.Balls.empty() || (columns.French && columns.Balls.size() != 5))
        throw CommandError(popularity_messages::NoBalls(source));
    WinnerHistory history;
    // Moved only now, since the errors above still need the name.
    history.Source = std::move(source);
    history.K = int(columns.Balls.size());
    std::vector<int> rows(table.RowCount());
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = int(r);
    const std::optional<DateFormat> dates =
        columns.Date >= 0 ? ColumnDateFormat(table, rows, columns.Date) : std::nullopt;
    for (size_t r = 0; r < table.RowCount(); ++r) {
        WinnerDraw draw;
        if (!ReadWinnerDraw(table, r, columns, dates, draw)) {
            ++history.Skipped;
            continue;
        }
        // Main is sorted and, with at least one ball column required above, not empty, so back()
        // is its largest number.
        history.N = std::max(history.N, draw.Main.back());
        history.SecondN = std::max(history.SecondN, draw.Second);
        history.Draws.push_back(std::move(draw));
    }
    if (dates)
        OrderByDate(history.Draws);
    // A short file may never show 49 or 10, and the smaller field would make the tiers look too
    // probable; larger numbers already seen are kept.
    if (columns.French)
        history.N = std::max(history.N, 49), history.SecondN = std::max(history.SecondN, 10);

    for (const TierColumns& tier : columns.Tiers) {
        history.Tiers.push_back(tier.Tier);
        history.Tiers.back().Probability =
            TierProbability(tier.Tier, history.K, history.N, history.SecondN);
    }
    ClassifyTiers(history);
    return history;
}

} // namespace tarvelo
