#include "wheel/WheelReport.h"

#include "archive/ReportFiles.h"
#include "base/CommandError.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "textio/TextFile.h"
#include "tickets/Messages.h"
#include "wheel/Messages.h"
#include "wheel/Records.h"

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
    if (!wheelOdds.Second.empty())
        lines.push_back("Во втором поле у каждого билета: " + Numbers(wheelOdds.Second) +
                        " (от этого выбора шансы одного билета не зависят).");
    lines.insert(lines.end(), odds.Lines.begin(), odds.Lines.end());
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

WheelBuild BuildWheel(const WheelPlan& plan, SearchSettings settings, SearchControl* control) {
    const auto began = std::chrono::steady_clock::now();
    WheelBuild build;
    build.Plan = plan;
    const CoverProblem& p = plan.Problem;
    build.Bound = WheelLowerBound(p);
    build.BestKnown = BestKnownSize(p.V, p.K, p.T, p.M);
    if (plan.Request.Kind == WheelKind::Full) {
        Accept(build, FullCover(p), WheelMethod::Full);
    } else {
        std::vector<NumberMask> grouped = GroupedCover(p);
        if (!grouped.empty())
            Accept(build, grouped, WheelMethod::Grouped);
        // The search stops at the bound, or at the best known size: going below it in seconds
        // is not to be expected.
        std::uint64_t target = build.Bound.Value;
        if (build.BestKnown)
            target = std::max<std::uint64_t>(target, static_cast<std::uint64_t>(*build.BestKnown));
        if (settings.Target == 0)
            settings.Target = target;
        if (!build.Found() || build.Tickets.size() > settings.Target) {
            build.Search = SearchCover(p, settings, control, grouped);
            build.Cancelled = build.Search.Cancelled;
            if (!build.Cancelled && !build.Search.Tickets.empty() &&
                (!build.Found() || build.Search.Tickets.size() < build.Tickets.size())) {
                WheelBuild searched = build;
                if (Accept(searched, build.Search.Tickets, WheelMethod::Search))
                    build = std::move(searched);
            }
        }
    }
    build.Settings = settings;
    if (build.Cancelled) {
        build.Tickets.clear();
        build.Method = WheelMethod::None;
    }
    build.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return build;
}

std::vector<std::string> WheelReportLines(const WheelBuild& build, const WheelOdds* odds) {
    const WheelPlan& plan = build.Plan;
    const CoverProblem& p = plan.Problem;
    const WheelRequest& request = plan.Request;
    std::vector<std::string> lines;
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
    lines.push_back("");
    if (!build.Found()) {
        lines.push_back(build.Cancelled ? "Поиск прерван: колесо не составлено."
                                        : "За отведённое время колесо с этой гарантией не "
                                          "найдено; ни один билет не записан.");
    } else {
        lines.push_back("Билетов: " + std::to_string(build.Tickets.size()) + ".");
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
        case WheelMethod::None:
            break;
        }
        lines.push_back("Проверка: перебраны все наборы по " + std::to_string(p.M) + " " +
                        NumberWord(p.M) + " (" + std::to_string(build.Proof.SetsChecked) +
                        "), гарантия выполняется.");
    }
    lines.push_back("");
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
    lines.push_back("");
    if (odds && build.Found()) {
        AddOdds(lines, *odds);
    } else {
        lines.push_back("Колесо не повышает ожидаемый выигрыш: у каждого билета те же шансы и то "
                        "же ожидание, как их ни составляй.");
        lines.push_back("Столько же билетов, разбросанных по всему полю, чаще дают хоть какой-то "
                        "выигрыш; колесо даёт только гарантию на случай, когда выполнено условие, "
                        "а его вероятность указана выше.");
    }
    if (build.Found()) {
        lines.push_back("");
        lines.push_back("Билеты:");
        for (size_t i = 0; i < build.Tickets.size(); ++i) {
            char number[32];
            std::snprintf(number, sizeof number, "%4zu: ", i + 1);
            lines.push_back(number + Numbers(build.Tickets[i]));
        }
    }
    return lines;
}

void WriteWheelReport(const std::vector<std::string>& lines, const std::string& gameFile) {
    TextFileWriter writer{std::string(WheelReport)};
    RefuseOutputOverInputs(writer.File(), {{gameFile, GameFileRole}});
    for (const std::string& line : lines)
        writer.WriteLine(line);
    writer.Close();
}

std::string TicketsFileBytes(const WheelBuild& build, const std::vector<int>& second) {
    if (!build.Found() || !build.Proof.Holds)
        throw CommandError(WheelNotProvenMessage);
    std::string bytes;
    for (const std::vector<int>& ticket : build.Tickets)
        bytes += TicketLine(ticket, second) + "\r\n";
    return bytes;
}

} // namespace tarvelo
