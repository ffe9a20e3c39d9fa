#pragma once

// Every text of this layer that the user sees, in one place, so that its wording is found and
// reviewed here.

#include "base/Integer.h"

#include <string>

namespace tarvelo {

inline std::string WheelGuaranteeAboveConditionMessage(int t, int m) {
    return std::string("Гарантия не может быть больше условия: задано «") + Dec(t) + " при " +
           Dec(m) + "», нужно t не больше m.";
}
inline constexpr const char* WheelGuaranteeZeroMessage =
    "Гарантия должна быть не меньше одного совпадения.";
inline std::string WheelGuaranteeAboveTicketMessage(int t, int ticket) {
    return std::string("Гарантия не может быть больше билета: t = ") + Dec(t) +
           ", а в билете разыгрывается номеров: " + Dec(ticket) + ".";
}
inline std::string WheelConditionAboveDrawMessage(int m, int drawn) {
    return std::string("Условие никогда не выполнится: m = ") + Dec(m) +
           ", а в тираже номеров: " + Dec(drawn) + ".";
}
inline std::string WheelConditionAbovePoolMessage(int m, int wheeled) {
    return std::string("Условие никогда не выполнится: m = ") + Dec(m) +
           ", а колесуемых номеров в пуле: " + Dec(wheeled) + ".";
}
inline std::string WheelTicketSizeMessage(int ticket) {
    return std::string("Номеров в билете должно быть от 1 до 20, задано: ") + Dec(ticket) + ".";
}
inline std::string WheelPoolSmallMessage(int pool, int ticket) {
    return std::string("В пуле номеров меньше, чем в билете: в пуле ") + Dec(pool) + ", в билете " +
           Dec(ticket) + ".";
}
inline std::string WheelNumberOutsideMessage(int number, int limit) {
    return std::string("Номер ") + Dec(number) + " вне поля 1.." + Dec(limit) + ".";
}
inline std::string WheelNumberRepeatedMessage(int number) {
    return std::string("Номер ") + Dec(number) + " указан дважды.";
}
inline std::string WheelKeysAboveTicketMessage(int keys, int ticket) {
    return std::string("Ключевых номеров больше, чем номеров в билете: ключевых ") + Dec(keys) +
           ", в билете " + Dec(ticket) + ".";
}
inline std::string WheelPoolTooLargeMessage(int m, int wheeled, const std::string& sets) {
    return std::string("Пул слишком велик: проверить гарантию по всем наборам за разумное время "
                       "нельзя (наборов по ") +
           Dec(m) + " из " + Dec(wheeled) + ": " + sets + ").";
}
inline std::string WheelFullTooLargeMessage(const std::string& tickets, int limit) {
    return std::string("Полное колесо слишком велико: комбинаций ") + tickets +
           ", допускается не больше " + Dec(limit) + ".";
}
inline std::string WheelTicketCountMessage(int line, int count, int ticket) {
    return std::string("Билет ") + Dec(line) + ": номеров " + Dec(count) + ", а должно быть " +
           Dec(ticket) + ".";
}
inline std::string WheelTicketKeysMessage(int line, int key) {
    return std::string("Билет ") + Dec(line) + " не содержит ключевой номер " + Dec(key) + ".";
}
inline constexpr const char* WheelEmptyMessage = "В колесе нет ни одного билета.";
inline constexpr const char* WheelNotProvenMessage =
    "Колесо не прошло проверку гарантии и не записано.";
inline constexpr const char* WheelTicketsAreReportMessage =
    "Файл билетов не может быть отчётом kolesa.txt.";
inline constexpr const char* WheelPoolUnreadableMessage =
    "Не удаётся прочитать пул: ожидаются номера и диапазоны, например «1-12» или «3, 8, 15-20».";
inline constexpr const char* WheelKeysUnreadableMessage =
    "Не удаётся прочитать ключевые номера: ожидаются номера через пробел.";
inline constexpr const char* WheelNoSecondPoolMessage =
    "В этой игре нет второго поля: --second-pool не нужен.";
inline constexpr const char* WheelSecondPoolWithoutGameMessage =
    "Второе поле задаётся вместе с профилем игры: укажите --game.";
// The window's words for the same: it has a field, not an option.
inline constexpr const char* WheelSecondFieldWithoutGameMessage =
    "Номера второго поля задаются вместе с игрой: выберите профиль игры.";
inline constexpr const char* WheelNoSecondFieldMessage =
    "В этой игре нет второго поля: номера второго поля не нужны.";
inline constexpr const char* WheelSecondPoolUnreadableMessage =
    "Не удаётся прочитать номера второго поля: ожидаются номера и диапазоны, например «1-5».";
inline std::string WheelSecondOutsideMessage(int number, int limit) {
    return std::string("Номер ") + Dec(number) + " вне второго поля 1.." + Dec(limit) + ".";
}
inline std::string WheelSecondPoolSmallMessage(int marked, int given) {
    return std::string("Во втором поле билет отмечает номеров ") + Dec(marked) +
           ", а для него задано только " + Dec(given) + ".";
}
inline std::string WheelTicketBelowGameMessage(int game, int ticket) {
    return std::string("В билете этой игры номеров ") + Dec(game) + ", а в колесе задано " +
           Dec(ticket) + ": меньше нельзя (больше можно - это системная ставка).";
}

} // namespace tarvelo
