/*
 * Puts into Russian sentences how a report's figures were obtained: the size of the set, the
 * method behind the odds, and how shared prizes, multipliers, jackpots and fund shares were
 * valued. Nothing here computes odds; the functions read a game profile, a ticket set or finished
 * SetOdds, so those must be settled before the text is built. The lines on special prize rules
 * come back empty when the game has no such rule, which lets a caller leave them out. The
 * functions keep no state and can be called in any order.
 */
#include "tickets/ReportLines.h"

#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsCommands.h"
#include "tickets/TicketsOdds.h"

#include <algorithm>
#include <cstdio>

namespace tarvelo::ticketlines {

// The argument's type picks the format: a double goes through FormatFixed2, while MoneyUnits has
// its own formatter below.
std::string Money(const GameProfile& game, double amount) {
    return FormatFixed2(amount) + " " + game.Currency;
}

std::string Money(const GameProfile& game, MoneyUnits units) {
    return FormatMoneyUnits(units) + " " + game.Currency;
}

// The returned function refers to the caller's `percent`, which must outlive it, so a temporary
// must not be passed. An empty `percent` gives an empty function, and callers can test the result
// the same way. The bool of `percent` is handed back unchanged.
std::function<bool(std::uint64_t, std::uint64_t)>
CasesProgress(const std::function<bool(int)>& percent) {
    if (!percent)
        return {};
    return [&percent](std::uint64_t done, std::uint64_t total) {
        // Doubles keep 100 * done from overflowing 64 bits, and a zero total reports 0 instead of
        // dividing. The cast truncates: 199 of 200 cases is 99, so 100 appears only when the work
        // is finished or within rounding of it.
        return percent(total > 0 ? static_cast<int>(100.0 * static_cast<double>(done) /
                                                    static_cast<double>(total))
                                 : 0);
    };
}

std::string SetLine(const TicketSet& tickets) {
    std::string text =
        "Билетов (строк): " + Dec(static_cast<std::int64_t>(tickets.Written.size())) +
        ", ставок: " + Dec(static_cast<std::int64_t>(tickets.Bets.size()));
    // The counts differ once a ticket expands to several bets: with 6 numbers to a bet, one ticket
    // of 7 numbers and one of 6 are 2 tickets but 7 + 1 = 8 bets.
    if (tickets.Bets.size() != tickets.Written.size())
        text += " (системный билет считается всеми своими сочетаниями)";
    return text;
}

// `Cases` is worded by the method: whole draws, ways to spread the drawn numbers over groups, or
// random draws. A new method needs its own case here, or the text starts out empty.
std::string MethodLine(const GameProfile& game, const SetOdds& odds) {
    std::string text;
    switch (odds.Method) {
    case OddsMethod::Auto:
    case OddsMethod::AllDraws:
        text = "точно: перебраны все " +
               CountOf(static_cast<std::int64_t>(odds.Cases), {"тираж", "тиража", "тиражей"}) +
               (game.HasBonus() ? " основного поля с бонусными числами" : " основного поля");
        break;
    case OddsMethod::Groups:
        text = "точно: числа поля разбиты на " +
               CountOf(odds.Groups, {"группу", "группы", "групп"}) +
               " по тому, в каких ставках они стоят, и перебраны все " +
               CountOf(static_cast<std::int64_t>(odds.Cases), {"способ", "способа", "способов"}) +
               " разложить по ним выпавшие числа";
        break;
    case OddsMethod::Simulation:
        char work[32];
        // Two significant digits are enough for a size of work: 12345678 is written as 1.2e+07.
        std::snprintf(work, sizeof work, "%.2g", odds.ExactWork);
        text = "оценка моделированием: " +
               CountOf(static_cast<std::int64_t>(odds.Cases),
                       {"случайный тираж", "случайных тиража", "случайных тиражей"}) +
               (game.HasSecond() ? " обоих полей"
                : game.HasBonus() ? " основного поля с бонусными числами"
                                  : " основного поля") +
               " (точный перебор - около " + work + " оценок ставок - слишком долог)";
        break;
    }
    // A count of 0 or 1 means there was no enumeration of the second field worth telling, so
    // nothing is added.
    if (odds.SecondDraws > 1)
        text +=
            "; второе поле - точно, все его " +
            CountOf(static_cast<std::int64_t>(odds.SecondDraws), {"тираж", "тиража", "тиражей"});
    return text;
}

bool HasShared(const GameProfile& game) {
    return std::any_of(game.Tiers.begin(), game.Tiers.end(),
                       [](const PrizeTier& t) { return t.Shared; });
}

std::string SharedLine(const GameProfile& game) {
    if (!HasShared(game))
        return {};
    // The expected share needs the number of other tickets, so without sales the whole prize is
    // taken and the text calls it an upper bound. With sales the formula applies: L = 1 gives (1 -
    // exp(-1)) / 1, about 0.63 of the prize.
    if (game.TicketsSold <= 0)
        return "Делимые призы взяты целиком, как будто других победителей нет: в профиле не "
               "указано число проданных билетов (tickets_sold). Это верхняя оценка.";
    return "Делимые призы взяты по ожидаемой доле одного билета (1 - exp(-L)) / L, где L - "
           "ожидаемое число других победителей категории при " +
           FormatFixed2(game.TicketsSold) +
           " проданных билетах, выбранных наугад. Это оценка: настоящие игроки выбирают числа "
           "не наугад.";
}

std::string MultiplierValues(const std::vector<double>& values) {
    std::string text;
    for (double v : values) {
        char one[32];
        // %g drops trailing zeros, so 2.0 becomes x2 and 2.5 stays x2.5.
        std::snprintf(one, sizeof one, "%g", v);
        text += (text.empty() ? "x" : ", x") + std::string(one);
    }
    return text;
}

std::string MultiplierLine(const GameProfile& game, const SetOdds* law) {
    if (game.MultiplierValues.empty())
        return {};
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.2f", game.MultiplierMean);
    const std::string head = "Множитель каждой ставки (" + MultiplierValues(game.MultiplierValues) +
                             ", в среднем x" + mean + ")";
    // A null `law` means the text is for the odds, where the mean is enough for an expected win;
    // this test must stay ahead of the reads of `law` below.
    if (!law)
        return head + " в ожидаемом выигрыше взят средним, и это точно; проверка по истории берёт "
                      "его закон целиком, где точный расчёт это позволяет.";
    if (law->MultiplierExact)
        return head + " вошёл в закон выигрыша одного тиража точно: своё значение у каждой "
                      "выигравшей ставки, с его вероятностью.";
    return head + " взят средним: ожидаемый выигрыш точен, а закон выигрыша одного тиража, полоса "
                  "и p проверки по истории - приближённые (точная смесь по его значениям слишком "
                  "велика).";
}

namespace {

// "75 %": a share as the profile's readers write it.
std::string ShareText(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%g %%", share * 100);
    return text;
}

} // namespace

std::string JackpotLine(const GameProfile& game) {
    const JackpotRules& rules = game.Jackpot;
    if (rules.AdvertisedUnits <= 0)
        return {};
    // The first tier is taken as the jackpot, so the profile must list it first and have at least
    // one tier.
    std::string text = "Джекпот (" + game.Tiers.front().Caption() + ") взят по объявленной сумме " +
                       Money(game, MoneyUnits{rules.AdvertisedUnits});
    if (rules.AdvertisedUnits < rules.MinimumUnits)
        text += ", но не меньше минимума игры: " + Money(game, MoneyUnits{rules.MinimumUnits});
    if (rules.ExcessUnits > 0) {
        std::string tiers;
        // `RolldownTiers` holds indexes into `Tiers`, and `RolldownShares` runs parallel to it.
        // The share is read and shown only when several tiers split the excess; a single tier
        // takes it all.
        for (size_t i = 0; i < rules.RolldownTiers.size(); ++i)
            tiers +=
                (tiers.empty() ? "" : ", ") + game.Tiers[rules.RolldownTiers[i]].Caption() +
                (rules.RolldownTiers.size() > 1 ? " (" + ShareText(rules.RolldownShares[i]) + ")"
                                                : std::string());
        text += "; выше потолка " + Money(game, MoneyUnits{rules.CapUnits}) +
                " сумма сверх него, " + Money(game, MoneyUnits{rules.ExcessUnits}) + ", уходит в " +
                tiers;
    }
    // A currency or caption can end with its own full stop, as an abbreviation does, and a second
    // one must not follow it.
    return text + (text.back() == '.' ? "" : ".");
}

std::string UnknownLine(const GameProfile& game) {
    // One unknown tier is enough for the warning, since its zero lowers the whole expected win.
    if (std::none_of(game.Tiers.begin(), game.Tiers.end(),
                     [](const PrizeTier& t) { return t.Kind == PrizeKind::Unknown; }))
        return {};
    return "Суммы категорий, которых профиль не знает, взяты как 0: ожидаемый выигрыш и возврат - "
           "нижняя оценка.";
}

std::string ShareLine(const GameProfile& game) {
    if (std::none_of(game.Tiers.begin(), game.Tiers.end(),
                     [](const PrizeTier& t) { return t.ShareOfSales > 0; }))
        return {};
    // Without sales, one winner on average makes the tier's odds cancel out. At a chance of 1 in
    // 1000, a price of 100 and a share of 0.1, 1000 tickets bring 100 000, the fund is 10 000, and
    // a bet gets 10 on average, which is 0.1 of its price.
    return std::string("Доли призового фонда пересчитаны в суммы: фонд категории - её доля от ") +
           FormatDecimal(game.PrizeFund, 4) + " продаж" +
           (game.TicketsSold > 0
                ? " при указанном числе проданных билетов."
                : "; число проданных билетов не указано, поэтому взято столько, сколько дают в "
                  "среднем одного победителя категории: ставка получает в среднем свою долю цены, "
                  "как если бы категорию выигрывали в каждом тираже (переносы джекпота не "
                  "учтены).");
}

} // namespace tarvelo::ticketlines
