#include "wheel/WheelReport.h"

#include "archive/ReportFiles.h"
#include "base/CommandError.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "textio/TextFile.h"
#include "tickets/Messages.h"
#include "wheel/Designs.h"
#include "wheel/Messages.h"
#include "wheel/Records.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tarvelo {

namespace {

std::string Numbers(const std::vector<int>& numbers) {
    std::string text;
    for (int number : numbers) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(number);
    }
    return text;
}

// "номер" after "по N".
const char* NumberWord(int n) {
    return FormAfter(n, NumbersAfterPo);
}

// The chances of the tickets, then what they mean, with the numbers of random bets beside.
void AddOdds(std::vector<std::string>& lines, const WheelOdds& wheelOdds) {
    if (!wheelOdds.Odds) {
        lines.push_back("Колесо не повышает ожидаемый выигрыш: у каждого билета те же шансы и то "
                        "же ожидание, как их ни составляй.");
        lines.push_back("Шансы билетов колеса не вычислены: " + wheelOdds.Error);
        return;
    }
    const TicketsOdds& odds = *wheelOdds.Odds;
    lines.push_back("Колесо не повышает ожидаемый выигрыш: у каждого билета те же шансы и то же "
                    "ожидание, как их ни составляй (за тираж: у билетов колеса " +
                    Fixed4(odds.PerDraw) + " " + odds.Currency +
                    ", у стольких же случайных ставок " + Fixed4(odds.RandomPerDraw) + " " +
                    odds.Currency + ").");
    const bool randomMore = odds.Random.Any > odds.Odds.Any;
    // The table's cell: exact, or simulated with its error.
    lines.push_back("Хоть какой-то выигрыш: у колеса " + odds.Table.back()[1] +
                    ", у стольких же ставок наугад по всему полю " +
                    FormatDecimal(odds.Random.Any) +
                    (randomMore ? ", то есть чаще, чем у колеса" : "") +
                    ". Колесо даёт только гарантию на случай, когда выполнено условие, а его "
                    "вероятность указана выше.");
    lines.push_back("");
    lines.push_back("Шансы билетов колеса в одном тираже: " + odds.Game);
    const std::vector<std::vector<int>>& second = wheelOdds.Second;
    if (!second.empty() && std::all_of(second.begin(), second.end(),
                                       [&](const std::vector<int>& s) { return s == second[0]; }))
        lines.push_back("Во втором поле у каждого билета: " + Numbers(second.front()) +
                        " (от этого выбора шансы одного билета не зависят).");
    else if (!second.empty())
        lines.push_back("Во втором поле номера " + Numbers(wheelOdds.SecondPool) +
                        " идут по билетам по кругу, по " + std::to_string(second.front().size()) +
                        " в билете: у билетов колеса второе поле разное, как у случайных ставок.");
    lines.insert(lines.end(), odds.Lines.begin(), odds.Lines.end());
}

std::string AbovePercent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string shown = text;
    if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, ".0") == 0)
        shown.resize(shown.size() - 2);
    for (char& c : shown)
        if (c == '.')
            c = ',';
    return shown;
}

// Where the wheel came from beside the record, for the wheels a construction took part in and
// those below the table's size; other reports stay as they were.
void AddOrigin(std::vector<std::string>& lines, const WheelBuild& build) {
    const size_t size = build.Tickets.size();
    const bool belowRecord = build.BestKnown && size < static_cast<size_t>(*build.BestKnown);
    if (build.Construction.empty() && !belowRecord)
        return;
    std::string origin;
    if (build.Method == WheelMethod::Constructed)
        origin = "построено";
    else if (!build.Construction.empty())
        origin = "найдено поиском, начатым с построенного колеса из " +
                 std::to_string(build.ConstructedSize) + " билетов (" + build.Construction + ")";
    else
        origin = "найдено поиском";
    if (!build.BestKnown) {
        origin += "; рекорда в таблице нет";
    } else {
        const auto record = static_cast<size_t>(*build.BestKnown);
        if (size == record)
            origin += "; равно рекорду таблицы";
        else if (size < record)
            origin += "; меньше рекорда таблицы (" + std::to_string(record) + ")";
        else
            origin += "; выше рекорда на " +
                      AbovePercent(100.0 * static_cast<double>(size - record) /
                                   static_cast<double>(record)) +
                      " %";
    }
    lines.push_back("Происхождение: " + origin + ".");
}

bool Accept(WheelBuild& build, const std::vector<NumberMask>& masks, WheelMethod method) {
    if (masks.empty())
        return false;
    std::vector<std::vector<int>> tickets = TicketsOf(build.Plan, masks);
    WheelProof proof = ProveWheel(build.Plan, tickets);
    if (!proof.Holds)
        return false;
    build.Tickets = std::move(tickets);
    build.Proof = std::move(proof);
    build.Method = method;
    return true;
}

} // namespace

WheelBuild BuildWheel(const WheelPlan& plan, SearchSettings settings, TaskControl* control) {
    const auto began = std::chrono::steady_clock::now();
    WheelBuild build;
    build.Plan = plan;
    const CoverProblem& p = plan.Problem;
    build.Bound = WheelLowerBound(p);
    build.BestKnown = BestKnownSize(p.V, p.K, p.T, p.M);
    if (plan.Request.Kind == WheelKind::Full) {
        Accept(build, FullCover(p), WheelMethod::Full);
    } else {
        std::vector<NumberMask> start = GroupedCover(p);
        if (!start.empty())
            Accept(build, start, WheelMethod::Grouped);
        // The search goes on below the best known size to the bound while its time lasts: the
        // table's figure is not always the smallest (it said 8 for "3 if 5" on 15 numbers by
        // tickets of 6, where a wheel of 7 holds).
        const std::uint64_t target = build.Bound.Value;
        std::uint64_t record = target;
        if (build.BestKnown)
            record = std::max<std::uint64_t>(target, static_cast<std::uint64_t>(*build.BestKnown));
        if (settings.Target == 0)
            settings.Target = target;
        // A construction replaces the grouping where it is smaller, and the search starts from
        // it, except on the table's pools of up to 20 numbers: the search reaches their records
        // from its own greedy start, and a start from far above them held it back.
        Construction built = ConstructWheel(p);
        bool fromConstruction = false;
        if (!built.Tickets.empty() && (start.empty() || built.Tickets.size() < start.size())) {
            WheelBuild constructed = build;
            if (Accept(constructed, built.Tickets, WheelMethod::Constructed)) {
                build = std::move(constructed);
                build.Construction = built.Name;
                build.ConstructedSize = built.Tickets.size();
                const bool searchedFromScratch =
                    build.BestKnown && p.V <= 20 && build.ConstructedSize > record;
                if (!searchedFromScratch) {
                    start = built.Tickets;
                    fromConstruction = true;
                }
            }
        }
        // Above the table's pools of 20 numbers, unions of orbits of groups of the pool too:
        // "4 if 6" on 28 numbers by 5 from orbits of shifts on two copies of GF(13) took 1,079
        // tickets where 10 s of search ended at 1,199. Such a wheel is the answer unless the
        // search does better, but the search still starts where it did: from one of 126 tickets
        // for "3 if 4" on 23 numbers by 5 it ended at 102-105 tickets, from the construction of
        // 255 at 98-103. Their work, about 50 ns a unit with the set cover's own, is some 15 %
        // of the time given (of at most 30 s) on every thread the search would use; it is taken
        // off the search's time, and a cancel stops it.
        std::uint64_t orbitWork = 0;
        if (p.V > 20) {
            const int threads = std::min(8, SearchThreads(p, settings));
            orbitWork = static_cast<std::uint64_t>((3e6 + std::min(settings.Seconds, 30.0) * 3e6) *
                                                   threads);
            const Construction orbits = ConstructOrbitWheel(
                p, 200'000, orbitWork, threads, control != nullptr ? &control->Cancel : nullptr);
            if (!orbits.Tickets.empty() &&
                (!build.Found() || orbits.Tickets.size() < build.Tickets.size())) {
                WheelBuild constructed = build;
                if (Accept(constructed, orbits.Tickets, WheelMethod::Constructed)) {
                    build = std::move(constructed);
                    build.Construction = orbits.Name;
                    build.ConstructedSize = orbits.Tickets.size();
                }
            }
        }
        const double constructing =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // Where one ticket meets millions of sets ("3 if 5" on 64 numbers by tickets of 20: 1.3
        // million), loading a start, one fresh start and one removal each visit the sets of every
        // ticket, some 20 million visits a second, and none of it looks at the clock: a start of
        // 149 tickets took 11 s on a 3 s budget. Such a search starts from its own greedy wheel,
        // which grows in rounds; the construction stays the answer unless it does better.
        const double firstSteps =
            4 * static_cast<double>(start.size()) * static_cast<double>(SetsMetByTicket(p));
        if (fromConstruction && firstSteps > settings.Seconds * 20e6) {
            start = GroupedCover(p);
            fromConstruction = false;
        }
        if ((!build.Found() || build.Tickets.size() > settings.Target) && settings.Seconds > 0) {
            SearchSettings searching = settings;
            if (orbitWork > 0)
                searching.Seconds = std::max(settings.Seconds / 2, settings.Seconds - constructing);
            build.Search = SearchCover(p, searching, control, start);
            build.Cancelled = build.Search.Cancelled;
            // A stopped search still hands back the smallest wheel it held: proven, it is kept.
            if (!build.Search.Tickets.empty() &&
                (!build.Found() || build.Search.Tickets.size() < build.Tickets.size())) {
                WheelBuild searched = build;
                if (Accept(searched, build.Search.Tickets, WheelMethod::Search)) {
                    build = std::move(searched);
                    // The search owes only the construction it started from, if any.
                    build.Construction = fromConstruction ? built.Name : "";
                    build.ConstructedSize = fromConstruction ? built.Tickets.size() : 0;
                }
            }
        }
    }
    build.Settings = settings;
    build.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return build;
}

namespace {

// The wheel asked for: its numbers and its guarantee.
void AddRequest(std::vector<std::string>& lines, const WheelPlan& plan) {
    const CoverProblem& p = plan.Problem;
    const WheelRequest& request = plan.Request;
    const bool full = request.Kind == WheelKind::Full;
    std::string title =
        full ? "Полное колесо"
             : "Колесо «" + std::to_string(p.T) + " при " + std::to_string(p.M) + "»";
    lines.push_back(title + ": номеров в билете " + std::to_string(request.K) + ".");
    lines.push_back("Колесуемые номера (" + std::to_string(p.V) + "): " + Numbers(plan.Wheeled) +
                    ".");
    if (!plan.Keys.empty())
        lines.push_back("Ключевые номера, стоят в каждом билете: " + Numbers(plan.Keys) + ".");
    if (full) {
        lines.push_back("В колесе все комбинации колесуемых номеров: если среди выпавших не "
                        "меньше " +
                        std::to_string(p.K) + " из них, один билет угадает их все.");
    } else {
        lines.push_back("Гарантия: если среди выпавших номеров не меньше " + std::to_string(p.M) +
                        " колесуемых, хотя бы один билет угадает не меньше " + std::to_string(p.T) +
                        " из них" + (plan.Keys.empty() ? "" : " и все выпавшие ключевые номера") +
                        ".");
    }
}

// Whether a wheel was found, and how its size compares with the bounds and the records.
void AddOutcome(std::vector<std::string>& lines, const WheelBuild& build) {
    const CoverProblem& p = build.Plan.Problem;
    const bool full = build.Plan.Request.Kind == WheelKind::Full;
    if (!build.Found()) {
        lines.push_back(build.Cancelled ? "Поиск прерван: колесо не составлено."
                                        : "За отведённое время колесо с этой гарантией не "
                                          "найдено; ни один билет не записан.");
    } else {
        lines.push_back("Билетов: " + std::to_string(build.Tickets.size()) + ".");
        if (build.Cancelled)
            lines.push_back("Поиск прерван: это наименьшее колесо, найденное до остановки.");
    }
    if (build.Bound.Schonheim)
        lines.push_back("Нижняя граница: " + std::to_string(build.Bound.Value) +
                        " (граница Шёнхейма для покрытий).");
    else
        lines.push_back("Нижняя граница: " + std::to_string(build.Bound.Value) +
                        " (граница подсчёта: наборов по " + std::to_string(p.M) + " " +
                        NumberWord(p.M) + " " + std::to_string(Binomial(p.V, p.M)) +
                        ", один билет закрывает не больше " + std::to_string(SetsMetByTicket(p)) +
                        "; наименьшее колесо может быть больше).");
    if (full)
        lines.push_back("Меньше полного колеса с этой гарантией не бывает: каждая комбинация "
                        "нужна.");
    else if (build.BestKnown)
        lines.push_back("Лучший известный размер: " + std::to_string(*build.BestKnown) +
                        " (таблица рекордов покрытий; он не всегда доказанно наименьший).");
    else
        lines.push_back("Лучший известный размер: в таблице рекордов такого колеса нет.");
}

// How the wheel found was made and proved.
void AddMethod(std::vector<std::string>& lines, const WheelBuild& build) {
    const CoverProblem& p = build.Plan.Problem;
    if (build.Found()) {
        switch (build.Method) {
        case WheelMethod::Full:
            lines.push_back("Способ: все комбинации.");
            break;
        case WheelMethod::Grouped:
            lines.push_back("Способ: разбиение пула на группы, по билету на группу.");
            break;
        case WheelMethod::Search:
            lines.push_back("Способ: жадное начало и локальный поиск, зерно " +
                            std::to_string(build.Settings.Seed) + ", потоков " +
                            std::to_string(build.Search.Threads) + ", раундов " +
                            std::to_string(build.Search.Rounds) + ".");
            break;
        case WheelMethod::Constructed:
            lines.push_back("Способ: построено, " + build.Construction + ".");
            break;
        case WheelMethod::None:
            break;
        }
        AddOrigin(lines, build);
        lines.push_back("Проверка: перебраны все наборы по " + std::to_string(p.M) + " " +
                        NumberWord(p.M) + " (" + std::to_string(build.Proof.SetsChecked) +
                        "), гарантия выполняется.");
    }
}

// The chance that the guarantee's condition holds in a draw of the game.
void AddConditionChance(std::vector<std::string>& lines, const WheelPlan& plan) {
    const CoverProblem& p = plan.Problem;
    const WheelRequest& request = plan.Request;
    if (request.N > 0) {
        const int drawn = plan.DrawnCount();
        const ExactChance chance = AtLeastInPool(request.N, drawn, p.V, p.M);
        lines.push_back("Вероятность условия (не меньше " + std::to_string(p.M) +
                        " выпавших номеров среди " + std::to_string(p.V) + " колесуемых) в игре " +
                        std::to_string(drawn) + " из " + std::to_string(request.N) + ": " +
                        chance.Numerator + "/" + chance.Denominator + " = " +
                        FormatDecimal(chance.Value) + ".");
    } else {
        lines.push_back("Вероятность условия не вычислена: не задано поле игры (наибольший "
                        "номер).");
    }
}

void AddTickets(std::vector<std::string>& lines, const WheelBuild& build) {
    if (!build.Found())
        return;
    lines.push_back("");
    lines.push_back("Билеты:");
    for (size_t i = 0; i < build.Tickets.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%4zu: ", i + 1);
        lines.push_back(number + Numbers(build.Tickets[i]));
    }
}

} // namespace

std::vector<std::string> WheelReportLines(const WheelBuild& build, const WheelOdds* odds) {
    std::vector<std::string> lines;
    AddRequest(lines, build.Plan);
    lines.push_back("");
    AddOutcome(lines, build);
    AddMethod(lines, build);
    lines.push_back("");
    AddConditionChance(lines, build.Plan);
    lines.push_back("");
    if (odds && build.Found()) {
        AddOdds(lines, *odds);
    } else {
        lines.push_back("Колесо не повышает ожидаемый выигрыш: у каждого билета те же шансы и то "
                        "же ожидание, как их ни составляй.");
        // Without a game's table the chance of any win is not computed, and tickets spread
        // over the field are not always ahead: disjoint ones can win something less often.
        lines.push_back("Чаще ли выигрывают хоть что-то столько же билетов, разбросанных по всему "
                        "полю, покажет только сравнение по таблице призов игры; "
                        "колесо даёт только гарантию на случай, когда выполнено условие, "
                        "а его вероятность указана выше.");
    }
    AddTickets(lines, build);
    return lines;
}

void WriteWheelReport(const std::vector<std::string>& lines, const std::string& gameFile) {
    TextFileWriter writer{std::string(WheelReport)};
    RefuseOutputOverInputs(writer.File(), {{gameFile, GameFileRole}});
    for (const std::string& line : lines)
        writer.WriteLine(line);
    writer.Close();
}

std::string TicketsFileBytes(const WheelBuild& build, const std::vector<std::vector<int>>& second) {
    if (!build.Found() || !build.Proof.Holds)
        throw CommandError(WheelNotProvenMessage);
    std::string bytes;
    for (size_t i = 0; i < build.Tickets.size(); ++i)
        bytes += TicketLine(build.Tickets[i], i < second.size() ? second[i] : std::vector<int>{}) +
                 "\r\n";
    return bytes;
}

} // namespace tarvelo
