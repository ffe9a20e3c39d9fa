/*
 * Turns finished ticket calculations into Russian text for a player: a title, lines, a table of
 * strings and notes, gathered in a PlayerView. One builder shows the odds of a set of bets in a
 * single draw, the other shows what the tickets would have won over the archived draws. Both read
 * their inputs without changing them and leave the probabilities to the caller, adding only sums,
 * ratios and rounding. They share the small formatters for money, percentages and estimates, and
 * name prize tiers through PlayerTierName, so a tier reads the same in both views.
 */
#include "tickets/PlayerView.h"

#include "archive/AppState.h"
#include "base/NumberFormat.h"
#include "base/PValue.h"
#include "base/Plural.h"
#include "tickets/TicketsCommands.h"

#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

// Callers showing expected winnings ask for 4 decimals, since an average per draw can be far below
// 0.01.
std::string Money(const GameProfile& game, double amount, int decimals = 2) {
    return CommaFixed(amount, decimals) + " " + game.Currency;
}

// The units are hundredths of the currency: 12345 is shown as 123.45.
std::string Money(const GameProfile& game, MoneyUnits units) {
    return Money(game, static_cast<double>(units) / 100);
}

// A zero whole gives a dash instead of a division by zero; 30 of 120 gives 25 %.
std::string Share(double part, double whole) {
    return whole > 0 ? CommaFixed(100 * part / whole, 2) + " %" : "—";
}

// An estimate to the digits its standard error supports (two of the error's), "±" and the error.
std::string WithError(double p, double error) {
    // Written as a negation so that NaN takes this branch along with zero; the logarithm below
    // needs a positive error.
    if (!(error > 0))
        return CommaSignificant(p, 4);
    // For an error of 0.0123 the logarithm is about -1.91, its floor -2, so 3 decimals are kept
    // and the error reads 0.012. Errors of 10 and more would give a negative count, which the
    // clamp raises to 0.
    const int decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(error))), 0, 40);
    return CommaFixed(p, decimals) + " ± " + CommaFixed(error, decimals);
}

// A simulated probability; the 95 % bound 3 / n when none (or every one) of the `n` draws gave it.
std::string Estimate(double p, double error, std::uint64_t count, std::uint64_t n) {
    // With no hit in n draws, a chance p is ruled out at 95 % once (1 - p)^n falls below 0.05,
    // which is p of about 3 / n: 0.000003 for a million draws. At both ends the binomial standard
    // error is zero, so WithError would present the estimate as if it were exact.
    const double bound = 3.0 / static_cast<double>(n);
    if (count == 0)
        return "< " + CommaSignificant(bound, 2);
    if (count == n)
        return "> " + CommaSignificant(1 - bound, 2);
    return WithError(p, error);
}

std::string MethodText(const GameProfile& game, const SetOdds& odds) {
    const auto cases = static_cast<std::int64_t>(odds.Cases);
    std::string text;
    switch (odds.Method) {
    case OddsMethod::Auto:
    case OddsMethod::AllDraws:
        text = "Точно: перебраны все " + GroupedCountOf(cases, DrawsNominative) +
               (game.HasBonus() ? " основного поля с бонусными числами" : " основного поля");
        break;
    case OddsMethod::Groups:
        text = "Точно: числа поля разбиты на " + GroupedCountOf(odds.Groups, GroupsAccusative) +
               " по тому, в каких ставках они стоят, и перебраны все " +
               GroupedCountOf(cases, WaysAccusative) + " разложить по ним выпавшие числа";
        break;
    case OddsMethod::Simulation:
        // The adjective and noun are in the dative after the count, where the few and many forms
        // coincide, hence the repeated endings.
        text = "Оценка моделированием по " + GroupedInteger(cases) + " случайн" +
               (FormAfter(cases, {"ому", "ым", "ым"})) + " " +
               FormAfter(cases, {"тиражу", "тиражам", "тиражам"}) +
               " (точный перебор слишком долог); после «±» — стандартная ошибка";
        break;
    }
    // SecondDraws is 1 in a simulation, so this claim of exactness is not attached to an estimate.
    if (odds.SecondDraws > 1)
        text += "; второе поле — точно, все его " +
                GroupedCountOf(static_cast<std::int64_t>(odds.SecondDraws), DrawsNominative);
    return text + ".";
}

// The number of bets is added only when it differs from the number of tickets, as when 3 tickets
// stand for 10 bets.
std::string SetText(const TicketSet& tickets) {
    const auto written = static_cast<std::int64_t>(tickets.Written.size());
    const auto bets = static_cast<std::int64_t>(tickets.Bets.size());
    std::string text = GroupedCountOf(written, TicketsNominative);
    if (bets != written)
        text += " — " + GroupedCountOf(bets, BetsNominative) + " с системными";
    return text;
}

} // namespace

// Alternative patterns are joined by "или"; a negative Extra means that the pattern sets no second
// count. With bonus numbers, a pattern of 5 and 1 reads "5 совпадений + бонусное".
std::string PlayerTierName(const PrizeTier& tier, bool bonus) {
    // A copy, so that a tier without patterns can be given one from its own counts while the
    // profile stays unchanged.
    std::vector<TierPattern> patterns = tier.Patterns;
    if (patterns.empty())
        patterns.push_back({tier.Main, tier.Second});
    std::string text;
    for (size_t i = 0; i < patterns.size(); ++i) {
        const TierPattern& pattern = patterns[i];
        const bool last = i + 1 == patterns.size();
        text += i == 0 ? "" : " или ";
        if (bonus && pattern.Extra >= 0) {
            // The bonus numbers are matched among the ticket's own: said after the count.
            text += CountOf(pattern.Main, MatchesNominative) +
                    (pattern.Extra == 0   ? std::string(" без бонусного")
                     : pattern.Extra == 1 ? std::string(" + бонусное")
                                          : " + " + Dec(pattern.Extra) + " бонусных");
            continue;
        }
        // The noun agrees with the last number written. In a bonus game a pattern without Extra
        // takes its noun even when it is not last, because a following bonus pattern writes its
        // own noun and would leave this count bare.
        text += Dec(pattern.Main);
        if (pattern.Extra >= 0)
            text += " + " + Dec(pattern.Extra);
        // The noun once, after the last count: "4 или 3 + 1 совпадение".
        if (last)
            text += std::string(" ") +
                    FormAfter(pattern.Extra >= 0 ? pattern.Extra : pattern.Main, MatchesNominative);
        else if (pattern.Extra < 0 && bonus)
            text += std::string(" ") + FormAfter(pattern.Main, MatchesNominative);
    }
    return text;
}

// Throughout, row index `tiers` means any prize, whereas the same index in the vectors of SetOdds
// means no prize. The lambdas below translate between the two.
PlayerView PlayerOddsView(const GameProfile& game, const TicketsOdds& result,
                          const std::string& sourceLine) {
    const SetOdds& odds = result.Odds;
    const size_t tiers = game.Tiers.size();
    const bool simulated = odds.Method == OddsMethod::Simulation;
    // Reading Best at index `tiers` would show the chance of winning nothing in the any-prize row.
    const auto best = [&](size_t t) { return t < tiers ? odds.Best[t] : odds.Any; };
    // At index `tiers` this is the error of "no prize", which also fits "any prize": a share and
    // its complement have the same standard error.
    const auto error = [&](size_t t) {
        return simulated && t < odds.BestError.size() ? odds.BestError[t] : 0.0;
    };
    const auto probability = [&](size_t t) {
        if (!simulated)
            return CommaSignificant(best(t), 4);
        // Draws with any prize are those left after removing the draws with none: 1000 cases with
        // 900 empty give 100.
        const std::uint64_t count =
            t < tiers ? odds.BestCount[t] : odds.Cases - odds.BestCount[tiers];
        return Estimate(best(t), error(t), count, odds.Cases);
    };
    const auto randomBest = [&](size_t t) {
        return t < tiers ? result.Random.Best[t] : result.Random.Any;
    };

    PlayerView view;
    view.Title = "Шансы билетов в одном тираже — " + GameLine(game);
    view.Lines.push_back(sourceLine);
    view.Lines.push_back(GroupedCountOf(static_cast<std::int64_t>(result.Bets), BetsNominative) +
                         " за тираж, затраты — " + Money(game, result.Spent));
    view.Lines.push_back(MethodText(game, odds));

    view.Table.push_back({"Лучший выигрыш", "Шанс", "Вероятность", "Случайные ставки",
                          "Ставок в среднем", "Выигрыш в среднем"});
    // One flag per column of the header above; the two must change together.
    view.NumericColumns = {false, true, true, true, true, true};
    double winners = 0;
    // Runs one step past the tiers for the total row, which has to come last because `winners` is
    // complete only then. That sum counts winning bets, so it can exceed the chance of any prize:
    // 10 bets that win only together, with chance 0.01, give 0.1.
    for (size_t t = 0; t <= tiers; ++t) {
        const bool any = t == tiers;
        const double won = any ? result.PerDraw : odds.Paid[t];
        if (!any)
            winners += odds.Winners[t];
        view.Table.push_back(
            {any ? "Любой выигрыш" : PlayerTierName(game.Tiers[t], game.HasBonus()),
             OneIn(best(t), error(t)), probability(t), OneIn(randomBest(t)),
             CommaSignificant(any ? winners : odds.Winners[t], 4), Money(game, won, 4)});
    }
    view.Notes.push_back("Ожидаемый выигрыш за тираж — " + Money(game, result.PerDraw, 4) +
                         " при затратах " + Money(game, result.Spent) + ": возврат " +
                         Share(result.PerDraw, result.Spent) + ".");
    view.Notes.push_back("«Случайные ставки» — шанс столько же ставок, выбранных наугад: "
                         "ожидаемый выигрыш у них тот же, " +
                         Money(game, result.RandomPerDraw, 4) + " за тираж.");
    if (const std::string status = game.StatusLine(); !status.empty())
        view.Notes.push_back(status);
    return view;
}

// Wins, Won and Spent of the check run parallel to the written tickets, and each entry of Wins has
// one count per tier.
PlayerView PlayerCheckView(const GameProfile& game, const TicketSet& tickets,
                           const TicketsCheck& check, const DrawArchive& draws,
                           const std::string& sourceLine, size_t maxRows) {
    const size_t tiers = game.Tiers.size();
    PlayerView view;
    view.Title = "Проверка билетов по истории — " + GameLine(game);
    // Draws are stored from index 1, so index DrawCount is the last one. An empty archive has no
    // first or last number, and the whole line is left out.
    if (draws.DrawCount > 0)
        view.Lines.push_back(GroupedCountOf(draws.DrawCount, DrawsNominative) + ", с №" +
                             Dec(draws.Rows[1].DrawNo) + " по №" +
                             Dec(draws.Rows[static_cast<size_t>(draws.DrawCount)].DrawNo) + "; " +
                             SetText(tickets) + ".");
    view.Lines.push_back(sourceLine);
    // Summed over all tickets, so the totals do not depend on how many rows maxRows lets into the
    // table.
    std::vector<std::int64_t> totals(tiers, 0);
    for (const std::vector<int>& wins : check.Wins)
        for (size_t t = 0; t < tiers; ++t)
            totals[t] += wins[t];
    std::string wins;
    for (size_t t = 0; t < tiers; ++t)
        if (totals[t] > 0)
            wins += (wins.empty() ? "" : "; ") + PlayerTierName(game.Tiers[t], game.HasBonus()) +
                    " — " + GroupedCountOf(totals[t], TimesNominative);
    view.Lines.push_back(wins.empty() ? "Выигрышей не было." : "Выигрыши: " + wins + ".");
    view.Lines.push_back(
        "Выиграно " + Money(game, check.TotalWon) + " при затратах " +
        Money(game, check.TotalSpent) + ": возврат " +
        Share(static_cast<double>(check.TotalWon), static_cast<double>(check.TotalSpent)) + ".");
    std::string chance = "Случай дал бы в среднем " + Money(game, check.Expected) +
                         "; в 95 % исходов — от " + Money(game, check.BandLow) + " до " +
                         Money(game, check.BandHigh) + "; выиграть не меньше — ";
    // An exact probability has no standard error to show; a simulated one carries its error and
    // the number of histories behind it.
    if (check.Exact)
        chance += "вероятность " + CommaSignificant(check.P, 2) + " (точно).";
    else
        chance += "вероятность " + WithError(check.P, check.PError) + " (по " +
                  GroupedInteger(check.Histories) + " смоделированным историям).";
    view.Lines.push_back(chance);

    // The width depends on the game: 2 leading columns, one per tier, then 3 of money and return,
    // so 5 tiers make 10. The rows below must be filled in this same order.
    std::vector<std::string> header = {"Строка", "Билет"};
    for (size_t t = 0; t < tiers; ++t)
        header.push_back(PlayerTierName(game.Tiers[t], game.HasBonus()));
    header.insert(header.end(), {"Выигрыш", "Затраты", "Возврат"});
    view.Table.push_back(header);
    // Sized from the finished header; the ticket's text in column 1 is the only one not numeric.
    view.NumericColumns.assign(header.size(), true);
    view.NumericColumns[1] = false;
    const size_t shown = std::min(maxRows, tickets.Written.size());
    for (size_t w = 0; w < shown; ++w) {
        std::vector<std::string> row = {Dec(tickets.Written[w].Line),
                                        TicketText(tickets.Written[w])};
        for (size_t t = 0; t < tiers; ++t)
            row.push_back(check.Wins[w][t] > 0 ? GroupedInteger(check.Wins[w][t]) : "—");
        row.push_back(Money(game, check.Won[w]));
        row.push_back(Money(game, check.Spent[w]));
        row.push_back(
            Share(static_cast<double>(check.Won[w]), static_cast<double>(check.Spent[w])));
        view.Table.push_back(std::move(row));
    }
    if (shown < tickets.Written.size())
        view.Notes.push_back(
            "Показаны первые " + GroupedCountOf(static_cast<std::int64_t>(shown), RowsNominative) +
            " из " + GroupedInteger(static_cast<std::int64_t>(tickets.Written.size())) +
            "; все — в bilety.txt.");
    // A probability equal to the level already counts as unusual. For a simulated one the estimate
    // alone is compared, without its error.
    if (check.P <= SignificanceLevel)
        view.Notes.push_back("Выигрыш больше, чем обычно даёт случай: это удача прошлых тиражей, "
                             "на следующие она не переносится.");
    else
        view.Notes.push_back("Выигрыш в пределах того, что даёт случай.");
    return view;
}

} // namespace tarvelo
