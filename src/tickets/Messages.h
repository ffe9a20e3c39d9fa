/*
 * Builds the Russian texts that the tickets layer shows outside its reports. Fixed texts are
 * constexpr pointers to literals, while texts that carry values come from inline functions
 * returning a new std::string, so several source files can include the header without clashing
 * definitions. The functions format and decide nothing: the caller has already found the error and
 * passes the values. Some of them leave out a clause when its value is empty or not positive. In
 * the odds computation such texts become the message of a CommandError, which ends the run.
 */
#pragma once

#include "textio/Messages.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Every text of this layer that the user sees outside its reports, in one place.

namespace tarvelo {

inline std::string ProfileErrorMessage(const std::string& file, int line, const std::string& key,
                                       const std::string& what) {
    std::string text = "Профиль игры " + file;
    if (line > 0)
        text += ", строка " + std::to_string(line);
    if (!key.empty())
        text += ", ключ «" + key + "»";
    return text + ": " + what;
}

// A date asked of a profile (odds --date) that no table of it covers.
inline std::string NoTableOnDateMessage(const std::string& file, const std::string& date,
                                        bool several, const std::string& from,
                                        const std::string& until) {
    // An empty bound is an open end and is left out. With one table from 2025-04-08 and no end, a
    // request for 2025-01-01 ends in "таблица действует с 2025-04-08."; `several` changes just the
    // grammatical number.
    std::string text = "В профиле игры " + file + " нет таблицы призов на " + date + ": " +
                       (several ? "таблицы действуют" : "таблица действует");
    if (!from.empty())
        text += " с " + from;
    if (!until.empty())
        text += " по " + until;
    return text + ".";
}

// `most` is itself an allowed jackpot, zero is not: the text says "не больше", so the caller's
// check has to include the upper bound.
inline std::string JackpotRangeMessage(std::int64_t most) {
    return "Объявленный джекпот - сумма больше 0 и не больше " + std::to_string(most) + ".";
}

// ComputeOdds throws this before any other work while game.HasPicks() still holds, because the
// tiers to score depend on the tickets' pick.
inline constexpr const char* PicksUnresolvedMessage =
    "В кено с несколькими вариантами числа отмеченных чисел таблица призов выбирается по билетам, "
    "а их ещё не было, когда читалась игра: введите билеты в редакторе билетов (или назовите файл "
    "параметром --tickets) и повторите.";

inline constexpr const char* KenoJackpotMessage =
    "У кено с несколькими вариантами числа отмеченных чисел у каждого варианта своя таблица: "
    "объявленный джекпот к ней не применяется.";

inline std::string MixedPicksMessage(std::size_t first, std::size_t other) {
    return "В одном наборе билеты на " + std::to_string(first) + " и на " + std::to_string(other) +
           " чисел: у каждого числа отмеченных чисел своя таблица призов, поэтому такие билеты "
           "считают отдельными наборами.";
}

inline std::string FixedJackpotMessage(const std::string& tier) {
    return "Объявленный джекпот не к чему применить: первая категория игры (" + tier +
           ") - постоянный приз.";
}

inline std::string NotAProfileDateMessage(const std::string& text) {
    return "Дата " + QuoteForMessage(text) + " записывается как гггг-мм-дд, например 2025-04-08.";
}

// How much of a token that is no number a message shows.
inline constexpr std::size_t ShownTokenCharacters = 20;

// Unlike in ProfileErrorMessage, the line is printed whatever its value, so the caller must have a
// real one.
inline std::string TicketsErrorMessage(const std::string& file, int line, const std::string& what) {
    return "Файл билетов " + file + ", строка " + std::to_string(line) + ": " + what;
}

// The count under the tickets editor: "Билетов: 12 (ставок 28)".
inline std::string TicketsTallyText(int tickets, std::uint64_t bets, int refused) {
    std::string text =
        "Билетов: " + std::to_string(tickets) + " (ставок " + std::to_string(bets) + ")";
    // The clause on refused lines appears from one such line up; at zero the text stops after the
    // bets.
    if (refused > 0)
        text += "; строк с ошибками: " + std::to_string(refused);
    return text;
}

// What the editor says of a line, "Строка 3: число 3 повторяется."
inline std::string TicketLineMessage(int line, const std::string& reason) {
    return "Строка " + std::to_string(line) + ": " + reason;
}

// How a refusal names the tickets typed in the editor, after the file's name when it has one.
inline constexpr const char* TypedTicketsLabel = "(редактор билетов)";

// What a file the tickets commands read is, where a message names it.
inline constexpr const char* GameFileRole = "профиль игры";
inline constexpr const char* TicketsFileRole = "файл билетов";
inline constexpr const char* SecondDrawsFileRole = "файл тиражей второго поля";

inline constexpr const char* TicketsDialogTitle = "Билеты";
inline constexpr const char* SecondDrawsDialogTitle = "Тиражи второго поля";
inline constexpr const char* BonusDrawsDialogTitle = "Тиражи бонусных чисел";
inline constexpr const char* GameDialogTitle = "Профиль игры";
inline constexpr const char* NoTicketsMessage = "В файле билетов нет ни одного билета.";
inline constexpr const char* NoDrawsToCheckMessage =
    "В файле тиражей нет ни одного тиража: проверять билеты не на чем.";
// A --game that names neither a file nor a shipped profile.
inline std::string UnknownGameMessage(const std::string& name,
                                      const std::vector<std::string>& shipped) {
    std::string text = "Нет ни файла, ни профиля игры " + QuoteForMessage(name) + ". ";
    // Without this early return an empty list would leave a heading with nothing after the colon.
    if (shipped.empty())
        return text + "Профили игр не установлены.";
    text += "Профили игр:";
    // The first name follows the colon after a space, the later ones after a comma: "a" and "b"
    // give "Профили игр: a, b."
    for (size_t i = 0; i < shipped.size(); ++i)
        text += (i > 0 ? ", " : " ") + shipped[i];
    return text + ".";
}
inline constexpr const char* NoGameMessage = "Не выбран профиль игры.";
inline constexpr const char* NoTicketsFileMessage = "Не выбран файл билетов.";
inline constexpr const char* NoSecondHistoryMessage =
    "В игре есть второе поле: для проверки нужен файл тиражей второго поля с теми же номерами "
    "тиражей.";

inline constexpr const char* BonusHistoryMessage =
    "В игре есть бонусные числа из того же барабана: для проверки нужен файл тиражей бонусных "
    "чисел с теми же номерами тиражей (файл тиражей основных чисел их не различает).";
// The file's pair comes first, then the game's. All four are plain ints, so swapped pairs would
// compile and blame the wrong side; the two mismatch messages further down take the same order.
inline std::string BonusMismatchMessage(int k, int n, int gameK, int gameN) {
    return "Файл тиражей бонусных чисел - " + std::to_string(k) + " из " + std::to_string(n) +
           ", а бонусных чисел в игре - " + std::to_string(gameK) + " из " + std::to_string(gameN) +
           ".";
}
// Main and bonus numbers of one draw are disjoint, as in the odds simulation, where one shuffle
// yields the K main numbers and then the bonus ones.
inline std::string BonusAmongMainMessage(int drawNo) {
    return "В тираже " + std::to_string(drawNo) +
           " бонусное число совпадает с основным: бонусные числа выпадают из оставшихся.";
}
// Thrown by ProgressCounter::Step when the progress callback returns false, so the computation
// unwinds before any SetOdds is returned.
inline constexpr const char* OddsCancelledMessage = "Расчёт шансов прерван: отчёт не записан.";
inline constexpr const char* TicketsCheckCancelledMessage =
    "Проверка билетов прервана: отчёт не записан.";
inline constexpr const char* TicketsCheckDrawsChangedMessage =
    "Пока шла проверка билетов, открыты другие тиражи: отчёт не записан. Проверьте билеты снова.";

inline std::string OddsTooLargeMessage(std::size_t bets, double exactWork, double budget,
                                       std::uint64_t affordable, std::uint64_t least) {
    // Sized in bytes, not letters: in UTF-8 a Cyrillic letter takes two, so the fixed words need
    // about 270 and the five numbers at most 80 more. snprintf cuts a longer text short, possibly
    // inside a letter, so enlarge the buffer along with the wording.
    char text[400];
    // %llu needs exactly unsigned long long, while std::uint64_t is unsigned long on some
    // platforms, hence the casts below.
    std::snprintf(text, sizeof text,
                  "Набор слишком велик для расчёта: ставок - %zu; точный перебор - %.3g оценок "
                  "ставок, а за отведённые %.3g оценок можно смоделировать лишь %llu тиражей "
                  "(нужно не меньше %llu).",
                  bets, exactWork, budget, static_cast<unsigned long long>(affordable),
                  static_cast<unsigned long long>(least));
    return text;
}

inline std::string GameMismatchMessage(int k, int n, int gameK, int gameN) {
    return "Файл тиражей - лотерея " + std::to_string(k) + " из " + std::to_string(n) +
           ", а профиль игры - " + std::to_string(gameK) + " из " + std::to_string(gameN) + ".";
}

inline std::string SecondMismatchMessage(int k, int n, int gameK, int gameN) {
    return "Файл тиражей второго поля - " + std::to_string(k) + " из " + std::to_string(n) +
           ", а второе поле игры - " + std::to_string(gameK) + " из " + std::to_string(gameN) + ".";
}

inline std::string SecondDrawMissingMessage(int drawNo) {
    return "В файле тиражей второго поля нет тиража " + std::to_string(drawNo) + ".";
}

} // namespace tarvelo
