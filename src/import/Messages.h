/*
 * Holds the user's texts of an import as constants, and as small functions where a line, number or
 * name has to be put in. They come in two forms: whole messages, which end with a full stop, and
 * reasons or notes, which are fragments without one. A fragment is completed by its user, as
 * RowMessage and the summary do by adding the line number and the stop, so a fragment given its
 * own stop would show two. The functions keep no state and splice their arguments in as they are.
 */
#pragma once

// Every refusal and note of an import that the user sees, in one place, so that its wording is
// found and reviewed here. The summary's own lines stay with ImportSummary.

#include "archive/AppState.h"
#include "base/Integer.h"

#include <string>
#include <string_view>

namespace tarvelo {

// A whole sentence that other messages append after a space. Its examples follow the syntax of
// ParseNumberPicks, with columns and numbers counted from 1, and have to change with it.
inline constexpr const char* NumbersHint =
    "Укажите основные числа: «3-8» — столбцы с 3-го по 8-й, «2:1-5» — числа с 1-го по 5-е в "
    "ячейке столбца 2.";

inline constexpr const char* NoDataRowsMessage = "В файле нет ни одной строки с данными.";
inline constexpr const char* NoDrawsInPicksMessage = "В выбранных столбцах нет ни одного тиража.";
// WriteImportedDraws throws this when the plan has no draws, or its K or N is below 1.
inline constexpr const char* NoDrawsTaken = "Не взято ни одного тиража. Файл тиражей не записан.";
inline constexpr const char* NoDateForUntilMessage =
    "Тиражи до даты не выбрать: столбца с датой в файле не найдено.";
inline constexpr const char* NoDateForOrderMessage =
    "Порядок по дате задан, но столбца с датой в файле не найдено.";
// The names in brackets are keys of OrderChoices; a key renamed there has to be renamed here too.
inline constexpr const char* NoOrderMessage =
    "Не удалось определить порядок тиражей: в файле нет ни номера тиража, ни даты. Укажите "
    "порядок: от старых к новым (oldest-first) или от новых к старым (newest-first).";
// The closing sentence of refusals that are built below.
inline constexpr const char* NotWrittenMessage = "Файл тиражей не записан.";

// A date column that the data let read in more than one layout, where the reading changes the
// draws taken; `readings` names the layouts, `example` one date read two ways.
inline std::string AmbiguousDatesMessage(const std::string& column, const std::string& readings,
                                         const std::string& example, const std::string& choices) {
    // The arguments go in before punctuation written here, so none of them should end with a stop
    // of its own.
    return "Даты (" + column + ") читаются двояко: " + readings + "; например, " + example +
           ". От прочтения зависят взятые тиражи. Укажите порядок дат: " + choices + ".";
}
inline std::string NoDatesInOrderMessage(const std::string& order) {
    return "Столбца с датами в порядке «" + order + "» в файле не найдено.";
}

inline std::string NoPicksMessage() {
    // One side must be a std::string, since two char pointers cannot be added.
    return std::string("Не удалось найти столбцы с основными числами. ") + NumbersHint;
}

inline std::string NoNumbersInCellsMessage() {
    return std::string("В выбранных ячейках нет чисел. ") + NumbersHint;
}

inline std::string SeveralCellColumnsMessage(const std::string& first, const std::string& second) {
    return "Несколько столбцов содержат по нескольку чисел в ячейке (" + first + ", " + second +
           "): непонятно, какой из них основной. " + NumbersHint;
}

// Names the evidence for a bonus ball, by `repeats`, and offers a choice without the last number.
// The column index is from 0 and the advice from 1: index 1 with 6 numbers per cell gives "2:1-5".
// It takes at least 2 per cell for the range to make sense.
inline std::string BonusInCellMessage(const std::string& column, long long perCell, bool repeats,
                                      int columnIndex) {
    return column + " содержит по " + Dec(perCell) + " чисел в ячейке, но " +
           (repeats ? std::string("в некоторых строках число в ней повторяется")
                    : std::string("последнее из них берётся из меньшего диапазона")) +
           ": похоже, последнее — дополнительный шар. Укажите основные числа, например «" +
           Dec(columnIndex + 1) + ":1-" + Dec(perCell - 1) + "».";
}

inline std::string TooManyNumbersMessage(int K) {
    return "В тираже " + Dec(K) + " чисел, а файл тиражей держит не больше " + Dec(MaxK) + ".";
}

// Speaks of the game's N as a whole, where AboveMaxNReason speaks of one number in a row.
inline std::string NTooLargeMessage(int N) {
    return "N = " + Dec(N) + ", а файл тиражей держит числа не больше " + Dec(MaxN) + ".";
}

inline std::string RowMessage(int line, const std::string& reason) {
    return "Строка " + Dec(line) + ": " + reason + ".";
}

// No quotation marks are added, so the argument has to bring its own.
inline std::string NotADateMessage(const std::string& quoted) {
    return quoted + " — не дата.";
}

inline std::string NothingUntilMessage(const std::string& until, const std::string& earliest,
                                       int line) {
    return "До даты " + until + " в файле нет ни одного тиража: самый ранний — " + earliest +
           " (строка " + Dec(line) + "). " + NotWrittenMessage;
}

// A game the draws file cannot hold: numbers from 0, or above MaxN; 0 for a line: none.
inline std::string GameOutOfRangeMessage(int zeroLine, int high, int highLine) {
    std::string text =
        "Эту игру файл тиражей не вмещает: его числа идут от 1 до " + Dec(MaxN) + ", а здесь есть ";
    if (zeroLine > 0)
        text += "число 0 (строка " + Dec(zeroLine) + ")";
    if (zeroLine > 0 && highLine > 0)
        text += " и ";
    if (highLine > 0)
        text += "число " + Dec(high) + " (строка " + Dec(highLine) + ")";
    return text + ". " + NotWrittenMessage;
}

// The count includes the row quoted, so 1 adds nothing and 4 adds the sentence with the total.
inline std::string RefusedRowsMessage(int line, const std::string& reason, long long count) {
    std::string text = RowMessage(line, reason);
    if (count > 1)
        text += " Таких строк среди взятых тиражей: " + Dec(count) + ".";
    return text + " " + NotWrittenMessage;
}

// Why one row's numbers cannot be taken.
inline std::string TooFewInCellMessage(const std::string& column, long long count, int needed) {
    return column + " содержит " + Dec(count) + " чисел, а нужно хотя бы " + Dec(needed);
}
inline std::string NotANumberMessage(const std::string& quoted, const std::string& column) {
    return quoted + " в " + column + " — не число";
}
inline std::string CountMismatchReason(long long count, int K) {
    return "в строке " + Dec(count) + " чисел, а в тираже " + Dec(K);
}
// The reason for one row; GameOutOfRangeMessage is the text about the game as a whole.
inline constexpr const char* ZeroReason =
    "число 0: в файле тиражей числа начинаются с 1 (игру с номерами от 00 он не держит)";
inline std::string AboveMaxNReason(int value) {
    return "число " + Dec(value) + " больше " + Dec(MaxN) + ", наибольшего числа файла тиражей";
}
// The limit here is the game's own N, which may lie below what the file format allows: 52 in a
// game with N = 49.
inline std::string AboveNReason(int value, int N) {
    return "число " + Dec(value) + " больше N = " + Dec(N);
}
inline std::string RepeatedNumberReason(int value) {
    return "число " + Dec(value) + " повторяется в тираже";
}
// Wraps a finished reason, so that one note tells both what is wrong with the row and where it
// lies.
inline std::string OlderThanTakenNote(const std::string& reason) {
    return reason + " (строка старше взятых тиражей)";
}
inline std::string AfterUntilNote(const std::string& reason, const std::string& until) {
    return reason + " (тираж позже даты " + until + ")";
}
inline std::string RepeatedRowNote(int line) {
    return "повтор строки " + Dec(line) + ", взята один раз";
}
inline constexpr const char* HeaderAgainNote = "повтор заголовка";
inline constexpr const char* NoNumbersNote = "нет основных чисел";
inline constexpr const char* NotATableRowNote = "не строка таблицы";
// A row of the dialog's table that the plan writes.
inline constexpr const char* TakenRowNote = "берётся";

// A refused main-number choice (--numbers, or the dialog's numbers field).
inline std::string PicksSpecMessage(std::string_view subject, const std::string& spec,
                                    const std::string& item, const std::string& why) {
    // The subject is copied into a std::string because a string_view cannot be joined with + to a
    // literal. It has to stay first: ParseNumberPicks promises a text that starts with it.
    return std::string(subject) + " " + spec + ": " + item + " — " + why + ".";
}
// The same words are the default subject of ParseNumberPicks in Import.h; the two should change
// together.
inline constexpr std::string_view MainPicksSubject = "Основные числа";
inline constexpr std::string_view SecondPicksSubject = "Числа второго поля";

// The second pool: its cells, its rows, its file.
inline std::string SecondOverlapMessage(const std::string& column) {
    return "Числа второго поля берутся из тех же ячеек, что и основные: " + column + ".";
}
inline constexpr const char* NoSecondNumbersMessage = "В выбранных ячейках второго поля нет чисел.";
// A fragment about a single row, while the message above it is about all the chosen cells.
inline constexpr const char* NoSecondNumbersReason = "нет чисел";
// Lets the second pool use fragments such as "нет чисел" and still tell the user which pool is
// meant.
inline std::string SecondReason(const std::string& reason) {
    return "второе поле: " + reason;
}
// The limit is the main pool's MaxK, as both files are written in the same layout.
inline std::string TooManySecondMessage(int K) {
    return "Во втором поле " + Dec(K) + " чисел, а файл тиражей держит не больше " + Dec(MaxK) +
           ".";
}
// Thrown when the plan has a second pool but the name is blank; the next message is for the
// reverse, a name without a second pool.
inline constexpr const char* NoSecondTargetMessage = "Не указано имя файла второго поля.";
inline constexpr const char* SecondWithoutPicksMessage =
    "Файл второго поля указан, а столбцы второго поля — нет.";
// Also covers two different paths that lead to one existing file.
inline constexpr const char* SecondIsTargetMessage =
    "Файл второго поля не может быть тем же файлом, что и файл тиражей.";

// The target of an import.
inline constexpr const char* NoTargetMessage = "Не указано имя файла тиражей.";
// CheckImportTarget passes the bare file name in lower case, so a target "HELP.TXT" in any folder
// is reported as "help.txt".
inline std::string ReservedTargetMessage(const std::string& name) {
    return "Файл тиражей нельзя назвать «" + name + "»: так называется файл самой программы.";
}
// What the publisher's file is, where a message names it among other files.
inline constexpr const char* SourceFileRole = "исходный файл";

inline std::string TargetIsSourceMessage(const std::string& source) {
    return "Файл тиражей нельзя записать поверх исходного файла «" + source + "».";
}
inline std::string TargetIsFolderMessage(const std::string& target) {
    return "«" + target + "» — папка, а не файл.";
}

} // namespace tarvelo
