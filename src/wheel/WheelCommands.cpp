#include "wheel/WheelCommands.h"

#include "archive/AppState.h"
#include "archive/ReportFiles.h"
#include "base/CommandError.h"
#include "textio/TextFile.h"
#include "tickets/Messages.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsOdds.h"
#include "wheel/Messages.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tarvelo {

namespace {

std::optional<int> ParseNumber(std::string_view digits) {
    int value = 0;
    const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || at != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::vector<int>> ParseNumberList(std::string_view text) {
    std::vector<int> numbers;
    size_t i = 0;
    const auto isSeparator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        const std::string_view word = text.substr(i, end - i);
        i = end;
        const size_t dash = word.find('-', 1);
        const std::optional<int> first = ParseNumber(word.substr(0, dash));
        const std::optional<int> last =
            dash == std::string_view::npos ? first : ParseNumber(word.substr(dash + 1));
        // A range wider than any field is a typing error, not a thousand numbers to refuse.
        if (!first || !last || *last < *first || *last - *first > 1000)
            return std::nullopt;
        for (int n = *first; n <= *last; ++n)
            numbers.push_back(n);
    }
    return numbers;
}

std::string NumberListText(std::vector<int> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::string text;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        if (!text.empty())
            text += ' ';
        if (j >= i + 2) {
            text += std::to_string(numbers[i]) + "-" + std::to_string(numbers[j]);
            i = j + 1;
        } else {
            text += std::to_string(numbers[i]);
            ++i;
        }
    }
    return text;
}

std::string FitRequestToGame(WheelRequest& request, const GameProfile& game) {
    request.N = game.N;
    request.Drawn = game.K;
    if (request.K == 0)
        request.K = game.Pick;
    if (request.K < game.Pick)
        return WheelTicketBelowGameMessage(game.Pick, request.K);
    return {};
}

std::string CheckSecondPool(const std::vector<int>& secondPool, const GameProfile& game) {
    if (secondPool.empty())
        return {};
    if (!game.HasSecond())
        return WheelNoSecondPoolMessage;
    std::vector<int> seen;
    for (int number : secondPool) {
        if (number < 1 || number > game.N2)
            return WheelSecondOutsideMessage(number, game.N2);
        if (std::find(seen.begin(), seen.end(), number) != seen.end())
            return WheelNumberRepeatedMessage(number);
        seen.push_back(number);
    }
    if (static_cast<int>(secondPool.size()) < game.K2)
        return WheelSecondPoolSmallMessage(game.K2, static_cast<int>(secondPool.size()));
    return {};
}

WheelResult ComputeWheel(const WheelPlan& plan, const SearchSettings& settings,
                         const std::optional<GameProfile>& game, TaskControl* control,
                         const std::vector<int>& secondPool) {
    WheelResult result;
    result.Build = BuildWheel(plan, settings, control);
    result.Game = game;
    if (!game) {
        result.Report = WheelReportLines(result.Build);
        return result;
    }
    // The wheel covers the main field. Its tickets' second-pool numbers go round the second
    // pool: one set on every ticket made "at least one prize" 0.057 against 0.502 for as many
    // random bets, which spread theirs.
    if (game->HasSecond()) {
        result.Odds.SecondPool = secondPool;
        if (result.Odds.SecondPool.empty())
            for (int i = 1; i <= game->N2; ++i)
                result.Odds.SecondPool.push_back(i);
        std::sort(result.Odds.SecondPool.begin(), result.Odds.SecondPool.end());
        const size_t pool = result.Odds.SecondPool.size();
        const auto marked = static_cast<size_t>(game->K2);
        for (size_t i = 0; i < result.Build.Tickets.size(); ++i) {
            std::vector<int> second;
            for (size_t j = 0; j < marked; ++j)
                second.push_back(result.Odds.SecondPool[(i * marked + j) % pool]);
            std::sort(second.begin(), second.end());
            result.Odds.Second.push_back(std::move(second));
        }
    }
    if (result.Build.Found()) {
        try {
            // Read as a tickets file is, so that every refusal and the expansion of system bets
            // are the file's own.
            std::string text;
            for (size_t i = 0; i < result.Build.Tickets.size(); ++i)
                text += TicketLine(result.Build.Tickets[i],
                                   game->HasSecond() ? result.Odds.Second[i] : std::vector<int>{}) +
                        "\n";
            result.Odds.Odds =
                ComputeTicketsOdds(*game, ParseTickets(text, *game, "колеса"), settings.Seed);
        } catch (const CommandError& error) {
            result.Odds.Error = error.what();
        }
    }
    result.Report = WheelReportLines(result.Build, &result.Odds);
    return result;
}

void CheckWheelFiles(const std::string& ticketsPath, const std::string& gameFile) {
    std::error_code error;
    if (std::filesystem::equivalent(ticketsPath, std::string(WheelReport), error))
        throw CommandError(WheelTicketsAreReportMessage);
    const std::vector<NamedInput> inputs{{gameFile, GameFileRole}};
    RefuseOutputOverInputs(ticketsPath, inputs);
    RefuseOutputOverInputs(std::string(WheelReport), inputs);
}

void WriteWheelFiles(const WheelResult& result, const std::string& ticketsPath,
                     const std::string& gameFile) {
    CheckWheelFiles(ticketsPath, gameFile);
    const std::string tickets = TicketsFileBytes(result.Build, result.Odds.Second);
    FileReplacement ticketsFile(ticketsPath);
    TextFileWriter report{std::string(WheelReport)};
    for (const std::string& line : result.Report)
        report.WriteLine(line);
    ticketsFile.Stage(tickets);
    report.Stage();
    ticketsFile.Commit();
    report.Commit();
}

std::vector<int> CombinationPool(const AppState& state) {
    if (state.FileLoaded != 1)
        return {};
    return {state.LastCombination.begin(), state.LastCombination.end()};
}

std::vector<int> BacktestPool(const AppState& state) {
    if (state.FileLoaded != 1 || state.LastBacktest.Kind == AnalysisKind::None)
        return {};
    const NextDrawForecastCells& forecast = state.NextDrawForecast;
    return {forecast.Numbers.begin() + 1, forecast.Numbers.begin() + 1 + forecast.Count};
}

} // namespace tarvelo
