#include "tickets/TicketsCommands.h"

#include "archive/AppState.h"
#include "archive/Loader.h"
#include "archive/ReportFiles.h"
#include "base/CommandError.h"
#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "base/PValue.h"
#include "base/Random.h"
#include "base/SumLaw.h"
#include "base/UInt128.h"
#include "base/Utf8.h"
#include "popularity/Messages.h"
#include "stats/Report.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"
#include "tickets/Messages.h"
#include "tickets/ReportLines.h"
#include "tickets/TicketsMoney.h"
#include "tickets/TicketsOdds.h"
#include "tickets/TicketsPopularity.h"
#include "window/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace tarvelo {

using namespace ticketlines;

namespace {

double Whole(MoneyUnits units) {
    return static_cast<double>(units) / 100;
}

// A file's name as a report line can hold it: a control character as \xHH and a character that
// Windows-1251 lacks as "?", so that neither forges a line nor stops the report being written.
std::string ReportName(const std::string& name) {
    std::string text;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const size_t length = DecodeUtf8(name, i).Length;
        if (length == 0 || c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
            ++i;
            continue;
        }
        const std::string character = name.substr(i, length);
        try {
            Utf8ToCp1251(character);
            text += character;
        } catch (const CommandError&) {
            text += '?';
        }
        i += length;
    }
    return text;
}

std::string FileNameOf(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return ReportName(name.empty() ? path : name);
}

} // namespace

std::string TicketsSourceLine(const TicketsOptions& options) {
    if (options.TypedTickets)
        return "Билеты: из редактора билетов" +
               (options.TicketsOrigin.empty() ? std::string()
                                              : ", файл " + FileNameOf(options.TicketsOrigin)) +
               ".";
    return "Билеты: файл " + FileNameOf(options.TicketsFile) +
           (options.TicketsOrigin.empty() ? std::string() : " (" + options.TicketsOrigin + ")") +
           ".";
}

namespace {

TicketSet LoadSet(const TicketsOptions& options, const GameProfile& game);

// The game of the options, at their date and advertised jackpot; a keno game of several picks
// as the named tickets play it.
GameProfile LoadGame(const TicketsOptions& options) {
    if (options.GameFile.empty())
        throw CommandError(NoGameMessage);
    GameProfile game = LoadGameProfile(options.GameFile, options.ProfileDate);
    if (options.Jackpot != 0) {
        if (!(options.Jackpot > 0) || options.Jackpot > static_cast<double>(MaxAmount))
            throw CommandError(JackpotRangeMessage(MaxAmount));
        AdvertiseJackpot(game, std::llround(options.Jackpot * 100));
    }
    if (game.HasPicks() && (options.TypedTickets || !options.TicketsFile.empty()))
        return GameForTickets(game, LoadSet(options, game));
    return game;
}

// A report named like one of the command's inputs (by any path or link) would replace it.
void RefuseReportOverInputs(std::string_view report, const TicketsOptions& options) {
    RefuseOutputOverInputs(std::string(report), TicketsInputs(options));
}

TicketSet LoadSet(const TicketsOptions& options, const GameProfile& game) {
    if (options.TypedTickets)
        return ParseTickets(*options.TypedTickets, game, options.TypedTicketsName);
    if (options.TicketsFile.empty())
        throw CommandError(NoTicketsFileMessage);
    return LoadTickets(options.TicketsFile, game);
}

void RecordMoney(AppState& state, const GameProfile& game, const TicketSet& tickets,
                 const TicketsCheck& check, std::uint64_t seed) {
    TicketsMoneyRecord& money = FreshTicketsMoney(state);
    const DrawArchive& archive = state.Archive;
    for (int r = 1; r <= archive.DrawCount; ++r)
        money.DrawNo.push_back(archive.Rows[static_cast<size_t>(r)].DrawNo);
    money.Won = check.WonByDraw;
    money.SpentPerDraw = game.Price * static_cast<double>(tickets.Bets.size());
    money.ExpectedPerDraw = check.Draws > 0 ? check.Expected / check.Draws : 0;
    money.Law = check.PerDraw.ReturnLaw;
    money.Histories = check.Histories;
    money.Seed = seed;
    money.LawSimulated = check.PerDraw.Method == OddsMethod::Simulation;
    money.GameName = game.Name;
    money.Currency = game.Currency;
    state.LastCommand = {AnalysisKind::Tickets};
}

} // namespace

std::string GameLine(const GameProfile& game) {
    std::string text = game.Name.empty() ? std::string("игра без названия") : "«" + game.Name + "»";
    text += ", " + Dec(game.K) + " из " + Dec(game.N);
    if (game.HasSecond())
        text += " + " + Dec(game.K2) + " из " + Dec(game.N2);
    if (game.HasBonus())
        text += " и " + Dec(game.Bonus) + " бонусн" + (game.Bonus == 1 ? "ое" : "ых") +
                " из того же барабана";
    if (game.Pick != game.K)
        text += ", на билете " + Dec(game.Pick) + " чисел";
    return text + ", цена ставки " + Money(game, MoneyUnits{game.PriceUnits});
}

std::string FormatMoneyUnits(MoneyUnits units) {
    const bool negative = units < 0;
    // Unsigned, so that the most negative value has a magnitude too.
    UInt128 magnitude = negative ? -static_cast<UInt128>(units) : static_cast<UInt128>(units);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0 || digits.size() < 3);
    digits.insert(digits.size() - 2, ".");
    return (negative ? "-" : "") + digits;
}

namespace {

// Each second draws file's row by its draw number, for pairing with the main draws.
std::map<std::int32_t, int> SecondRowsOf(const GameProfile& game, const DrawArchive* second) {
    std::map<std::int32_t, int> secondRow;
    if (game.HasSecond() || game.HasBonus()) {
        const bool bonus = game.HasBonus();
        if (!second)
            throw CommandError(bonus ? std::string(BonusHistoryMessage)
                                     : std::string(NoSecondHistoryMessage));
        const int k = bonus ? game.Bonus : game.K2;
        const int n = bonus ? game.N : game.N2;
        if (second->K != k || second->N != n)
            throw CommandError(bonus ? BonusMismatchMessage(second->K, second->N, k, n)
                                     : SecondMismatchMessage(second->K, second->N, k, n));
        for (int r = 1; r <= second->DrawCount; ++r)
            secondRow[second->Rows[static_cast<size_t>(r)].DrawNo] = r;
    }

    return secondRow;
}

// A draw's main numbers and, where the game pairs each draw with one of a second file, that
// draw's numbers there.
std::pair<NumberBits, NumberBits> DrawnNumbers(const GameProfile& game, int k, const tyr& row,
                                               const DrawArchive* second,
                                               const std::map<std::int32_t, int>& secondRow) {
    NumberBits drawn;
    for (int c = 1; c <= k; ++c)
        drawn.Add(row.Numbers[static_cast<size_t>(c)]);
    NumberBits drawn2;
    if (game.HasSecond() || game.HasBonus()) {
        const auto found = secondRow.find(row.DrawNo);
        if (found == secondRow.end())
            throw CommandError(SecondDrawMissingMessage(row.DrawNo));
        const tyr& row2 = second->Rows[static_cast<size_t>(found->second)];
        for (int c = 1; c <= second->K; ++c) {
            const int number = row2.Numbers[static_cast<size_t>(c)];
            if (game.HasBonus() && drawn.Contains(number))
                throw CommandError(BonusAmongMainMessage(row.DrawNo));
            drawn2.Add(number);
        }
    }
    return {drawn, drawn2};
}

// Plays the set over every draw, filling what it won and spent.
void PlayDraws(TicketsCheck& check, const GameProfile& game, const TicketSet& tickets,
               const DrawArchive& main, const DrawArchive* second,
               const std::map<std::int32_t, int>& secondRow, const std::vector<double>& single,
               const std::vector<double>& values) {
    // A bonus game's bonus numbers come as a draws file of their own, as a second pool's do.
    const bool paired = game.HasSecond() || game.HasBonus();
    const size_t tiers = game.Tiers.size();
    // A prize won is paid in hundredths: a shared one at its expected share, rounded.
    std::vector<MoneyUnits> units;
    for (size_t t = 0; t < tiers; ++t)
        units.push_back(game.Tiers[t].Shared || game.Tiers[t].Multiplied
                            ? std::llround(values[t] * 100)
                            : game.Tiers[t].AmountUnits);
    check.Draws = main.DrawCount;
    check.Wins.assign(tickets.Written.size(), std::vector<int>(tiers, 0));
    check.Won.assign(tickets.Written.size(), 0);
    check.Spent.assign(tickets.Written.size(), 0);
    // The tier of every pair of match counts, looked up rather than searched for each bet.
    const size_t stride = static_cast<size_t>(game.Extra()) + 1;
    std::vector<size_t> tierOf;
    for (int m = 0; m <= game.Pick; ++m)
        for (int j = 0; j <= game.Extra(); ++j)
            tierOf.push_back(static_cast<size_t>(game.TierOf(m, j)));
    const size_t bets = tickets.Bets.size();
    std::vector<std::uint8_t> mainMatches(bets);
    std::vector<std::uint8_t> secondMatches(bets, 0);
    std::vector<size_t> betTier(bets);
    std::vector<int> hits(tiers + 1, 0);
    std::vector<MoneyUnits> share(tiers);
    std::vector<MoneyUnits> extra(tiers);
    for (int r = 1; r <= main.DrawCount; ++r) {
        const tyr& row = main.Rows[static_cast<size_t>(r)];
        const auto [drawn, drawn2] = DrawnNumbers(game, main.K, row, second, secondRow);
        MoneyUnits wonHere = 0;
        CountMatches(drawn, tickets.Bets.data(), bets, false, mainMatches.data());
        if (paired) // the bonus numbers are matched against the bets' main numbers
            CountMatches(drawn2, tickets.Bets.data(), bets, game.HasSecond(), secondMatches.data());
        for (size_t b = 0; b < bets; ++b) {
            const size_t t = tierOf[mainMatches[b] * stride + secondMatches[b]];
            betTier[b] = t;
            ++hits[t];
        }
        // Several of the set's bets winning one shared tier in one draw share it with each
        // other too: together A h E[1 / (h + X)], in hundredths, the odd ones to the first bets.
        for (size_t t = 0; t < tiers; ++t) {
            share[t] = units[t];
            extra[t] = 0;
            if (game.Tiers[t].Shared && hits[t] > 1) {
                const MoneyUnits together = std::llround(
                    SharedTotal(game.Tiers[t].Amount, hits[t], game.TicketsSold * single[t]) * 100);
                share[t] = together / hits[t];
                extra[t] = together % hits[t];
            }
        }
        for (size_t b = 0; b < bets; ++b) {
            const size_t t = betTier[b];
            if (t < tiers) {
                const size_t w = tickets.Bets[b].Written;
                const MoneyUnits paid = share[t] + (extra[t] > 0 ? 1 : 0);
                extra[t] -= extra[t] > 0 ? 1 : 0;
                ++check.Wins[w][t];
                check.Won[w] += paid;
                wonHere += paid;
            }
        }
        std::fill(hits.begin(), hits.end(), 0);
        check.WonByDraw.push_back(Whole(wonHere));
    }
    for (size_t w = 0; w < tickets.Written.size(); ++w) {
        check.Spent[w] = MoneyUnits{game.PriceUnits} *
                         static_cast<MoneyUnits>(tickets.Written[w].BetCount) * main.DrawCount;
        check.TotalWon += check.Won[w];
        check.TotalSpent += check.Spent[w];
    }
}

void AddChance(TicketsCheck& check, const GameProfile& game, const TicketSet& tickets,
               const DrawArchive& main, std::uint64_t seed,
               const std::function<bool(int percent)>& progress, const std::vector<double>& single,
               const std::vector<double>& values) {
    const size_t tiers = game.Tiers.size();
    // Chance: the exact mean; the band and the p-value from histories of one-draw winnings
    // drawn from the set's one-draw law.
    double perBet = 0;
    for (size_t t = 0; t < tiers; ++t)
        perBet += single[t] * values[t];
    check.Expected = perBet * static_cast<double>(tickets.Bets.size()) * main.DrawCount;
    OddsSettings settings;
    settings.WithReturnLaw = true;
    settings.Seed = seed;
    const double perDraw = static_cast<double>(tickets.Bets.size());
    settings.MaxExactWork = 2e8;
    settings.SimulatedDraws =
        static_cast<std::uint64_t>(std::clamp(5e6 / perDraw, 5000.0, 1000000.0));
    settings.Progress = CasesProgress(progress);
    check.PerDraw = ComputeOdds(game, tickets.Bets, settings);
    // What the set's own winners of a shared tier take from each other.
    for (size_t t = 0; t < tiers; ++t)
        check.Expected +=
            (check.PerDraw.Paid[t] - check.PerDraw.Winners[t] * values[t]) * main.DrawCount;
    check.Histories = ChanceHistories;
    if (main.DrawCount > 0 && !check.PerDraw.ReturnLaw.empty()) {
        // An exact one-draw law is convolved over the draws where that fits: 10,000 histories
        // cannot place a cut that falls among rare large prizes.
        const std::optional<ConvolvedSums> exact =
            check.PerDraw.Method == OddsMethod::Simulation
                ? std::nullopt
                : ConvolveSums(check.PerDraw.ReturnLaw, main.DrawCount, false);
        if (exact) {
            check.Exact = true;
            std::tie(check.BandLow, check.BandHigh) = LawCentralPoints(exact->Total);
            check.P = LawAtLeast(exact->Total, check.TotalWon);
            return;
        }
        SimulatedSums sums =
            SimulateSums(check.PerDraw.ReturnLaw, main.DrawCount, ChanceHistories, seed, false);
        // Sums of the same values in another order may differ in the last bit.
        const double observed = Whole(check.TotalWon) * (1 - 1e-12);
        const auto atLeast = std::count_if(sums.Totals.begin(), sums.Totals.end(),
                                           [&](double total) { return total >= observed; });
        std::tie(check.BandLow, check.BandHigh) = CentralPoints(sums.Totals);
        check.P = (1.0 + static_cast<double>(atLeast)) / (1.0 + ChanceHistories);
        check.PError = std::sqrt(check.P * (1 - check.P) / ChanceHistories);
        std::sort(sums.Totals.begin(), sums.Totals.end());
        // The q point of n histories lies, with 95 % confidence, between the order statistics
        // of ranks n q -+ 1.96 sqrt(n q (1 - q)).
        const auto range = [&](double q) {
            const double n = static_cast<double>(sums.Totals.size());
            const double half = 1.96 * std::sqrt(n * q * (1 - q));
            const auto at = [&](double rank) {
                return sums.Totals[static_cast<size_t>(std::clamp(rank, 0.0, n - 1))];
            };
            return std::pair{at(std::floor(n * q - half)), at(std::ceil(n * q + half))};
        };
        check.LowRange = range(0.025);
        check.HighRange = range(0.975);
    }
}

} // namespace

TicketsCheck CheckTickets(const GameProfile& game, const TicketSet& tickets,
                          const DrawArchive& main, const DrawArchive* second, std::uint64_t seed,
                          const std::function<bool(int percent)>& progress) {
    if (main.K != game.K || main.N != game.N)
        throw CommandError(GameMismatchMessage(main.K, main.N, game.K, game.N));
    const std::map<std::int32_t, int> secondRow = SecondRowsOf(game, second);
    const std::vector<double> single = SingleBetLaw(game);
    const std::vector<double> values = TierValues(game, single);
    TicketsCheck check;
    PlayDraws(check, game, tickets, main, second, secondRow, single, values);
    AddChance(check, game, tickets, main, seed, progress, single, values);
    return check;
}

std::vector<std::string> PopularityLinesOf(const GameProfile& game, const TicketSet& tickets,
                                           const TicketsOptions& options) {
    if (options.FittedPopularity)
        return PopularityLines(game, tickets, *options.FittedPopularity, options.PopularityModel,
                               true);
    if (options.PopularityModel.empty())
        return {};
    return PopularityLines(game, tickets, options.PopularityModel);
}

std::vector<NamedInput> TicketsInputs(const TicketsOptions& options) {
    return {{options.GameFile, GameFileRole},
            {options.TypedTickets ? std::string() : options.TicketsFile, TicketsFileRole},
            {options.SecondDrawsFile, SecondDrawsFileRole},
            {options.PopularityModel, popularity_messages::ModelFileRole}};
}

namespace {

// Whether the draws file paired with the loaded one holds the game's second pool (or its bonus
// numbers): a pair of another game is not taken, and the file is asked for instead.
bool PairFits(const GameProfile& game, const std::string& path) {
    if (path.empty())
        return false;
    DrawArchive paired;
    try {
        ReadDrawsFile(paired, path);
    } catch (const CommandError&) {
        return false;
    }
    return game.HasBonus() ? paired.K == game.Bonus && paired.N == game.N
                           : paired.K == game.K2 && paired.N == game.N2;
}

// The report's lines for the popularity model chosen, none without one; read before anything
// long is computed, so that a model that cannot be used stops the command at once.
std::string PopularitySection(const GameProfile& game, const TicketSet& tickets,
                              const TicketsOptions& options) {
    std::string text;
    for (const std::string& line : PopularityLinesOf(game, tickets, options))
        text += line + "\r\n";
    return text;
}

// The player's view with the report's lines of the popularity model, where one is applied.
PlayerView WithPopularity(PlayerView view, const std::string& section) {
    for (std::string& line : SplitLines(section, LineRule::Memo))
        if (!line.empty())
            view.Lines.push_back(std::move(line));
    return view;
}

// The tickets file and the second pool's (or bonus numbers') draws file that the options do not
// name, the opened history does not hold and the draws file paired with the loaded one does not
// fit, chosen now; false when a dialog was cancelled.
bool ChooseCheckFiles(Window& window, const GameProfile& game, const AppState& state,
                      TicketsOptions& options) {
    if (options.TicketsFile.empty() && !options.TypedTickets) {
        const auto chosen = window.RunOpenDialog(TicketsDialogTitle);
        if (!chosen)
            return false;
        options.TicketsFile = *chosen;
    }
    if ((game.HasSecond() || game.HasBonus()) && options.SecondDrawsFile.empty() &&
        !state.History.Second && PairFits(game, options.PairedSecondDrawsFile))
        options.SecondDrawsFile = options.PairedSecondDrawsFile;
    if ((game.HasSecond() || game.HasBonus()) && options.SecondDrawsFile.empty() &&
        !state.History.Second) {
        const auto chosen =
            window.RunOpenDialog(game.HasBonus() ? BonusDrawsDialogTitle : SecondDrawsDialogTitle);
        if (!chosen)
            return false;
        options.SecondDrawsFile = *chosen;
    }
    return true;
}

// The check's first lines: the game, the draws and where the second field came from
// (`secondFrom`: "файла koleso.txt", "истории история.tarvelo"), the tickets.
std::string CheckHeading(const GameProfile& game, const TicketSet& tickets,
                         const DrawArchive& archive, const TicketsOptions& options,
                         const std::string& secondFrom) {
    std::string text = "Проверка билетов: " + GameLine(game) + "\r\n";
    text += "Тиражи с " + Dec(archive.Rows[1].DrawNo) + " по " +
            Dec(archive.Rows[static_cast<size_t>(archive.DrawCount)].DrawNo) + " (" +
            Dec(archive.DrawCount) + ")";
    if (game.HasSecond() || game.HasBonus())
        text += (game.HasBonus() ? ", бонусные числа - из " : ", второе поле - из ") + secondFrom;
    return text + "\r\n" + TicketsSourceLine(options) + "\r\n" + SetLine(tickets) + "\r\n\r\n";
}

// What each written ticket won and cost, and the whole set's sum.
std::string CheckWinnings(const GameProfile& game, const TicketSet& tickets,
                          const TicketsCheck& check) {
    std::string text;
    for (size_t w = 0; w < tickets.Written.size(); ++w) {
        const WrittenTicket& ticket = tickets.Written[w];
        text += "Строка " + Dec(ticket.Line) + ": " + TicketText(ticket) + "\r\n  ";
        std::string wins;
        for (size_t t = 0; t < game.Tiers.size(); ++t)
            if (check.Wins[w][t] > 0)
                wins += (wins.empty() ? "" : ", ") + game.Tiers[t].Caption() + " - " +
                        Dec(check.Wins[w][t]);
        text += (wins.empty() ? std::string("выигрышей нет") : "выигрыши: " + wins) + "; выигрыш " +
                Money(game, check.Won[w]) + ", затраты " + Money(game, check.Spent[w]) +
                ", возврат " + PercentOf(Whole(check.Won[w]), Whole(check.Spent[w])) + "\r\n";
    }
    return text + "Итого: выигрыш " + Money(game, check.TotalWon) + ", затраты " +
           Money(game, check.TotalSpent) + ", возврат " +
           PercentOf(Whole(check.TotalWon), Whole(check.TotalSpent)) + "\r\n\r\n";
}

// What chance gives the same tickets: the expectation, the band, p and how they were found.
std::string CheckChance(const GameProfile& game, const TicketsCheck& check, std::uint64_t seed) {
    std::string text = "Что дал бы случай тем же билетам за " + Dec(check.Draws) + " тиражей:\r\n";
    text += "ожидаемый выигрыш - " + Money(game, check.Expected) + " (возврат " +
            PercentOf(check.Expected, Whole(check.TotalSpent)) +
            (HasShared(game)
                 ? "; для постоянных призов он одинаков для любых билетов той же игры и цены, "
                   "для делимых - нет: свои ставки, выигравшие вместе, делят приз между собой, "
                   "а настоящие игроки выбирают числа не наугад);\r\n"
                 : "; он одинаков для любых билетов той же игры и цены);\r\n");
    text += "в 95% случайных исходов выигрыш - от " + Money(game, check.BandLow) + " до " +
            Money(game, check.BandHigh);
    if (!check.Exact)
        text += " (ошибка моделирования: нижний конец - от " + Money(game, check.LowRange.first) +
                " до " + Money(game, check.LowRange.second) + ", верхний - от " +
                Money(game, check.HighRange.first) + " до " + Money(game, check.HighRange.second) +
                ")";
    text += ";\r\nвыиграть случайно не меньше, чем выиграно: " + FormatP(check.P);
    if (!check.Exact)
        text += " (стандартная ошибка моделирования " + FormatProbability(check.PError) + ")";
    text += ".\r\nЗакон выигрыша за один тираж - " + MethodLine(game, check.PerDraw) + "; ";
    if (check.Exact)
        return text + "полоса и p точные: закон суммы по всем тиражам найден свёрткой закона "
                      "одного тиража.\r\n";
    return text + "полоса и p - по " + Dec(check.Histories) +
           " смоделированным историям (начальное число " + Dec(static_cast<std::int64_t>(seed)) +
           ")" +
           (check.PerDraw.Method == OddsMethod::Simulation
                ? ""
                : ": точная свёртка по тиражам вышла бы за пределы памяти и работы") +
           ".\r\n";
}

// The profile's caveats that apply, then the verdict.
std::string CheckNotes(const GameProfile& game, const TicketsCheck& check) {
    std::string text;
    for (const std::string& line : {SharedLine(game), ShareLine(game), UnknownLine(game),
                                    MultiplierLine(game, &check.PerDraw), game.StatusLine()})
        if (!line.empty())
            text += line + "\r\n";
    if (check.P <= SignificanceLevel)
        return text + "Вывод: выигрыш больше, чем обычно даёт случай. Это удача прошлых тиражей, а "
                      "не свойство билетов: на следующие тиражи она не переносится.\r\n";
    return text + "Вывод: выигрыш в пределах того, что даёт случай.\r\n";
}

// The table: a row per written ticket with its winning bets per tier and its money, then the sums.
void ShowCheckTable(Window& window, const GameProfile& game, const TicketSet& tickets,
                    const TicketsCheck& check) {
    const size_t tiers = game.Tiers.size();
    const int columns = static_cast<int>(tiers) + 3;
    const int rows = static_cast<int>(tickets.Written.size()) + 1;
    window.GridSetRowCount(rows + 1);
    window.GridSetColCount(columns);
    window.GridSetCell(0, 0, "Билет");
    window.GridSetColWidth(0, 50);
    for (size_t t = 0; t < tiers; ++t) {
        window.GridSetCell(static_cast<int>(t) + 1, 0, game.Tiers[t].Caption());
        window.GridSetColWidth(static_cast<int>(t) + 1, 45);
    }
    window.GridSetCell(columns - 2, 0, "Выигрыш");
    window.GridSetCell(columns - 1, 0, "Затраты");
    window.GridSetColWidth(columns - 2, 80);
    window.GridSetColWidth(columns - 1, 80);
    std::vector<int> totals(tiers, 0);
    for (size_t w = 0; w < tickets.Written.size(); ++w) {
        const int row = static_cast<int>(w) + 1;
        window.GridSetCell(0, row, Dec(tickets.Written[w].Line));
        for (size_t t = 0; t < tiers; ++t) {
            window.GridSetCell(static_cast<int>(t) + 1, row, Dec(check.Wins[w][t]));
            totals[t] += check.Wins[w][t];
        }
        window.GridSetCell(columns - 2, row, FormatMoneyUnits(check.Won[w]));
        window.GridSetCell(columns - 1, row, FormatMoneyUnits(check.Spent[w]));
    }
    window.GridSetCell(0, rows, "Итого");
    for (size_t t = 0; t < tiers; ++t)
        window.GridSetCell(static_cast<int>(t) + 1, rows, Dec(totals[t]));
    window.GridSetCell(columns - 2, rows, FormatMoneyUnits(check.TotalWon));
    window.GridSetCell(columns - 1, rows, FormatMoneyUnits(check.TotalSpent));
}

// Whether the draws scored on the worker are still the loaded ones.
bool SameDraws(const DrawArchive& a, const DrawArchive& b) {
    if (a.K != b.K || a.N != b.N || a.DrawCount != b.DrawCount)
        return false;
    for (int r = 1; r <= a.DrawCount; ++r) {
        const tyr& x = a.Rows[static_cast<size_t>(r)];
        const tyr& y = b.Rows[static_cast<size_t>(r)];
        if (x.DrawNo != y.DrawNo ||
            !std::equal(x.Numbers.begin() + 1, x.Numbers.begin() + 1 + a.K, y.Numbers.begin() + 1))
            return false;
    }
    return true;
}

} // namespace

std::optional<TicketsCheckJob> PrepareTicketsCheck(const AppState& state, Window& window,
                                                   const TicketsOptions& given) {
    TicketsCheckJob job;
    job.Options = given;
    TicketsOptions& options = job.Options;
    job.Game = LoadGame(options);
    const DrawArchive& archive = state.Archive;
    if (state.FileLoaded == 0 || archive.DrawCount == 0) {
        window.ShowMessage(NoDrawsToCheckMessage);
        return std::nullopt;
    }
    // A history of another game is refused before any file is asked for.
    if (archive.K != job.Game.K || archive.N != job.Game.N)
        throw CommandError(GameMismatchMessage(archive.K, archive.N, job.Game.K, job.Game.N));
    if (!ChooseCheckFiles(window, job.Game, state, options))
        return std::nullopt;
    RefuseReportOverInputs(TicketsReport, options);
    job.Tickets = LoadSet(options, job.Game);
    // Tickets chosen in the dialog tell only now which pick of a keno game they play.
    if (job.Game.HasPicks())
        job.Game = GameForTickets(job.Game, job.Tickets);
    const GameProfile& game = job.Game;
    job.Popularity = PopularitySection(game, job.Tickets, options);
    // A file named for the second field wins over the opened history's own.
    if ((game.HasSecond() || game.HasBonus()) && !options.SecondDrawsFile.empty()) {
        auto read = std::make_shared<DrawArchive>();
        ReadDrawsFile(*read, options.SecondDrawsFile);
        job.Second = std::move(read);
        job.SecondFrom = "файла " + ReportName(options.SecondDrawsFile);
    } else if (game.HasSecond() || game.HasBonus()) {
        job.Second = state.History.Second;
        job.SecondFrom = "истории " + ReportName(state.History.Shown);
    }
    job.Draws = std::make_shared<const DrawArchive>(archive);
    return job;
}

void ComputeTicketsCheckJob(TicketsCheckJob& job,
                            const std::function<bool(int percent)>& progress) {
    job.Check = CheckTickets(job.Game, job.Tickets, *job.Draws, job.Second.get(), job.Options.Seed,
                             progress);
}

void PresentTicketsCheck(AppState& state, Window& window, const TicketsCheckJob& job) {
    if (state.FileLoaded != 1 || !SameDraws(state.Archive, *job.Draws))
        throw CommandError(TicketsCheckDrawsChangedMessage);
    // The current directory may have changed while the tickets were scored.
    RefuseReportOverInputs(TicketsReport, job.Options);
    const TicketsOptions& options = job.Options;
    const GameProfile& game = job.Game;
    const TicketSet& tickets = job.Tickets;
    const DrawArchive& archive = *job.Draws;
    const TicketsCheck& check = *job.Check;
    RecordMoney(state, game, tickets, check, options.Seed);
    WriteReport(window, TicketsReport,
                CheckHeading(game, tickets, archive, options, job.SecondFrom) +
                    CheckWinnings(game, tickets, check) + CheckChance(game, check, options.Seed) +
                    CheckNotes(game, check) + job.Popularity);
    ShowCheckTable(window, game, tickets, check);
    if (options.Shown)
        options.Shown(WithPopularity(
            PlayerCheckView(game, tickets, check, archive, TicketsSourceLine(options)),
            job.Popularity));
}

void CheckTicketsCommand(AppState& state, Window& window, const TicketsOptions& options) {
    std::optional<TicketsCheckJob> job = PrepareTicketsCheck(state, window, options);
    if (!job)
        return;
    ComputeTicketsCheckJob(*job, options.Progress);
    PresentTicketsCheck(state, window, *job);
}

std::optional<TicketsOddsJob> PrepareTicketsOdds(Window& window, const TicketsOptions& given) {
    TicketsOddsJob job;
    job.Options = given;
    TicketsOptions& options = job.Options;
    job.Game = LoadGame(options);
    if (options.TicketsFile.empty() && !options.TypedTickets) {
        const auto chosen = window.RunOpenDialog(TicketsDialogTitle);
        if (!chosen)
            return std::nullopt;
        options.TicketsFile = *chosen;
    }
    RefuseReportOverInputs(OddsReport, options);
    job.Tickets = LoadSet(options, job.Game);
    job.Game = GameForTickets(job.Game, job.Tickets);
    job.Popularity = PopularitySection(job.Game, job.Tickets, options);
    return job;
}

void ComputeTicketsOddsJob(TicketsOddsJob& job, const std::function<bool(int percent)>& progress) {
    job.Odds = ComputeTicketsOdds(job.Game, job.Tickets, job.Options.Seed, progress);
}

void PresentTicketsOdds(Window& window, const TicketsOddsJob& job) {
    // The current directory may have changed while the chances were computed.
    RefuseReportOverInputs(OddsReport, job.Options);
    const TicketsOdds& odds = *job.Odds;
    std::string report = "Шансы билетов в одном тираже: " + odds.Game + "\r\n";
    report += TicketsSourceLine(job.Options) + "\r\n";
    for (const std::string& line : odds.Lines)
        report += line + "\r\n";
    report += job.Popularity;
    WriteReport(window, OddsReport, report);

    window.GridSetRowCount(static_cast<int>(odds.Table.size()));
    window.GridSetColCount(static_cast<int>(odds.Widths.size()));
    for (size_t c = 0; c < odds.Widths.size(); ++c)
        window.GridSetColWidth(static_cast<int>(c), odds.Widths[c]);
    for (size_t r = 0; r < odds.Table.size(); ++r)
        for (size_t c = 0; c < odds.Table[r].size(); ++c)
            window.GridSetCell(static_cast<int>(c), static_cast<int>(r), odds.Table[r][c]);
    if (job.Options.Shown)
        job.Options.Shown(WithPopularity(
            PlayerOddsView(job.Game, odds, TicketsSourceLine(job.Options)), job.Popularity));
}

void TicketsOddsCommand(AppState&, Window& window, const TicketsOptions& options) {
    std::optional<TicketsOddsJob> job = PrepareTicketsOdds(window, options);
    if (!job)
        return;
    ComputeTicketsOddsJob(*job, options.Progress);
    PresentTicketsOdds(window, *job);
}

} // namespace tarvelo
