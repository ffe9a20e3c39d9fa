#include "charts/ChartParts.h"

#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "base/Random.h"
#include "base/SumLaw.h"
#include "tickets/TicketsMoney.h"

#include <algorithm>
#include <optional>

namespace tarvelo::chart_parts {

namespace {

constexpr NounForms HistoriesGenitive{"смоделированной истории", "смоделированных историй",
                                      "смоделированных историй"};

} // namespace

// The money of a check of tickets, drawn as it is: won minus spent, summed draw by draw. Unlike
// the replay, the totals are not taken relative to chance's mean: the steady fall of the mean is
// what the player pays for the game, and the chart is there to show it.
ChartData TicketsChart(const AppState& state, const ChartProgress&) {
    const TicketsMoneyRecord& money = *LastTicketsMoney(state);
    const std::string currency = money.Currency.empty() ? std::string() : " " + money.Currency;
    ChartData chart;
    chart.Kind = ChartKind::TicketsMoney;
    chart.Title = "Билеты" +
                  (money.GameName.empty() ? std::string() : " «" + money.GameName + "»") +
                  ": выигрыш минус затраты, нарастающим итогом";
    ChartBand band{"Случай: 95 % для каждого тиража отдельно", {}, {}, {}, false};
    ChartLine net{"Выигрыш минус затраты", LineRole::Measured, {}};
    ChartLine expected{"Ожидаемое у случая", LineRole::Expected, {}};
    // The check's band draw by draw, found as the check found it: the exact law of the sums
    // where it can be convolved, else the same histories with their running sums.
    const int draws = static_cast<int>(money.DrawNo.size());
    const std::optional<ConvolvedSums> exact =
        money.LawSimulated ? std::nullopt : ConvolveSums(money.Law, draws, true);
    SimulatedSums chance;
    if (exact) {
        chance.Low = exact->Low;
        chance.High = exact->High;
    } else {
        chance = SimulateSums(money.Law, draws, money.Histories, money.Seed, true);
    }
    double won = 0;
    double low = 0, high = 0;
    for (size_t d = 0; d < money.DrawNo.size(); ++d) {
        const double x = money.DrawNo[d];
        const double spent = money.SpentPerDraw * static_cast<double>(d + 1);
        won += money.Won[d];
        band.X.push_back(x);
        band.Low.push_back(chance.Low[d] - spent);
        band.High.push_back(chance.High[d] - spent);
        net.Points.push_back({x, won - spent});
        expected.Points.push_back({x, money.ExpectedPerDraw * static_cast<double>(d + 1) - spent});
        low = std::min({low, band.Low.back(), net.Points.back().Y, expected.Points.back().Y});
        high = std::max({high, band.High.back(), net.Points.back().Y, expected.Points.back().Y});
    }
    const double spent = money.SpentPerDraw * static_cast<double>(draws);
    const double result = net.Points.back().Y;
    chart.Marks.push_back({"Итог: " + FormatFixed2(result) + currency, net.Points.back().X, result,
                           false, LineRole::Measured});
    const double first = money.DrawNo.front();
    const double last = money.DrawNo.back();
    const double room = std::max(0.5, (high - low) * (Headroom - 1));
    chart.XAxis = {"Тираж", first - 0.5, last + 0.5, true};
    chart.YAxis = {"Выигрыш минус затраты" + (money.Currency.empty() ? "" : ", " + money.Currency),
                   low - room, high + room, false};
    chart.Bands.push_back(std::move(band));
    chart.Lines.push_back(std::move(net));
    chart.Lines.push_back(std::move(expected));
    chart.Note = "За " + CountOf(draws, DrawsNominative) + " выиграно " + FormatFixed2(won) +
                 currency + ", затрачено " + FormatFixed2(spent) + currency +
                 (spent > 0 ? " (возврат " + Percent(100 * won / spent) + ")" : std::string()) +
                 ". Полоса держит 95 % того, что даёт случай, для каждого тиража отдельно: "
                 "где-нибудь за неё путь случая выходит гораздо чаще, чем в 5 % историй. " +
                 (exact ? std::string("Она точная: закон суммы до каждого тиража найден свёрткой "
                                      "точного закона выигрыша за один тираж.")
                        : "Она построена по " + CountOf(money.Histories, HistoriesGenitive) +
                              " (начальное число " + std::to_string(money.Seed) + ") из " +
                              (money.LawSimulated
                                   ? "закона выигрыша за один тираж, оценённого моделированием"
                                   : "точного закона выигрыша за один тираж: точная свёртка "
                                     "вышла бы за пределы памяти и работы") +
                              ".");
    return chart;
}

} // namespace tarvelo::chart_parts
