#include "wheel/WheelCommands.h"

#include "archive/AppState.h"
#include "archive/ReportFiles.h"
#include "base/Combinatorics.h"
#include "base/CommandError.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "textio/TextFile.h"
#include "tickets/Messages.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsOdds.h"
#include "wheel/Designs.h"
#include "wheel/Messages.h"
#include "wheel/Records.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace tarvelo {

std::optional<std::vector<int>> ParseNumberList(std::string_view text) {
    // The tickets' own syntax, so that a pool reads as a ticket line does.
    const NumberRunsReading reading = ReadNumberRuns(text, 9);
    if (!reading.Refusal.empty())
        return std::nullopt;
    std::vector<int> numbers;
    for (const NumberRun& run : reading.Runs) {
        // A range wider than any field is a typing error, not a thousand numbers to refuse.
        if (run.Last - run.First > 1000)
            return std::nullopt;
        for (int n = run.First; n <= run.Last; ++n)
            numbers.push_back(n);
    }
    return numbers;
}

TypedWheelPlan PlanTypedWheel(const TypedWheel& typed, const std::optional<GameProfile>& game) {
    TypedWheelPlan planned;
    const std::optional<std::vector<int>> pool = ParseNumberList(typed.Pool);
    if (!pool || pool->empty()) {
        planned.Refusal = WheelPoolUnreadableMessage;
        return planned;
    }
    const std::optional<std::vector<int>> keys = ParseNumberList(typed.Keys);
    if (!keys) {
        planned.Refusal = WheelKeysUnreadableMessage;
        return planned;
    }
    WheelRequest request;
    request.Pool = *pool;
    request.Keys = *keys;
    request.K = typed.K;
    request.Kind = typed.Full ? WheelKind::Full : WheelKind::Abbreviated;
    request.T = typed.T;
    request.M = typed.M;
    if (game) {
        if (std::string refusal = FitRequestToGame(request, *game); !refusal.empty()) {
            planned.Refusal = std::move(refusal);
            return planned;
        }
    } else if (typed.DrawsN > 0) {
        request.N = typed.DrawsN;
        request.Drawn = typed.DrawsK;
    }
    if (typed.Second.find_first_not_of(" \t,;") != std::string::npos) {
        if (!game || !game->HasSecond()) {
            planned.Refusal = game ? WheelNoSecondFieldMessage : WheelSecondFieldWithoutGameMessage;
            return planned;
        }
        const std::optional<std::vector<int>> second = ParseNumberList(typed.Second);
        if (!second || second->empty()) {
            planned.Refusal = WheelSecondPoolUnreadableMessage;
            return planned;
        }
        if (std::string refusal = CheckSecondPool(*second, *game); !refusal.empty()) {
            planned.Refusal = std::move(refusal);
            return planned;
        }
        planned.Second = *second;
    }
    PlanOutcome outcome = PlanWheel(request);
    if (!outcome.Plan) {
        planned.Refusal = std::move(outcome.Error);
        return planned;
    }
    planned.Plan = std::move(outcome.Plan);
    return planned;
}

namespace {

constexpr int MaxConstructedPoolForSize = 40;
constexpr std::uint64_t MaxConstructedTicketsForSize = 20'000;

} // namespace

std::string WheelSizeLine(const WheelPlan& plan, const std::optional<GameProfile>& game) {
    const CoverProblem& p = plan.Problem;
    // Each ticket is as many bets as its numbers make of the game's; its second-pool numbers
    // are as many as a ticket marks, one combination.
    const double perTicket =
        game ? game->Price * static_cast<double>(Binomial(plan.Request.K, game->Pick)) : 0;
    const auto cost = [&](std::uint64_t tickets) {
        return CommaFixed(perTicket * static_cast<double>(tickets), 2) + " " + game->Currency;
    };
    const auto count = [](std::uint64_t tickets) {
        return GroupedCountOf(static_cast<std::int64_t>(tickets), TicketsNominative);
    };
    if (plan.Request.Kind == WheelKind::Full) {
        const std::uint64_t tickets = Binomial(p.V, p.K);
        return "Полное колесо: " + count(tickets) +
               (game ? " — " + cost(tickets) + " за тираж." : ".");
    }
    const std::uint64_t low = WheelLowerBound(p).Value;
    std::optional<int> known = BestKnownSize(p.V, p.K, p.T, p.M);
    // Beyond the table a construction still says how many suffice; it is quick for the pools a
    // player types, but not worth a wait at every keystroke for the widest ones.
    if (!known && p.V <= MaxConstructedPoolForSize) {
        const Construction built = ConstructWheel(p, MaxConstructedTicketsForSize);
        if (!built.Tickets.empty())
            known = static_cast<int>(built.Tickets.size());
    }
    if (known && static_cast<std::uint64_t>(*known) <= low)
        return "Колесо: " + count(low) + ", меньше не бывает" +
               (game ? " — " + cost(low) + " за тираж." : ".");
    if (known)
        return "Колесо: от " + GroupedInteger(static_cast<std::int64_t>(low)) + " до " +
               count(static_cast<std::uint64_t>(*known)) + " (меньше " +
               GroupedInteger(static_cast<std::int64_t>(low)) + " не бывает, известно колесо из " +
               GroupedInteger(*known) + ")" +
               (game ? " — до " + cost(static_cast<std::uint64_t>(*known)) + " за тираж." : ".");
    return "Колесо: не меньше " + count(low) +
           (game ? " — не меньше " + cost(low) + " за тираж" : std::string()) +
           "; сколько точно, покажет поиск.";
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
