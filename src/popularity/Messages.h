#pragma once

#include <string>

namespace tarvelo::popularity_messages {

// The inputs as a refusal to write over one names them.
inline constexpr const char* ResultsFileRole = "файл результатов";
inline constexpr const char* CandidatesFileRole = "файл билетов-кандидатов";
inline constexpr const char* ProfileFileRole = "профиль игры";

inline std::string NoWinnerCounts(const std::string& source) {
    return "В файле " + source +
           " нет числа победителей по разрядам: модель популярности билетов строится только по "
           "истории с числом победителей (и продажами или разрядом с фиксированным выигрышем).";
}
inline std::string NoBalls(const std::string& source) {
    return "В файле " + source + " не найдены столбцы выпавших чисел.";
}
inline std::string TooFewDraws(int draws) {
    return "Слишком мало тиражей с числом победителей для модели популярности: " +
           std::to_string(draws) + " (нужно не меньше 40).";
}
inline std::string NoSalesTier() {
    return "В файле нет ни продаж, ни разряда с фиксированным выигрышем, по которому их можно "
           "оценить.";
}
inline std::string BadHoldout() {
    return "Доля проверочных тиражей (--holdout) должна быть больше 0 и меньше 1.";
}
inline std::string BadTicket(int line) {
    return "Строка " + std::to_string(line) + " файла билетов — не билет этой игры.";
}

} // namespace tarvelo::popularity_messages
