#include "tickets/Tickets.h"

#include "archive/Integer.h"
#include "textio/TextFile.h"
#include "tickets/Game.h"
#include "tickets/Messages.h"
#include "window/CommandError.h"

#include <algorithm>

namespace tarvelo {

namespace {

constexpr size_t MaxTicketsBytes = 4 << 20;

std::string Plural(int n, const char* one, const char* few, const char* many) {
    const int tens = n % 100;
    const int ones = n % 10;
    if (tens >= 11 && tens <= 14)
        return many;
    if (ones == 1)
        return one;
    if (ones >= 2 && ones <= 4)
        return few;
    return many;
}

double Binomial(int n, int k) {
    double value = 1;
    for (int i = 1; i <= k; ++i)
        value = value * (n - k + i) / i;
    return value;
}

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

class LineParser {
  public:
    LineParser(const std::string& file, int line) : file_(file), line_(line) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw CommandError(TicketsErrorMessage(file_, line_, what));
    }

    std::vector<int> Numbers(std::string_view text, int highest, const char* pool) const {
        std::vector<int> numbers;
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == ' ' || c == '\t' || c == ',' || c == ';') {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',' &&
                   text[end] != ';')
                ++end;
            const std::string_view token = text.substr(i, end - i);
            const bool digits =
                token.size() <= 3 && std::all_of(token.begin(), token.end(),
                                                 [](char d) { return d >= '0' && d <= '9'; });
            if (!digits)
                Fail("«" + std::string(token) + "» - не число.");
            const int number = *ParseInteger(token);
            if (number < 1 || number > highest)
                Fail("число " + std::to_string(number) + " вне " + pool + " (от 1 до " +
                     std::to_string(highest) + ").");
            if (std::find(numbers.begin(), numbers.end(), number) != numbers.end())
                Fail("число " + std::to_string(number) + " повторяется.");
            numbers.push_back(number);
            i = end;
        }
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    void Count(const std::vector<int>& numbers, int needed, int highest, const char* pool) const {
        const int count = static_cast<int>(numbers.size());
        if (count < needed)
            Fail(std::string("в ") + pool + " " + std::to_string(count) + " " +
                 Plural(count, "число", "числа", "чисел") + ", а нужно не меньше " +
                 std::to_string(needed) + ".");
        if (count > highest)
            Fail(std::string("в ") + pool + " больше чисел, чем в поле.");
    }

  private:
    const std::string& file_;
    int line_;
};

} // namespace

TicketSet ParseTickets(std::string_view text, const GameProfile& game,
                       const std::string& shownName) {
    TicketSet set;
    int lineNo = 0;
    for (std::string_view line : SplitLines(text, LineRule::Memo)) {
        ++lineNo;
        if (lineNo == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t,;") == std::string_view::npos)
            continue;
        const LineParser parser(shownName, lineNo);
        const size_t split = line.find_first_of("|+");
        if (split != std::string_view::npos &&
            line.find_first_of("|+", split + 1) != std::string_view::npos)
            parser.Fail("второе поле отделяется одним знаком «|» или «+».");
        if (split != std::string_view::npos && !game.HasSecond())
            parser.Fail("в игре нет второго поля, а после «" + std::string(1, line[split]) +
                        "» есть числа.");
        if (split == std::string_view::npos && game.HasSecond())
            parser.Fail("нет чисел второго поля: их пишут после «|» или «+».");
        WrittenTicket ticket;
        ticket.Line = lineNo;
        ticket.Main = parser.Numbers(line.substr(0, split), game.N, "основного поля");
        parser.Count(ticket.Main, game.Pick, game.N, "основном поле");
        if (game.HasSecond()) {
            ticket.Second = parser.Numbers(line.substr(split + 1), game.N2, "второго поля");
            parser.Count(ticket.Second, game.K2, game.N2, "втором поле");
        }
        const double bets =
            Binomial(static_cast<int>(ticket.Main.size()), game.Pick) *
            (game.HasSecond() ? Binomial(static_cast<int>(ticket.Second.size()), game.K2) : 1.0);
        if (bets + static_cast<double>(set.Bets.size()) > static_cast<double>(MaxBets))
            parser.Fail("билеты с этой строкой составляют больше " + std::to_string(MaxBets) +
                        " ставок.");
        ticket.FirstBet = set.Bets.size();
        const std::vector<NumberBits> mains = Combinations(ticket.Main, game.Pick);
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
