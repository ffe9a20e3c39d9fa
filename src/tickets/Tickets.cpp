#include "tickets/Tickets.h"

#include "base/Combinatorics.h"
#include "base/CommandError.h"
#include "base/CpuFeatures.h"
#include "base/Integer.h"
#include "base/Plural.h"
#include "base/Utf8.h"
#include "textio/Messages.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"
#include "tickets/Game.h"
#include "tickets/Messages.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvelo {

namespace {

constexpr size_t MaxTicketsBytes = 4 << 20;

// Every k-subset of `numbers`, in order, as masks.
std::vector<NumberBits> Combinations(const std::vector<int>& numbers, int k) {
    std::vector<NumberBits> masks;
    std::vector<int> index(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i)
        index[static_cast<size_t>(i)] = i;
    const int n = static_cast<int>(numbers.size());
    while (true) {
        NumberBits mask;
        for (int i : index)
            mask.Add(numbers[static_cast<size_t>(i)]);
        masks.push_back(mask);
        int i = k - 1;
        while (i >= 0 && index[static_cast<size_t>(i)] == n - k + i)
            --i;
        if (i < 0)
            return masks;
        ++index[static_cast<size_t>(i)];
        for (int j = i + 1; j < k; ++j)
            index[static_cast<size_t>(j)] = index[static_cast<size_t>(j - 1)] + 1;
    }
}

// Why a line is no ticket; caught where the line is checked.
struct LineRefusal {
    std::string Reason;
};

[[noreturn]] void Fail(const std::string& what) {
    throw LineRefusal{what};
}

bool IsNumberSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

std::vector<int> Numbers(std::string_view text, int highest, const char* pool) {
    const NumberRunsReading reading = ReadNumberRuns(text);
    if (!reading.Refusal.empty())
        Fail(reading.Refusal);
    std::vector<int> numbers;
    for (const NumberRun& run : reading.Runs) {
        if (run.First != run.Last && (run.First < 1 || run.Last > highest))
            Fail("диапазон «" + std::string(run.Text) + "» выходит за пределы " + pool +
                 " (от 1 до " + std::to_string(highest) + ").");
        for (int number = run.First; number <= run.Last; ++number) {
            if (number < 1 || number > highest)
                Fail("число " + std::to_string(number) + " вне " + pool + " (от 1 до " +
                     std::to_string(highest) + ").");
            if (std::find(numbers.begin(), numbers.end(), number) != numbers.end())
                Fail("число " + std::to_string(number) + " повторяется.");
            numbers.push_back(number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void Count(const std::vector<int>& numbers, int needed, int highest, const char* pool) {
    const int count = static_cast<int>(numbers.size());
    if (count < needed)
        Fail(std::string("в ") + pool + " " + std::to_string(count) + " " +
             FormAfter(count, ValuesNominative) + ", а нужно не меньше " + std::to_string(needed) +
             ".");
    if (count > highest)
        Fail(std::string("в ") + pool + " больше чисел, чем в поле.");
}

// In a keno game of several picks a ticket marks as many numbers as it holds, one of the picks.
void KenoPick(const std::vector<int>& numbers, const GameProfile& game) {
    const int count = static_cast<int>(numbers.size());
    if (std::find(game.Picks.begin(), game.Picks.end(), count) != game.Picks.end())
        return;
    std::string picks;
    for (const int pick : game.Picks)
        picks += (picks.empty() ? "" : ", ") + std::to_string(pick);
    Fail("в основном поле " + std::to_string(count) + " " + FormAfter(count, ValuesNominative) +
         ", а отмечают " + picks + ".");
}

// The numbers one bet of the ticket marks: the ticket's own in a keno game of several picks,
// where it is never a system bet.
int TicketPick(const std::vector<int>& numbers, const GameProfile& game) {
    return game.HasPicks() ? static_cast<int>(numbers.size()) : game.Pick;
}

// One line, `betsAbove` being the bets of the tickets above it.
TicketLineCheck CheckLine(std::string_view line, bool first, const GameProfile& game,
                          std::uint64_t betsAbove) {
    TicketLineCheck check;
    if (first && line.starts_with("\xEF\xBB\xBF"))
        line.remove_prefix(3);
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t,;") == std::string_view::npos)
        return check;
    try {
        const size_t split = line.find_first_of("|+");
        if (split != std::string_view::npos &&
            line.find_first_of("|+", split + 1) != std::string_view::npos)
            Fail("второе поле отделяется одним знаком «|» или «+».");
        if (split != std::string_view::npos && !game.HasSecond())
            Fail("в игре нет второго поля, а после «" + std::string(1, line[split]) +
                 "» есть числа.");
        if (split == std::string_view::npos && game.HasSecond())
            Fail("нет чисел второго поля: их пишут после «|» или «+».");
        check.Main = Numbers(line.substr(0, split), game.N, "основного поля");
        if (game.HasPicks())
            KenoPick(check.Main, game);
        else
            Count(check.Main, game.Pick, game.N, "основном поле");
        if (game.HasSecond()) {
            check.Second = Numbers(line.substr(split + 1), game.N2, "второго поля");
            Count(check.Second, game.K2, game.N2, "втором поле");
        }
        // In doubles: a system bet of many numbers has more combinations than 64 bits hold (a
        // count beyond them is held at UINT64_MAX, refused all the same).
        const double bets =
            static_cast<double>(
                Binomial(static_cast<int>(check.Main.size()), TicketPick(check.Main, game))) *
            (game.HasSecond()
                 ? static_cast<double>(Binomial(static_cast<int>(check.Second.size()), game.K2))
                 : 1.0);
        if (bets + static_cast<double>(betsAbove) > static_cast<double>(MaxBets))
            Fail("билеты с этой строкой составляют больше " + std::to_string(MaxBets) + " ставок.");
        check.Kind = TicketLineCheck::Verdict::Ticket;
        check.Bets = static_cast<std::uint64_t>(std::llround(bets));
    } catch (const LineRefusal& refusal) {
        check.Kind = TicketLineCheck::Verdict::Refused;
        check.Reason = refusal.Reason;
        check.Main.clear();
        check.Second.clear();
    }
    return check;
}

template <bool Second>
[[gnu::always_inline]] inline void Matches(const NumberBits& drawn, const Bet* bets, size_t count,
                                           std::uint8_t* out) {
    for (size_t b = 0; b < count; ++b) {
        const NumberBits& mask = Second ? bets[b].Second : bets[b].Main;
        out[b] = static_cast<std::uint8_t>(__builtin_popcountll(drawn.Low & mask.Low) +
                                           __builtin_popcountll(drawn.High & mask.High));
    }
}

[[gnu::target("popcnt")]] void MatchesPopcnt(const NumberBits& drawn, const Bet* bets, size_t count,
                                             bool second, std::uint8_t* out) {
    if (second)
        Matches<true>(drawn, bets, count, out);
    else
        Matches<false>(drawn, bets, count, out);
}

void MatchesPlain(const NumberBits& drawn, const Bet* bets, size_t count, bool second,
                  std::uint8_t* out) {
    if (second)
        Matches<true>(drawn, bets, count, out);
    else
        Matches<false>(drawn, bets, count, out);
}

} // namespace

NumberRunsReading ReadNumberRuns(std::string_view text, int maxDigits) {
    NumberRunsReading reading;
    const auto number = [maxDigits](std::string_view digits) -> std::optional<int> {
        if (digits.empty() || digits.size() > static_cast<size_t>(maxDigits) ||
            !std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; }))
            return std::nullopt;
        return ParseInteger(digits);
    };
    size_t i = 0;
    while (i < text.size()) {
        if (IsNumberSeparator(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsNumberSeparator(text[end]))
            ++end;
        const std::string_view word = text.substr(i, end - i);
        i = end;
        const std::string shown = EscapeForMessage(word, ShownTokenCharacters);
        const size_t dash = word.find('-');
        if (dash == std::string_view::npos) {
            const std::optional<int> value = number(word);
            if (!value) {
                reading.Refusal = "«" + shown + "» - не число.";
                return reading;
            }
            reading.Runs.push_back({*value, *value, word});
            continue;
        }
        const std::optional<int> first = number(word.substr(0, dash));
        const std::optional<int> last = number(word.substr(dash + 1));
        if (!first || !last) {
            const bool halfRange =
                (dash == 0 || dash + 1 == word.size()) && word.find('-', dash + 1) == word.npos;
            reading.Refusal = halfRange ? "«" + shown +
                                              "» - диапазон без одного из концов: его "
                                              "пишут так: «1-6»."
                                        : "«" + shown + "» - не число и не диапазон «1-6».";
            return reading;
        }
        if (*last < *first) {
            reading.Refusal = "диапазон «" + shown +
                              "» идёт от большего числа к меньшему: его "
                              "пишут так: «" +
                              std::to_string(*last) + "-" + std::to_string(*first) + "».";
            return reading;
        }
        reading.Runs.push_back({*first, *last, word});
    }
    return reading;
}

void CountMatches(const NumberBits& drawn, const Bet* bets, size_t count, bool second,
                  std::uint8_t* out) {
    static const bool popcnt = HasPopcnt();
    (popcnt ? MatchesPopcnt : MatchesPlain)(drawn, bets, count, second, out);
}

std::vector<TicketLineCheck> CheckTicketLines(std::string_view text, const GameProfile& game) {
    std::vector<TicketLineCheck> lines;
    std::uint64_t bets = 0;
    for (const std::string& line : SplitLines(text, LineRule::Memo)) {
        lines.push_back(CheckLine(line, lines.empty(), game, bets));
        bets += lines.back().Bets;
    }
    return lines;
}

TicketLinesTally TallyTicketLines(const std::vector<TicketLineCheck>& lines) {
    TicketLinesTally tally;
    for (const TicketLineCheck& line : lines) {
        tally.Tickets += line.Kind == TicketLineCheck::Verdict::Ticket ? 1 : 0;
        tally.Refused += line.Kind == TicketLineCheck::Verdict::Refused ? 1 : 0;
        tally.Bets += line.Bets;
    }
    return tally;
}

TicketSet ParseTickets(std::string_view text, const GameProfile& game,
                       const std::string& shownName) {
    TicketSet set;
    int lineNo = 0;
    for (const std::string& line : SplitLines(text, LineRule::Memo)) {
        ++lineNo;
        TicketLineCheck check = CheckLine(line, lineNo == 1, game, set.Bets.size());
        if (check.Kind == TicketLineCheck::Verdict::Blank)
            continue;
        if (check.Kind == TicketLineCheck::Verdict::Refused)
            throw CommandError(TicketsErrorMessage(shownName, lineNo, check.Reason));
        WrittenTicket ticket;
        ticket.Line = lineNo;
        ticket.Main = std::move(check.Main);
        ticket.Second = std::move(check.Second);
        ticket.FirstBet = set.Bets.size();
        const std::vector<NumberBits> mains =
            Combinations(ticket.Main, TicketPick(ticket.Main, game));
        const std::vector<NumberBits> seconds = game.HasSecond()
                                                    ? Combinations(ticket.Second, game.K2)
                                                    : std::vector<NumberBits>{NumberBits{}};
        for (const NumberBits& main : mains)
            for (const NumberBits& second : seconds)
                set.Bets.push_back({main, second, set.Written.size()});
        ticket.BetCount = set.Bets.size() - ticket.FirstBet;
        set.Written.push_back(std::move(ticket));
    }
    if (set.Written.empty())
        throw CommandError(shownName + ": " + NoTicketsMessage);
    return set;
}

TicketSet LoadTickets(const std::string& path, const GameProfile& game) {
    return ParseTickets(ReadFileBytes(path, MaxTicketsBytes), game, path);
}

GameProfile GameForTickets(const GameProfile& game, const TicketSet& tickets) {
    std::vector<size_t> sizes;
    for (const WrittenTicket& ticket : tickets.Written)
        sizes.push_back(ticket.Main.size());
    return GameForPicks(game, sizes);
}

std::string ReadTicketsText(const std::string& path) {
    std::string bytes = ReadFileBytes(path, MaxTicketsBytes);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = DecodeUtf8(bytes, i).Length;
        if (length == 0)
            return Cp1251ToUtf8(bytes);
        i += length;
    }
    return bytes;
}

void WriteTicketsText(const std::string& path, std::string_view utf8) {
    std::string bytes;
    for (const std::string& line : SplitLines(utf8, LineRule::Memo))
        bytes += line + "\r\n";
    ReplaceFileAtPath(path, bytes);
}

std::string TicketText(const WrittenTicket& ticket) {
    std::string text;
    for (int number : ticket.Main)
        text += TwoDigit(number) + " ";
    if (!ticket.Second.empty()) {
        text += "|";
        for (int number : ticket.Second)
            text += " " + TwoDigit(number);
    } else if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

} // namespace tarvelo
