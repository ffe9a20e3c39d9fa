/*
 * Builds the Russian texts about a history of draws: constants where the wording is fixed, inline
 * functions where values go into it. The functions only join strings, so the caller picks the case
 * and brings lists and keys ready as text. Paths go through QuoteForMessage, while keys, dates,
 * epochs and lists go in exactly as passed. Some pieces are fragments made to be set into a longer
 * message, and a few texts also state that nothing was changed, which the caller must have
 * ensured.
 */
#pragma once

// Every text of the history store that the user sees, in one place.

#include "textio/Messages.h"

#include <string>

namespace tarvelo {

inline constexpr const char* NoHistoryOpenMessage =
    "Случайность всей истории проверяется по истории тиражей, а открыт файл тиражей: откройте "
    "историю («Файл» / «Открыть»).";

inline std::string NotAHistoryMessage(const std::string& path) {
    return "Файл " + QuoteForMessage(path) +
           " — не история тиражей Tarvelo: он не изменён. Укажите файл истории или имя нового "
           "файла.";
}

// `version` is the schema found in the file and `known` the highest one this program reads: 7 and
// 5 give "схема 7, эта версия знает схемы до 5". Swapping the two ints would still compile and
// reverse the meaning.
inline std::string NewerHistoryMessage(const std::string& path, int version, int known) {
    return "История " + QuoteForMessage(path) + " записана более новой версией Tarvelo (схема " +
           std::to_string(version) + ", эта версия знает схемы до " + std::to_string(known) +
           "): она не изменена.";
}

// `reason` lands between a colon and a full stop, so it starts in lower case and brings no
// punctuation of its own. The ending promises an unchanged history, so this suits only a failure
// that left the stored data as it was.
inline std::string HistoryErrorMessage(const std::string& path, const std::string& reason) {
    return "История " + QuoteForMessage(path) + ": " + reason + ". История осталась прежней.";
}

// These three are fragments in the form HistoryErrorMessage takes as its `reason`, not whole
// sentences.
inline constexpr const char* HistoryFullReason = "на диске не хватило места";
inline constexpr const char* HistoryDamagedReason = "файл истории повреждён";
inline constexpr const char* HistoryBusyReason = "история занята другой программой";

// The guillemets are written here, so `name` comes bare; passing it through QuoteForMessage first
// would put quotes inside quotes.
inline std::string ReservedHistoryMessage(const std::string& name) {
    return "Историю тиражей нельзя назвать «" + name + "»: так называется файл самой программы.";
}

// `games` is a list already joined by the caller; only the closing full stop is added here.
inline std::string NoSuchGameMessage(const std::string& path, const std::string& game,
                                     const std::string& games) {
    return "В истории " + QuoteForMessage(path) + " нет игры " + QuoteForMessage(game) +
           ". Игры истории: " + games + ".";
}

inline std::string ChooseGameMessage(const std::string& path, const std::string& games) {
    return "В истории " + QuoteForMessage(path) + " несколько игр: " + games + ". Выберите одну.";
}

inline std::string EmptyHistoryMessage(const std::string& path) {
    return "В истории " + QuoteForMessage(path) + " ещё нет тиражей.";
}

inline constexpr const char* NoDrawKeyMessage =
    "В файле нет ни даты, ни номера тиража: в истории тираж нечем отличить от другого.";

// A draw stored before and the same draw read again with other numbers.
inline std::string ConflictMessage(const std::string& key, const std::string& storedNumbers,
                                   const std::string& storedFrom, const std::string& newNumbers,
                                   const std::string& newFrom, long long count) {
    // `storedFrom` and `newFrom` stand in parentheses within the sentence, which is the form
    // DrawFromText returns.
    std::string text = "Тираж " + key + " уже есть в истории с другими числами: " + storedNumbers +
                       " (" + storedFrom + "), а в импортируемом файле — " + newNumbers + " (" +
                       newFrom + ").";
    // One draw is spelled out and the rest are only counted: a `count` of 1 adds nothing, 3 adds
    // "Таких тиражей: 3.".
    if (count > 1)
        text += " Таких тиражей: " + std::to_string(count) + ".";
    // Holds only if a conflict stops the import of the whole file, not just of the draws that
    // differ.
    return text + " Из файла ничего не записано.";
}

// `line` is printed as given, with no offset added, so it must already be the number the user is
// to see.
inline std::string DrawFromText(const std::string& file, long long line) {
    return "файл " + QuoteForMessage(file) + ", строка " + std::to_string(line);
}

inline std::string ReportNameHistoryMessage(const std::string& path, std::string_view report) {
    return "История " + QuoteForMessage(path) + " носит имя отчёта " + std::string(report) +
           ": следующая команда заменила бы её.";
}

inline std::string NoEpochMessage(const std::string& path, const std::string& matrix,
                                  const std::string& epochs) {
    return "В истории " + QuoteForMessage(path) + " у игры нет эпохи " + matrix +
           " (профиля игры). Эпохи игры: " + epochs + ".";
}

inline std::string NoSecondInHistoryMessage(const std::string& date) {
    return "У тиража " + date +
           " в истории нет чисел второго поля: импортируйте файл с --second-numbers.";
}

inline std::string BonusAmongMainInHistoryMessage(const std::string& date) {
    return "В тираже " + date +
           " истории бонусное число совпадает с основным: бонусные числа выпадают из оставшихся.";
}

inline std::string NotADayMessage(const std::string& text) {
    return "Дата " + QuoteForMessage(text) + " записывается как гггг-мм-дд.";
}

inline constexpr const char* NoDrawsInRangeMessage = "В выбранном промежутке нет тиражей.";

// `game` goes into the middle of the sentence without quotes; a caller that wants them passes the
// name already quoted.
inline std::string PopularityProfileMessage(const std::string& game) {
    return "Модель популярности описывает билет основными числами и одним числом второго поля: "
           "для игры " +
           game +
           " (бонусные числа, второе поле из нескольких чисел или больше чисел в ставке, "
           "чем в тираже) её не построить.";
}

inline std::string NoWinnersInHistoryMessage(const std::string& path) {
    return "В истории " + QuoteForMessage(path) +
           " у этой игры нет числа победителей по разрядам: импортируйте файл результатов с ними "
           "(например, nombre_de_gagnant_au_rang1…).";
}

inline constexpr const char* HistoryTicketsCancelledMessage =
    "Проверка билетов по истории прервана: итога нет.";

} // namespace tarvelo
