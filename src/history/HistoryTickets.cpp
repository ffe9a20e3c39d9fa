#include "history/HistoryTickets.h"

#include "base/CommandError.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "history/History.h"
#include "history/Messages.h"
#include "tickets/Game.h"
#include "tickets/Odds.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsPopularity.h"

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace tarvelo {

namespace {

void CheckDay(const std::string& text) {
    static const std::regex day(R"(\d{4}-\d{2}-\d{2})");
    if (!text.empty() && !std::regex_match(text, day))
        throw CommandError(NotADayMessage(text));
}

std::string Money(double amount, const GameProfile& game) {
    return FormatFixed2(amount) + " " + game.Currency;
}

// A sentence ends with one point, also after an amount whose currency ends with one ("долл.").
std::string Sentence(std::string text) {
    if (text.empty() || text.back() != '.')
        text += '.';
    return text;
}

std::string DrawName(const StoredDraw& draw) {
    return draw.Date.empty() ? "№" + draw.Id : draw.Date;
}

} // namespace

std::vector<std::string> CheckTicketsOverHistory(const HistoryTicketsRequest& request) {
    CheckDay(request.From);
    CheckDay(request.Until);
    const GameProfile game = LoadGameProfile(request.ProfileFile);
    const TicketSet tickets = LoadTickets(request.TicketsFile, game);
    const std::vector<std::string> popularity =
        request.PopularityModel.empty() ? std::vector<std::string>()
                                        : PopularityLines(game, tickets, request.PopularityModel);
    std::vector<StoredEpoch> epochs;
    const size_t tiers = game.Tiers.size();
    const std::vector<double> single = SingleBetLaw(game);
    const std::vector<double> values = TierValues(game, single);
    std::vector<std::vector<long long>> wins(tickets.Written.size(),
                                             std::vector<long long>(tiers, 0));
    std::vector<double> won(tickets.Written.size(), 0);
    long long paidDraws = 0;
    std::vector<std::uint8_t> mainMatches(tickets.Bets.size()), secondMatches(tickets.Bets.size());
    long long drawCount = 0;
    std::string first, lastDraw;
    // Bonus numbers drawn from the same drum are kept as the draw's second field: matched against
    // the bets' main numbers.
    const bool paired = game.HasSecond() || game.HasBonus();
    const auto score = [&](const StoredDraw& draw) {
        NumberBits main, second;
        for (const int value : draw.Main)
            main.Add(value);
        if (paired) {
            if (draw.Second.empty())
                throw CommandError(NoSecondInHistoryMessage(DrawName(draw)));
            for (const int value : draw.Second) {
                if (game.HasBonus() && main.Contains(value))
                    throw CommandError(BonusAmongMainInHistoryMessage(DrawName(draw)));
                second.Add(value);
            }
        }
        CountMatches(main, tickets.Bets.data(), tickets.Bets.size(), false, mainMatches.data());
        if (paired)
            CountMatches(second, tickets.Bets.data(), tickets.Bets.size(), game.HasSecond(),
                         secondMatches.data());
        for (size_t b = 0; b < tickets.Bets.size(); ++b) {
            const int tier = game.TierOf(mainMatches[b], paired ? secondMatches[b] : 0);
            if (tier >= static_cast<int>(tiers))
                continue;
            const size_t written = tickets.Bets[b].Written;
            ++wins[written][static_cast<size_t>(tier)];
            // The source's ranks are the profile's tiers in order.
            const auto result = draw.Results.find(tier + 1);
            if (result != draw.Results.end() && result->second.Prize) {
                won[written] += std::stod(*result->second.Prize);
            } else {
                won[written] += values[static_cast<size_t>(tier)];
            }
        }
        bool hasResults = false;
        for (const auto& [rank, result] : draw.Results)
            hasResults = hasResults || result.Prize.has_value();
        paidDraws += hasResults ? 1 : 0;
        if (drawCount++ == 0)
            first = DrawName(draw);
        lastDraw = DrawName(draw);
    };
    // A bonus game's epochs are those that keep its bonus numbers, as b из N.
    const StoredEpoch matrix = game.HasBonus()
                                   ? StoredEpoch{game.K, game.N, game.Bonus, game.N, {}, {}}
                                   : StoredEpoch{game.K, game.N, game.K2, game.N2, {}, {}};
    ForEachHistoryDraw(request.History, request.Game, matrix, request.From, request.Until, score,
                       &epochs);
    if (drawCount == 0)
        throw CommandError(NoDrawsInRangeMessage);

    std::vector<std::string> lines;
    std::string epochText;
    for (const StoredEpoch& epoch : epochs)
        epochText += (epochText.empty() ? "" : ", ") + epoch.From + " — " + epoch.Until;
    lines.push_back("Билеты по истории: игра " + game.Name + ", эпоха " + epochText + ".");
    lines.push_back("Тиражей: " + Dec(drawCount) + " (с " + first + " по " + lastDraw +
                    "); ставок в тираже: " + std::to_string(tickets.Bets.size()) + ".");
    if (paidDraws == drawCount)
        lines.push_back("Выигрыши — суммы, выплаченные в тиражах (их хранит история).");
    else if (paidDraws == 0)
        lines.push_back("Выигрыши — по таблице призов профиля: выплаченных сумм в истории нет.");
    else
        lines.push_back("Выигрыши — суммы, выплаченные в тиражах, где история их хранит (в " +
                        CountOf(paidDraws, DrawsPrepositional) + "), в остальных " +
                        CountOf(drawCount - paidDraws, DrawsPrepositional) +
                        " — по таблице профиля.");
    lines.emplace_back();
    double totalWon = 0, totalSpent = 0;
    for (size_t t = 0; t < tickets.Written.size(); ++t) {
        const WrittenTicket& ticket = tickets.Written[t];
        const double spent =
            game.Price * static_cast<double>(ticket.BetCount) * static_cast<double>(drawCount);
        lines.push_back("Билет " + std::to_string(t + 1) + " (строка " +
                        std::to_string(ticket.Line) + "): " + TicketText(ticket));
        std::string counts = " ";
        for (size_t tier = 0; tier < tiers; ++tier)
            counts += " " + game.Tiers[tier].Caption() + ": " + std::to_string(wins[t][tier]) +
                      (tier + 1 < tiers ? ";" : "");
        lines.push_back(counts);
        lines.push_back(
            Sentence("  Выиграно " + Money(won[t], game) + ", потрачено " + Money(spent, game)));
        totalWon += won[t];
        totalSpent += spent;
    }
    lines.emplace_back();
    lines.push_back(Sentence("Всего: выиграно " + Money(totalWon, game) + ", потрачено " +
                             Money(totalSpent, game) + ", итог " +
                             Money(totalWon - totalSpent, game)));
    // By linearity every bet expects the single bet's law, however the bets overlap.
    double perDraw = 0;
    for (size_t tier = 0; tier < tiers; ++tier)
        perDraw += static_cast<double>(tickets.Bets.size()) * single[tier] * values[tier];
    lines.push_back(
        Sentence("Ожидаемый выигрыш тех же билетов за столько тиражей по таблице профиля: " +
                 Money(perDraw * static_cast<double>(drawCount), game)));
    lines.insert(lines.end(), popularity.begin(), popularity.end());
    return lines;
}

} // namespace tarvelo
