#include "wheel/WheelCommands.h"

#include "archive/AppState.h"
#include "archive/ReportFiles.h"
#include "base/CommandError.h"
#include "textio/TextFile.h"
#include "tickets/Messages.h"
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
    if (request.K < game.Pick) {
        char text[256];
        std::snprintf(text, sizeof text, WheelTicketBelowGameMessage, game.Pick, request.K);
        return text;
    }
    return {};
}

WheelResult ComputeWheel(const WheelPlan& plan, const SearchSettings& settings,
                         const std::optional<GameProfile>& game, SearchControl* control) {
    WheelResult result;
    result.Build = BuildWheel(plan, settings, control);
    result.Game = game;
    if (!game) {
        result.Report = WheelReportLines(result.Build);
        return result;
    }
    // The wheel covers the main field; every ticket carries the same second-pool numbers, and
    // any choice gives one ticket the same chances.
    for (int i = 1; i <= game->K2; ++i)
        result.Odds.Second.push_back(i);
    if (result.Build.Found()) {
        try {
            result.Odds.Odds = ComputeTicketsOdds(*game, result.Build.Tickets, result.Odds.Second,
                                                  "колеса", settings.Seed);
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
