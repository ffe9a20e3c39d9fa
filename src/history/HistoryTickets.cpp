#include "history/HistoryTickets.h"

#include "base/CommandError.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "base/TaskControl.h"
#include "history/History.h"
#include "history/HistoryWinners.h"
#include "history/Messages.h"
#include "tickets/Game.h"
#include "tickets/Odds.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsPopularity.h"

#include <algorithm>
#include <cstdint>
#include <optional>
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

// The tickets under one epoch of the profile: its draws, and per written ticket its winning
// bets of each tier and its winnings.
struct EpochTally {
    const GameProfile* Game = nullptr; // the profile's epoch
    GameProfile Played;                // the same as the tickets play it (a keno game's pick)
    TicketSet Tickets; // loaded at the epoch's first draw: a ticket need only fit the epochs played
    std::vector<double> Single;
    std::vector<double> Values;
    std::vector<std::vector<long long>> Wins; // [written ticket][tier]
    long long Draws = 0;
};

// Scores every bet of the tally against one draw and adds their winnings to `won`; says whether
// the history holds what the draw paid.
bool ScoreDraw(const GameProfile& game, const StoredDraw& draw, EpochTally& tally,
               std::vector<std::uint8_t>& mainMatches, std::vector<std::uint8_t>& secondMatches,
               std::vector<double>& won) {
    const TicketSet& tickets = tally.Tickets;
    const size_t tiers = game.Tiers.size();
    // Bonus numbers drawn from the same drum are kept as the draw's second field: matched against
    // the bets' main numbers.
    const bool paired = game.HasSecond() || game.HasBonus();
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
        ++tally.Wins[written][static_cast<size_t>(tier)];
        // The source's ranks are the profile's tiers in order.
        const auto result = draw.Results.find(tier + 1);
        if (result != draw.Results.end() && result->second.Prize) {
            won[written] += std::stod(*result->second.Prize);
        } else {
            won[written] += tally.Values[static_cast<size_t>(tier)];
        }
    }
    bool hasResults = false;
    for (const auto& [rank, result] : draw.Results)
        hasResults = hasResults || result.Prize.has_value();
    return hasResults;
}

// What the report says, gathered over the epochs.
struct HistoryTally {
    const GameProfile& Newest;
    const std::vector<EpochTally>& Epochs;
    const std::vector<StoredEpoch>& Stored;
    const std::vector<double>& Won;
    bool ByDate = false;
    long long Draws = 0;
    long long PaidDraws = 0;
    std::string First, Last;
    std::string PopularityModel; // a saved model or a history whose lines end the report
    std::string PopularityGame;  // a history's game, as the tickets are checked over
};

// "с 2017-10-28 по 2025-04-07": the dates of one epoch of the profile.
std::string EpochDates(const GameProfile& game) {
    const ProfileProvenance& valid = game.Provenance;
    return "с " + valid.ValidFrom + (valid.ValidUntil.empty() ? "" : " по " + valid.ValidUntil);
}

// Which draws were played and how their winnings are known.
void AddHeaderLines(std::vector<std::string>& lines, const HistoryTally& all,
                    const std::vector<const EpochTally*>& played) {
    const GameProfile& game = all.Newest;
    const TicketSet& tickets = played.front()->Tickets;
    std::string epochText;
    for (const StoredEpoch& epoch : all.Stored)
        epochText += (epochText.empty() ? "" : ", ") + epoch.From + " — " + epoch.Until;
    lines.push_back("Билеты по истории: игра " + game.Name + ", эпоха " + epochText + ".");
    lines.push_back("Тиражей: " + Dec(all.Draws) + " (с " + all.First + " по " + all.Last +
                    "); ставок в тираже: " + std::to_string(tickets.Bets.size()) + ".");
    if (all.ByDate) {
        std::string byEpoch;
        for (const EpochTally* tally : played)
            byEpoch += (byEpoch.empty() ? "" : "; ") + EpochDates(*tally->Game) + " - " +
                       CountOf(tally->Draws, DrawsNominative);
        lines.push_back(
            "Каждый тираж оплачен по таблице профиля, действовавшей в его день: " + byEpoch + ".");
    }
    if (all.PaidDraws == all.Draws)
        lines.push_back("Выигрыши — суммы, выплаченные в тиражах (их хранит история).");
    else if (all.PaidDraws == 0)
        lines.push_back("Выигрыши — по таблице призов профиля: выплаченных сумм в истории нет.");
    else
        lines.push_back("Выигрыши — суммы, выплаченные в тиражах, где история их хранит (в " +
                        CountOf(all.PaidDraws, DrawsPrepositional) + "), в остальных " +
                        CountOf(all.Draws - all.PaidDraws, DrawsPrepositional) +
                        " — по таблице профиля.");
}

// Each ticket's wins by tier in every epoch, what it won and cost, then the totals.
void AddTicketLines(std::vector<std::string>& lines, const HistoryTally& all,
                    const std::vector<const EpochTally*>& played) {
    const GameProfile& game = all.Newest;
    const TicketSet& tickets = played.front()->Tickets;
    lines.emplace_back();
    double totalWon = 0, totalSpent = 0;
    for (size_t t = 0; t < tickets.Written.size(); ++t) {
        const WrittenTicket& ticket = tickets.Written[t];
        double spent = 0;
        for (const EpochTally* tally : played)
            spent += tally->Played.Price * static_cast<double>(tally->Tickets.Written[t].BetCount) *
                     static_cast<double>(tally->Draws);
        lines.push_back("Билет " + std::to_string(t + 1) + " (строка " +
                        std::to_string(ticket.Line) + "): " + TicketText(ticket));
        for (const EpochTally* tally : played) {
            const std::vector<PrizeTier>& tiers = tally->Played.Tiers;
            std::string counts = all.ByDate ? "  " + EpochDates(*tally->Game) + ":" : " ";
            for (size_t tier = 0; tier < tiers.size(); ++tier)
                counts += " " + tiers[tier].Caption() + ": " +
                          std::to_string(tally->Wins[t][tier]) +
                          (tier + 1 < tiers.size() ? ";" : "");
            lines.push_back(counts);
        }
        lines.push_back(Sentence("  Выиграно " + Money(all.Won[t], game) + ", потрачено " +
                                 Money(spent, game)));
        totalWon += all.Won[t];
        totalSpent += spent;
    }
    lines.emplace_back();
    lines.push_back(Sentence("Всего: выиграно " + Money(totalWon, game) + ", потрачено " +
                             Money(totalSpent, game) + ", итог " +
                             Money(totalWon - totalSpent, game)));
}

std::vector<std::string> Report(const HistoryTally& all) {
    const GameProfile& game = all.Newest;
    std::vector<const EpochTally*> played;
    for (const EpochTally& tally : all.Epochs)
        if (tally.Draws > 0)
            played.push_back(&tally);
    std::vector<std::string> lines;
    AddHeaderLines(lines, all, played);
    AddTicketLines(lines, all, played);
    // By linearity every bet expects the single bet's law, however the bets overlap.
    double expected = 0;
    for (const EpochTally* tally : played) {
        double perDraw = 0;
        for (size_t tier = 0; tier < tally->Played.Tiers.size(); ++tier)
            perDraw += static_cast<double>(tally->Tickets.Bets.size()) * tally->Single[tier] *
                       tally->Values[tier];
        expected += perDraw * static_cast<double>(tally->Draws);
    }
    lines.push_back(
        Sentence("Ожидаемый выигрыш тех же билетов за столько тиражей по таблице профиля: " +
                 Money(expected, game)));
    if (!all.PopularityModel.empty()) {
        // The popularity of the tickets' numbers, under the table of the newest epoch played.
        const GameProfile& newest = played.back()->Played;
        const std::vector<std::string> popularity =
            IsHistoryFile(all.PopularityModel)
                ? PopularityLines(
                      newest, played.back()->Tickets,
                      FitHistoryPopularity(all.PopularityModel, all.PopularityGame, newest),
                      all.PopularityModel, true)
                : PopularityLines(newest, played.back()->Tickets, all.PopularityModel);
        lines.insert(lines.end(), popularity.begin(), popularity.end());
    }
    return lines;
}

// The days an epoch's draws are asked for: those of the request, within the epoch's own when
// the profile has several.
std::pair<std::string, std::string> DaysOfEpoch(const HistoryTicketsRequest& request,
                                                const GameProfile& game, bool byDate) {
    const ProfileProvenance& valid = game.Provenance;
    std::string from = byDate && valid.ValidFrom > request.From ? valid.ValidFrom : request.From;
    std::string until = byDate && !valid.ValidUntil.empty() &&
                                (request.Until.empty() || valid.ValidUntil < request.Until)
                            ? valid.ValidUntil
                            : request.Until;
    return {from, until};
}

// The tickets as this epoch's game reads them, with what a bet of it wins.
void LoadEpochTickets(EpochTally& tally, const HistoryTicketsRequest& request) {
    const GameProfile& game = *tally.Game;
    tally.Tickets = request.TypedTickets
                        ? ParseTickets(*request.TypedTickets, game, request.TypedTicketsName)
                        : LoadTickets(request.TicketsFile, game);
    tally.Played = GameForTickets(game, tally.Tickets);
    tally.Single = SingleBetLaw(tally.Played);
    tally.Values = TierValues(tally.Played, tally.Single);
    tally.Wins.assign(tally.Tickets.Written.size(),
                      std::vector<long long>(tally.Played.Tiers.size(), 0));
}

// Several epochs of the profile may read the same stored epoch: the report names it once.
void AddUnseenEpochs(std::vector<StoredEpoch>& epochs, const std::vector<StoredEpoch>& stored) {
    for (const StoredEpoch& epoch : stored)
        if (std::none_of(epochs.begin(), epochs.end(), [&](const StoredEpoch& known) {
                return known.From == epoch.From && known.Until == epoch.Until &&
                       known.K == epoch.K && known.N == epoch.N && known.SecondK == epoch.SecondK &&
                       known.SecondN == epoch.SecondN;
            }))
            epochs.push_back(epoch);
}

} // namespace

std::vector<std::string> CheckTicketsOverHistory(const HistoryTicketsRequest& request) {
    CheckDay(request.From);
    CheckDay(request.Until);
    const std::vector<GameProfile> games = LoadGameEpochs(request.ProfileFile);
    // A file of one table pays every draw by it, as it always did; a file of several epochs pays
    // each draw by the epoch of its date and none before the first.
    const bool byDate = games.size() > 1;
    std::vector<EpochTally> tallies;
    for (const GameProfile& game : games)
        tallies.push_back({&game, {}, {}, {}, {}, {}, 0});
    const GameProfile& newest = games.back();
    size_t written = 0;      // the tickets file's lines, the same under every epoch
    std::vector<double> won; // per written ticket, over every epoch
    long long paidDraws = 0;
    long long drawCount = 0;
    std::string first, lastDraw;
    std::vector<StoredEpoch> epochs;
    std::optional<CommandError> refused;
    bool found = false;
    // The game's draws bound those in the dates asked: the progress follows the draws scored.
    const long long gameDraws =
        request.Control ? DescribeOpenedHistory(request.History, request.Game).GameDraws : 0;
    for (EpochTally& tally : tallies) {
        const GameProfile& game = *tally.Game;
        const auto [from, until] = DaysOfEpoch(request, game, byDate);
        if (!from.empty() && !until.empty() && from > until)
            continue;
        std::vector<std::uint8_t> mainMatches, secondMatches;
        const auto score = [&](const StoredDraw& draw) {
            if (request.Control) {
                if (request.Control->Cancelled())
                    throw CommandError(HistoryTicketsCancelledMessage);
                request.Control->SetProgress(drawCount, std::max(gameDraws, drawCount + 1));
            }
            if (tally.Tickets.Bets.empty()) {
                LoadEpochTickets(tally, request);
                written = tally.Tickets.Written.size();
                mainMatches.resize(tally.Tickets.Bets.size());
                secondMatches.resize(tally.Tickets.Bets.size());
            }
            won.resize(written, 0);
            paidDraws +=
                ScoreDraw(tally.Played, draw, tally, mainMatches, secondMatches, won) ? 1 : 0;
            ++tally.Draws;
            if (drawCount++ == 0)
                first = DrawName(draw);
            lastDraw = DrawName(draw);
        };
        std::vector<StoredEpoch> stored;
        try {
            // A bonus game's epochs are those that keep its bonus numbers, as b из N.
            const StoredEpoch matrix = game.HasBonus()
                                           ? StoredEpoch{game.K, game.N, game.Bonus, game.N, {}, {}}
                                           : StoredEpoch{game.K, game.N, game.K2, game.N2, {}, {}};
            ForEachHistoryDraw(request.History, request.Game, matrix, from, until, score, &stored);
            found = true;
        } catch (const CommandError& error) {
            // Another epoch's matrix may be all the history holds; a stop asked for is no such
            // refusal.
            if (!byDate || !stored.empty() || (request.Control && request.Control->Cancelled()))
                throw;
            refused = refused ? refused : error;
            continue;
        }
        AddUnseenEpochs(epochs, stored);
    }
    if (!found && refused)
        throw *refused;
    if (drawCount == 0)
        throw CommandError(NoDrawsInRangeMessage);
    return Report({newest, tallies, epochs, won, byDate, drawCount, paidDraws, first, lastDraw,
                   request.PopularityModel,
                   request.PopularityGame.empty() ? request.Game : request.PopularityGame});
}

} // namespace tarvelo
