#include "tickets/TicketsPopularity.h"

#include "base/CommandError.h"
#include "base/NumberFormat.h"
#include "popularity/Messages.h"
#include "popularity/SavedModel.h"
#include "tickets/Game.h"
#include "tickets/Odds.h"
#include "tickets/Tickets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

namespace {

// Bets listed one by one; the totals count them all.
constexpr size_t ListedBets = 50;

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string Interval(double value, double low, double high, int decimals) {
    return Fixed(value, decimals) + " (" + Fixed(low, decimals) + "…" + Fixed(high, decimals) + ")";
}

std::string Percent(const HeldOutScore& score) {
    return Interval(100 * score.Value, 100 * score.Low, 100 * score.High, 0) + " %";
}

// Where a shared tier's money comes from, and how many others win it on average.
struct SharedMoney {
    int ModelTier = -1; // the model's tier that is this one; -1: not modelled
    double Pool = 0;
    double Others = 0;
};

} // namespace

// The tier a profile's tier is, by the matches that win it (the first tier a ticket meets, so
// "6" after "6+1" is won by 6 and no second number).
WinnerTier PopularityTierOf(const GameProfile& profile, int index) {
    std::vector<std::pair<int, int>> wins;
    for (int m = 0; m <= profile.K; ++m)
        for (int s = 0; s <= profile.K2; ++s)
            if (profile.TierOf(m, s) == index)
                wins.emplace_back(m, s);
    WinnerTier tier;
    tier.Name = "ранг " + std::to_string(index + 1);
    if (wins.empty())
        return tier; // a tier that the ones before it take whole: never won
    const auto [lowest, highest] = std::minmax_element(
        wins.begin(), wins.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    tier.MainMin = lowest->first;
    tier.MainMax = highest->first;
    const bool withSecond = std::any_of(wins.begin(), wins.end(), [](auto w) { return w.second; });
    const bool without = std::any_of(wins.begin(), wins.end(), [](auto w) { return !w.second; });
    tier.Second = profile.K2 == 0 || (withSecond && without) ? -1 : withSecond ? 1 : 0;
    const int secondN = profile.K2 > 0 ? profile.N2 : 0;
    const size_t box =
        size_t(tier.MainMax - tier.MainMin + 1) * size_t(tier.Second < 0 ? profile.K2 + 1 : 1);
    // A box of matches is summed as a result file's tier is, so that both give the same chance
    // to the last bit; other sets ("2+0 или 3+1") way by way.
    if (wins.size() == box) {
        tier.Probability = TierProbability(tier, profile.K, profile.N, secondN);
    } else {
        for (const auto& [m, s] : wins) {
            WinnerTier one;
            one.MainMin = one.MainMax = m;
            one.Second = profile.K2 == 0 ? -1 : s;
            tier.Probability += TierProbability(one, profile.K, profile.N, secondN);
        }
    }
    return tier;
}

namespace {

// Where the model came from and what it assumes, before any money is counted.
void AddModelLines(std::vector<std::string>& lines, const GameProfile& game,
                   const SavedPopularity& model, const std::string& modelFile, bool fromHistory) {
    lines.emplace_back();
    lines.push_back(fromHistory
                        ? "Популярность ставок у других игроков: модель подогнана "
                          "сейчас по истории тиражей " +
                              modelFile + " (в файл не сохранена)."
                        : "Популярность ставок у других игроков: модель " + modelFile + ".");
    lines.push_back("Построена по " + model.Source +
                    (model.Game.empty() ? std::string() : " для игры «" + model.Game + "»") +
                    ": подгонка по " + std::to_string(model.FitDraws) + " тиражам (" +
                    model.FitFrom + " — " + model.FitUntil + "), проверка по " +
                    std::to_string(model.TestDraws) + " (" + model.TestFrom + " — " +
                    model.TestUntil + ").");
    if (!model.SalesTier.empty())
        lines.push_back("Продажи в её данных оценены по разряду «" + model.SalesTier + "».");
    if (fromHistory) {
        // Fitted unseen: the scores the popularity report would have shown come with it.
        std::string scores;
        for (const SavedTier& tier : model.Tiers)
            scores += std::string(scores.empty() ? "" : "; ") + "«" + tier.Prize.Name + "» " +
                      Percent(tier.NbVsNull) + " против популярности 1, " +
                      Percent(tier.BirthdayVsNull) + " у модели одних «дней рождения»";
        lines.push_back("Доля девиации, объяснённая на проверочных тиражах (95 % интервал): " +
                        (scores.empty() ? std::string("разрядов в модели нет") : scores) + ".");
    }
    if (model.Game != game.Name)
        lines.push_back(
            model.Game.empty()
                ? "Модель заимствована: она построена без профиля игры, и что её данные — это "
                  "игра «" +
                      game.Name + "», не проверено; признаки билетов те же."
                : "Модель заимствована: она построена по данным игры «" + model.Game +
                      "», а применяется к игре «" + game.Name +
                      "» с теми же признаками билетов; игроки другой игры могут выбирать числа "
                      "иначе.");
    lines.push_back("Шансы выигрыша от выбора чисел не зависят. Модель меняет только ожидаемое "
                    "число других победителей в разрядах с общим фондом, то есть деньги в них.");
    lines.push_back("Допущения: другие победители разряда — по Пуассону со средним, умноженным на "
                    "множитель ставки; множитель — популярность ставки против среднего случайного "
                    "билета, как если бы она выпала в тираже после последнего тиража данных "
                    "модели; 95 % интервал — по погрешности коэффициентов, без погрешности "
                    "продаж; каждая ставка считается сама по себе, без дележа с другими ставками "
                    "набора.");
}

// One line per prize tier; each tier's pool and others' winners, which the bets then share.
std::vector<SharedMoney> AddTierLines(std::vector<std::string>& lines, const GameProfile& game,
                                      const SavedPopularity& model,
                                      const std::vector<double>& single) {
    std::vector<SharedMoney> money(game.Tiers.size());
    for (size_t t = 0; t < game.Tiers.size(); ++t) {
        const PrizeTier& prize = game.Tiers[t];
        const WinnerTier tier = PopularityTierOf(game, int(t));
        SharedMoney& m = money[t];
        for (size_t j = 0; j < model.Tiers.size(); ++j) {
            const WinnerTier& fitted = model.Tiers[j].Prize;
            if (fitted.MainMin == tier.MainMin && fitted.MainMax == tier.MainMax &&
                fitted.Second == tier.Second &&
                std::abs(fitted.Probability - tier.Probability) <= 1e-9 * tier.Probability)
                m.ModelTier = int(j);
        }
        const SavedTier* fitted = m.ModelTier >= 0 ? &model.Tiers[size_t(m.ModelTier)] : nullptr;
        const bool dataMoney = fitted && !std::isnan(fitted->Pool);
        std::string said = "  «" + prize.Caption() + "»: ";
        if (prize.Shared) {
            m.Pool = prize.Amount;
            m.Others = game.TicketsSold > 0 ? game.TicketsSold * single[t]
                       : dataMoney          ? fitted->Winners
                                            : 0;
            said += "общий фонд " + FormatFixed2(m.Pool) + " " + game.Currency + " (профиль), " +
                    "других победителей в среднем " + Fixed(m.Others, 2) +
                    (game.TicketsSold > 0 ? " (продажи профиля)"
                     : dataMoney          ? " (данные модели)"
                                          : "");
        } else if (prize.Kind == PrizeKind::Unknown && dataMoney) {
            m.Pool = fitted->Pool;
            m.Others = fitted->Winners;
            said += "сумма в профиле не указана: фонд и число победителей — средние за тираж "
                    "последней эпохи данных модели, " +
                    FormatFixed2(m.Pool) + " на " + Fixed(m.Others, 2) + " победителей";
        } else if (prize.Kind == PrizeKind::Unknown) {
            said += "сумма неизвестна ни профилю, ни модели: деньги не считаются";
        } else {
            lines.push_back(said + "выигрыш не делится, популярность на него не влияет.");
            m.ModelTier = -2; // no money of others to share
            continue;
        }
        if (fitted)
            said += "; модель («" + fitted->Prize.Name + "») на проверке объяснила " +
                    Interval(100 * fitted->NbVsNull.Value, 100 * fitted->NbVsNull.Low,
                             100 * fitted->NbVsNull.High, 0) +
                    " % девиации против популярности 1.";
        else
            said += "; в модели этого разряда нет: множитель 1.";
        lines.push_back(said);
    }

    return money;
}

void AddBetLines(std::vector<std::string>& lines, const GameProfile& game, const TicketSet& tickets,
                 const SavedPopularity& model, const std::vector<SharedMoney>& money,
                 const std::vector<double>& single) {
    const int secondN = game.K2 == 1 ? game.N2 : 0;
    const PopularityRater rater(model);
    // A bet's expected winnings in the shared tiers at the factors given per tier of the model.
    const auto shared = [&](const std::vector<double>& factor) {
        double total = 0;
        for (size_t t = 0; t < game.Tiers.size(); ++t)
            if (money[t].ModelTier != -2 && money[t].Pool > 0)
                total += single[t] * money[t].Pool *
                         ExpectedShare(money[t].Others * (money[t].ModelTier >= 0
                                                              ? factor[size_t(money[t].ModelTier)]
                                                              : 1.0));
        return total;
    };
    const std::vector<double> ones(model.Tiers.size(), 1.0);
    const double without = shared(ones);
    lines.push_back("Ставки: множитель числа других победителей в каждом разряде модели (95 % "
                    "интервал) и ожидаемый выигрыш ставки в общих разрядах за тираж, с моделью "
                    "против " +
                    FormatFixed2(without) + " " + game.Currency + " без неё:");
    double totalWith = 0, totalLow = 0, totalHigh = 0;
    for (size_t b = 0; b < tickets.Bets.size(); ++b) {
        const Bet& bet = tickets.Bets[b];
        std::vector<int> main;
        int second = 0;
        for (int n = 1; n <= game.N; ++n)
            if (bet.Main.Contains(n))
                main.push_back(n);
        for (int n = 1; n <= secondN && second == 0; ++n)
            if (bet.Second.Contains(n))
                second = n;
        const std::vector<TicketFactor> factors = rater.Rate(main, second);
        std::vector<double> f, low, high;
        for (const TicketFactor& factor : factors)
            f.push_back(factor.Factor), low.push_back(factor.Low), high.push_back(factor.High);
        // Fewer others, more money: the interval's ends swap.
        const double with = shared(f), best = shared(low), worst = shared(high);
        totalWith += with, totalLow += worst, totalHigh += best;
        if (b >= ListedBets)
            continue;
        const WrittenTicket& written = tickets.Written[bet.Written];
        std::string text =
            "  билет " + std::to_string(bet.Written + 1) + " (строка " +
            std::to_string(written.Line) +
            (written.BetCount > 1 ? ", ставка " + std::to_string(b - written.FirstBet + 1)
                                  : std::string()) +
            "): ";
        for (size_t i = 0; i < main.size(); ++i)
            text += (i ? " " : "") + std::to_string(main[i]);
        if (second > 0)
            text += " | " + std::to_string(second);
        text += " —";
        for (size_t j = 0; j < factors.size(); ++j)
            text += " " + model.Tiers[j].Prize.Name + ": " +
                    Interval(factors[j].Factor, factors[j].Low, factors[j].High, 2) + ";";
        text += " выигрыш " + Interval(with, worst, best, 3) + " " + game.Currency + ".";
        lines.push_back(text);
    }
    if (tickets.Bets.size() > ListedBets)
        lines.push_back("  … и ещё " + std::to_string(tickets.Bets.size() - ListedBets) +
                        " ставок (в итоге учтены все).");
    lines.push_back("Всего за тираж в общих разрядах: с моделью " +
                    Interval(totalWith, totalLow, totalHigh, 2) + " " + game.Currency +
                    ", без неё " + FormatFixed2(without * double(tickets.Bets.size())) + " " +
                    game.Currency + ".");
}

} // namespace

std::vector<std::string> PopularityLines(const GameProfile& game, const TicketSet& tickets,
                                         const std::string& modelFile) {
    return PopularityLines(game, tickets, LoadPopularityModel(modelFile), modelFile, false);
}

std::vector<std::string> PopularityLines(const GameProfile& game, const TicketSet& tickets,
                                         const SavedPopularity& model, const std::string& modelFile,
                                         bool fromHistory) {
    const int secondN = game.K2 == 1 ? game.N2 : 0;
    if (game.HasBonus() || game.K2 > 1 || game.Pick != game.K || model.K != game.K ||
        model.N != game.N || model.SecondN != secondN)
        throw CommandError(popularity_messages::ModelOfOtherMatrix(
            modelFile, popularity_messages::MatrixText(model.K, model.N, model.SecondN),
            game.Name));
    const std::vector<double> single = SingleBetLaw(game);

    std::vector<std::string> lines;
    AddModelLines(lines, game, model, modelFile, fromHistory);
    const std::vector<SharedMoney> money = AddTierLines(lines, game, model, single);
    AddBetLines(lines, game, tickets, model, money, single);
    return lines;
}

} // namespace tarvelo
