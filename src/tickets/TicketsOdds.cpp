/*
 * Turns the chances of a set of bets in one draw into numbers, report lines and table rows, beside
 * the chances of as many random bets. The main computation calls ComputeOdds first, then derives
 * the single-bet law and the random comparison, and formats both into one TicketsOdds that it
 * fills step by step. Exact and simulated results take different paths through the formatters: a
 * simulated figure is cut to the digits its standard error supports. The overload for plain number
 * lists writes them as ticket text and parses that, so it ends in the same computation.
 */
#include "tickets/TicketsOdds.h"

#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "tickets/ReportLines.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvelo {

using namespace ticketlines;

namespace {

// The order of the tests decides which note wins. A rolled-down jackpot share is tested before the
// kind, so an unknown tier that receives one is described by that share and not as counted at 0.
// Money tiers fall out of the switch, and there a share of sales takes precedence over the plain
// shared flag.
std::string TierNote(const PrizeTier& tier) {
    if (tier.RolledDown > 0)
        return tier.Kind == PrizeKind::Unknown
                   ? " (сумма неизвестна, взята только часть джекпота сверх потолка)"
                   : " (делимый, с частью джекпота сверх потолка)";
    switch (tier.Kind) {
    case PrizeKind::Refund:
        return " (возврат цены ставки)";
    case PrizeKind::FreeTicket:
        return " (бесплатная ставка, по цене ставки)";
    case PrizeKind::Unknown:
        return " (сумма неизвестна, взята как 0)";
    case PrizeKind::Money:
        break;
    }
    if (tier.ShareOfSales > 0)
        return " (доля фонда, делимый)";
    return tier.Shared ? " (делимый)" : "";
}

// What buying the paid multiplier with every bet does to the expected return, and which of its
// values the advertised jackpot leaves on offer.
std::vector<std::string> PaidMultiplierLines(const GameProfile& game, const TicketsOdds& odds) {
    // Reads PaidPerDraw and PaidSpent from the result, so AddPaidMultiplier has to have filled
    // them; before that both are still 0.
    const PaidMultiplier& paid = game.Paid;
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.2f", PaidMultiplierMean(game));
    std::vector<std::string> lines{
        "С множителем «" + paid.Name + "» (" + Money(game, MoneyUnits{paid.PriceUnits}) +
        " за ставку; " + MultiplierValues(paid.Values) + ", в среднем x" + mean +
        "): ожидаемый выигрыш за тираж - " + Fixed4(odds.PaidPerDraw) + " " + game.Currency +
        " при затратах " + FormatFixed2(odds.PaidSpent) + " " + game.Currency + " (возврат " +
        PercentOf(odds.PaidPerDraw, odds.PaidSpent) + "); без него - возврат " +
        PercentOf(odds.PerDraw, odds.Spent) + "."};
    for (size_t v = 0; v < paid.Values.size(); ++v) {
        // The caps run parallel to the values, one per index. A zero cap means the value does not
        // depend on the jackpot, so it gets no line.
        if (paid.JackpotAtMostUnits[v] == 0)
            continue;
        const std::string value = MultiplierValues({paid.Values[v]});
        std::string text = value + " предлагается, только пока объявленный джекпот не больше " +
                           Money(game, MoneyUnits{paid.JackpotAtMostUnits[v]});
        // The missing jackpot is tested first, because the text must then say that the value was
        // assumed to be on offer; PaidValueOffered is asked only when there is an advertised
        // amount to compare.
        if (game.Jackpot.AdvertisedUnits <= 0)
            text += ": джекпот не указан (--jackpot), " + value + " взят предложенным";
        else if (PaidValueOffered(game, v))
            text += ": при объявленном джекпоте он предлагается";
        else
            text += ": при объявленном джекпоте его нет, у остальных значений - прежние веса";
        lines.push_back(text + ".");
    }
    return lines;
}

} // namespace

// The two ends are handled apart because a proportion of exactly 0 or 1 has a standard error of 0,
// whose logarithm gives no number of decimals. They show the bound 3 / n instead, so n must be
// positive. With n = 10000 the bound is 0.0003: a count of 0 gives "0 (< 0.00030)" and a count of
// n gives "1 (> 0.99970)".
std::string FormatEstimate(double p, double error, std::uint64_t count, std::uint64_t n) {
    const double bound = 3.0 / static_cast<double>(n);
    if (count == 0)
        return "0 (< " + FormatDecimal(bound, 2) + ")";
    if (count == n) {
        char text[64];
        std::snprintf(text, sizeof text, "1 (> %.*f)",
                      std::clamp(1 - static_cast<int>(std::floor(std::log10(bound))), 0, 40),
                      1 - bound);
        return text;
    }
    // Two significant digits of the error, and the estimate to the same place.
    const int decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(error))), 0, 40);
    // An error of 0.012 has floor(log10) = -2, hence 3 decimals, and an estimate of 0.3456 is
    // printed as "0.346 (0.012)".
    char text[128];
    std::snprintf(text, sizeof text, "%.*f (%.*f)", decimals, p, decimals, error);
    return text;
}

std::string FormatDecimal(double p, int digits) {
    // Written as a negation so that NaN is caught along with zero and negative values; none of
    // them may reach log10.
    if (!(p > 0))
        return "0";
    // The exponent of the leading digit sets the decimals: p = 0.0123 with 4 digits has
    // floor(log10) = -2, so 4 - 1 + 2 = 5 decimals and "0.01230". For large values the result goes
    // negative, and the clamp then prints a whole number instead of dropping digits.
    int decimals = digits - 1 - static_cast<int>(std::floor(std::log10(p)));
    decimals = std::clamp(decimals, 0, 40);
    char text[80];
    std::snprintf(text, sizeof text, "%.*f", decimals, p);
    return text;
}

namespace {

// The chance that the set's best prize is tier t (t == tiers: any prize), with its standard
// error when simulated.
std::string BestChance(const SetOdds& odds, size_t tiers, size_t t) {
    // The index one past the last tier stands for any prize. BestError holds the error of that
    // case in its extra slot, but the extra slot of BestCount holds the draws without a prize, so
    // it is subtracted from Cases: 9400 of 10000 without a prize leaves 600 with one.
    const double p = t < tiers ? odds.Best[t] : odds.Any;
    if (odds.Method != OddsMethod::Simulation)
        return FormatDecimal(p);
    // The count of simulated draws behind a figure: the tier's own, or those with any prize.
    const auto count = t < tiers ? odds.BestCount[t] : odds.Cases - odds.BestCount[tiers];
    return FormatEstimate(p, odds.BestError[t], count, odds.Cases);
}

// "1 in" of the same chance.
std::string OneIn(const SetOdds& odds, size_t tiers, size_t t) {
    const double p = t < tiers ? odds.Best[t] : odds.Any;
    // A chance of zero has no reciprocal, so a dash takes its place in the column.
    if (!(p > 0))
        return std::string("-");
    if (odds.Method != OddsMethod::Simulation)
        return FormatFixed2(1 / p);
    // 1 / p strays by about error / p^2; shown to two digits of that, at most to hundredths.
    const double error = odds.BestError[t] / (p * p);
    // For p = 0.01 with an error of 0.0005 the reciprocal strays by 5, which gives one decimal:
    // "100.0". A zero error has no logarithm and falls back to hundredths.
    const int decimals =
        error > 0 ? std::clamp(1 - static_cast<int>(std::floor(std::log10(error))), 0, 2) : 2;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, 1 / p);
    return std::string(text);
}

// The expectation when the paid multiplier is bought.
void AddPaidMultiplier(const GameProfile& game, size_t bets, TicketsOdds& result) {
    // Adds onto PaidPerDraw, so it must run once on a result where that is still 0.
    const SetOdds& odds = result.Odds;
    const size_t tiers = game.Tiers.size();
    // The chances stay; only the fixed prizes it touches change, so the expectation is exact.
    for (size_t t = 0; t < tiers; ++t) {
        const PrizeTier& tier = game.Tiers[t];
        // An explicit paid prize comes first and is in hundredths, hence the division by 100.
        // Otherwise a multiplied tier takes its amount times the mean multiplier, and a tier the
        // multiplier leaves alone keeps its ordinary expected winnings.
        result.PaidPerDraw += tier.PaidPrizeUnits > 0
                                  ? odds.Winners[t] * static_cast<double>(tier.PaidPrizeUnits) / 100
                              : tier.PaidMultiplied
                                  ? odds.Winners[t] * tier.Amount * PaidMultiplierMean(game)
                                  : odds.Paid[t];
    }
    // The two prices are added as whole hundredths before converting: 200 and 100 units for 4 bets
    // make 12.00.
    result.PaidSpent = static_cast<double>(game.PriceUnits + game.Paid.PriceUnits) / 100 *
                       static_cast<double>(bets);
}

// What the game's rules add: shared prizes, shares, the jackpot, unknown amounts, multipliers.
void RuleLines(const GameProfile& game, std::vector<std::string>& lines) {
    // Each helper returns an empty string when its rule does not apply to the game, and the test
    // keeps such blanks out of the report.
    if (const std::string shared = SharedLine(game); !shared.empty())
        lines.push_back(shared);
    if (const std::string share = ShareLine(game); !share.empty())
        lines.push_back(share);
    if (const std::string jackpot = JackpotLine(game); !jackpot.empty())
        lines.push_back(jackpot);
    if (const std::string unknown = UnknownLine(game); !unknown.empty())
        lines.push_back(unknown);
    if (const std::string multiplier = MultiplierLine(game, nullptr); !multiplier.empty())
        lines.push_back(multiplier);
    if (const std::string status = game.StatusLine(); !status.empty())
        lines.push_back(status);
}

// The same number of random bets, and what placing the numbers changes.
void RandomLines(const GameProfile& game, const RandomOdds& random, size_t bets,
                 std::vector<std::string>& lines) {
    const size_t tiers = game.Tiers.size();
    lines.push_back("");
    lines.push_back("Столько же случайных ставок (" + Dec(static_cast<std::int64_t>(bets)) +
                    ", каждая выбрана наугад из всех возможных, независимо от других, повторы "
                    "возможны; точно):");
    for (size_t t = 0; t < tiers; ++t)
        lines.push_back(game.Tiers[t].Caption() + "; " + FormatDecimal(random.Best[t]));
    lines.push_back("Любой выигрыш; " + FormatDecimal(random.Any));
    // Expected winnings are independent of how the numbers are placed only while every prize is
    // fixed. With shared prizes, bets of the same set can split a prize among themselves, so the
    // second text limits the claim to the number of winning bets and the fixed prizes.
    if (!HasShared(game))
        lines.push_back("Ожидаемое число выигрышных ставок каждой категории и ожидаемый выигрыш у "
                        "них те же: никакая расстановка чисел их не меняет. Расстановка меняет "
                        "только то, как выигрыши ложатся по тиражам: билеты с общими числами "
                        "выигрывают реже, но чаще несколько сразу.");
    else
        lines.push_back("Ожидаемое число выигрышных ставок каждой категории то же: никакая "
                        "расстановка чисел его не меняет, как и ожидаемый выигрыш постоянных "
                        "призов. Делимый приз - другое дело: свои одинаковые или пересекающиеся "
                        "ставки, выиграв его в одном тираже, делят его и между собой, а настоящие "
                        "игроки выбирают числа не наугад, так что доля зависит от выбранных чисел. "
                        "Расстановка меняет и то, как выигрыши ложатся по тиражам: билеты с "
                        "общими числами выигрывают реже, но чаще несколько сразу.");
}

} // namespace

TicketsOdds ComputeTicketsOdds(const GameProfile& game, const TicketSet& tickets,
                               std::uint64_t seed,
                               const std::function<bool(int percent)>& progress) {
    TicketsOdds result;
    OddsSettings settings;
    settings.Seed = seed;
    settings.Progress = CasesProgress(progress);
    // The references taken here and below point into the result being built, so the formatters
    // read the stored values and nothing is copied.
    const SetOdds& odds = result.Odds = ComputeOdds(game, tickets.Bets, settings);
    const std::vector<double> single = SingleBetLaw(game);
    // The tier values come from the single-bet law and also give the best-first order that the
    // random comparison uses to decide which prize of a draw is the best.
    const std::vector<double> values = TierValues(game, single);
    result.Bets = tickets.Bets.size();
    const RandomOdds& random = result.Random =
        RandomBetsOdds(single, tickets.Bets.size(), TiersBestFirst(game, values));
    const size_t tiers = game.Tiers.size();
    const bool simulated = odds.Method == OddsMethod::Simulation;
    const auto withError = [&](size_t t) { return BestChance(odds, tiers, t); };
    const auto chance = [&](size_t t) { return OneIn(odds, tiers, t); };

    double perDraw = 0;
    double perBet = 0;
    for (size_t t = 0; t < tiers; ++t) {
        perDraw += odds.Paid[t];
        // Expectations add up even for dependent bets, so one bet's mean times the number of bets
        // is enough. Chances 0.1 and 0.01 of prizes worth 50 and 1000 give 15 a bet, and 300 for
        // 20 bets.
        perBet += single[t] * values[t];
    }
    const double spent = game.Price * static_cast<double>(tickets.Bets.size());
    result.PerDraw = perDraw;
    result.Spent = spent;
    result.RandomPerDraw = perBet * static_cast<double>(tickets.Bets.size());
    result.Game = GameLine(game);
    result.Currency = game.Currency;

    std::vector<std::string>& lines = result.Lines;
    lines.push_back(SetLine(tickets));
    lines.push_back("Расчёт " + MethodLine(game, odds) +
                    (simulated ? "; в скобках - стандартная ошибка, а у категории, не выпавшей "
                                 "ни разу, - верхняя граница 95 %."
                               : "."));
    lines.push_back("");
    lines.push_back("Категория; вероятность, что лучший выигрыш набора - эта категория; шанс 1 к; "
                    "выигрышных ставок в среднем; выигрыш в среднем");
    double winners = 0;
    for (size_t t = 0; t < tiers; ++t) {
        lines.push_back(game.Tiers[t].Caption() + TierNote(game.Tiers[t]) + "; " + withError(t) +
                        "; " + chance(t) + "; " + FormatDecimal(odds.Winners[t], 6) + "; " +
                        Fixed4(odds.Paid[t]));
        // This total counts winning bets, not draws, so it can exceed 1 and differs from the
        // chance of any prize when several bets win together.
        winners += odds.Winners[t];
    }
    lines.push_back("Любой выигрыш; " + withError(tiers) + "; " + chance(tiers) + "; " +
                    FormatDecimal(winners, 6) + "; " + Fixed4(perDraw));
    lines.push_back("");
    // The cost is multiplied in whole hundredths in the wide integer type, while the ratio uses
    // the floating-point cost and is guarded against a cost of zero.
    lines.push_back(
        "Ожидаемый выигрыш за тираж - " + Fixed4(perDraw) + " " + game.Currency + " при затратах " +
        Money(game, MoneyUnits{game.PriceUnits} * static_cast<MoneyUnits>(tickets.Bets.size())) +
        ": " + FormatDecimal(spent > 0 ? perDraw / spent : 0, 4) + " на единицу затрат (возврат " +
        PercentOf(perDraw, spent) + ").");
    // The paid expectation has to be computed before its lines are built, since they print the two
    // fields it fills.
    if (game.HasPaidMultiplier()) {
        AddPaidMultiplier(game, tickets.Bets.size(), result);
        for (std::string& line : PaidMultiplierLines(game, result))
            lines.push_back(std::move(line));
    }
    RuleLines(game, lines);
    RandomLines(game, random, tickets.Bets.size(), lines);

    // The table repeats the report's figures through the same formatters, so both show identical
    // text. Widths has one entry per column and must change together with the titles and rows.
    result.Table.push_back(
        {"Категория", "Вероятность", "Шанс 1 к", "Билетов в среднем", "Выигрыш в среднем"});
    result.Widths = {70, 130, 100, 110, 110};
    for (size_t t = 0; t < tiers; ++t)
        result.Table.push_back({game.Tiers[t].Caption(), withError(t), chance(t),
                                FormatDecimal(odds.Winners[t], 6), Fixed4(odds.Paid[t])});
    result.Table.push_back({"Любой выигрыш", withError(tiers), chance(tiers),
                            FormatDecimal(winners, 6), Fixed4(perDraw)});
    return result;
}

// Numbers {3, 17, 20} with {2} give "3 17 20 | 2"; without second numbers the bar is left out as
// well.
std::string TicketLine(const std::vector<int>& main, const std::vector<int>& second) {
    std::string line;
    for (int number : main)
        line += (line.empty() ? "" : " ") + std::to_string(number);
    if (!second.empty()) {
        line += " |";
        for (int number : second)
            line += " " + std::to_string(number);
    }
    return line;
}

TicketsOdds ComputeTicketsOdds(const GameProfile& game,
                               const std::vector<std::vector<int>>& tickets,
                               const std::vector<int>& second, const std::string& shownName,
                               std::uint64_t seed) {
    // Read as a tickets file is, so that every refusal and the expansion of system bets are the
    // file's own.
    std::string text;
    // Every ticket gets the same second numbers, and they are dropped for a game without a second
    // pool, so a caller may pass them regardless.
    for (const std::vector<int>& ticket : tickets)
        text += TicketLine(ticket, game.HasSecond() ? second : std::vector<int>{}) + "\n";
    const TicketSet set = ParseTickets(text, game, shownName);
    // The profile is adapted to the parsed set before computing. No progress callback is passed,
    // so the caller gets no reports and cannot stop the computation.
    return ComputeTicketsOdds(GameForTickets(game, set), set, seed);
}

} // namespace tarvelo
