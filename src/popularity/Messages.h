/*
 * Builds the Russian texts of the popularity commands: names of file roles, a dialog title and
 * error messages assembled from file names, counts and line numbers. The functions return strings
 * and leave the throwing to callers such as FitPopularity and ParseCandidates.
 */
#pragma once

#include <string>

namespace tarvelo::popularity_messages {

// The inputs as a refusal to write over one names them.
inline constexpr const char* ResultsFileRole = "файл результатов";
inline constexpr const char* CandidatesFileRole = "файл билетов-кандидатов";
inline constexpr const char* ProfileFileRole = "профиль игры";
inline constexpr const char* ModelFileRole = "модель популярности";
inline constexpr const char* PopularityDialogTitle = "Модель популярности";

inline std::string NoWinnerCounts(const std::string& source) {
    return "В файле " + source +
           " нет числа победителей по разрядам: модель популярности билетов строится только по "
           "истории с числом победителей (и продажами или разрядом с фиксированным выигрышем).";
}
inline std::string NoBalls(const std::string& source) {
    return "В файле " + source + " не найдены столбцы выпавших чисел.";
}
// The limit of 40 is spelled out in the text, so it has to change together with the check that
// leads here.
inline std::string TooFewDraws(int draws) {
    return "Слишком мало тиражей с числом победителей для модели популярности: " +
           std::to_string(draws) + " (нужно не меньше 40).";
}
inline std::string NoSalesTier() {
    return "В файле нет ни продаж, ни разряда с фиксированным выигрышем, по которому их можно "
           "оценить.";
}
// Both ends are excluded, as in FitPopularity's check: 0 would leave nothing to test on and 1
// nothing to fit.
inline std::string BadHoldout() {
    return "Доля проверочных тиражей (--holdout) должна быть больше 0 и меньше 1.";
}
// The line counts from 1 and includes blank and comment lines, as ParseCandidates counts them.
inline std::string BadTicket(int line) {
    return "Строка " + std::to_string(line) + " файла билетов — не билет этой игры.";
}

// "5 из 49 + 1 из 10"
inline std::string MatrixText(int k, int n, int secondN) {
    return std::to_string(k) + " из " + std::to_string(n) +
           (secondN > 0 ? " + 1 из " + std::to_string(secondN) : std::string());
}

inline std::string OtherGame(const std::string& profile, const std::string& data) {
    return "Профиль " + profile + " — другая игра, чем в данных (" + data +
           "): модель сохраняется для игры своих данных.";
}

inline std::string ModelOfOtherMatrix(const std::string& file, const std::string& matrix,
                                      const std::string& game) {
    return "Модель популярности " + file + " построена для игры " + matrix +
           " (основные числа и одно второе число), а у игры «" + game +
           "» другие поля: признаки её билетов модель не описывает.";
}

// A line of 0 or less means that the fault concerns the whole file, and the line is left out.
inline std::string BadModel(const std::string& file, int line, const std::string& what) {
    return "Файл " + file + (line > 0 ? ", строка " + std::to_string(line) : std::string()) +
           " — не модель популярности Tarvelo: " + what + ".";
}

} // namespace tarvelo::popularity_messages
