#pragma once

// Every text of this layer that the user sees, in one place, so that its wording is found and
// reviewed here.

namespace tarvelo {

inline constexpr const char* WheelGuaranteeAboveConditionMessage =
    "Гарантия не может быть больше условия: задано «%d при %d», нужно t не больше m.";
inline constexpr const char* WheelGuaranteeZeroMessage =
    "Гарантия должна быть не меньше одного совпадения.";
inline constexpr const char* WheelGuaranteeAboveTicketMessage =
    "Гарантия не может быть больше билета: t = %d, а в билете разыгрывается номеров: %d.";
inline constexpr const char* WheelConditionAboveDrawMessage =
    "Условие никогда не выполнится: m = %d, а в тираже номеров: %d.";
inline constexpr const char* WheelConditionAbovePoolMessage =
    "Условие никогда не выполнится: m = %d, а колесуемых номеров в пуле: %d.";
inline constexpr const char* WheelTicketSizeMessage =
    "Номеров в билете должно быть от 1 до 20, задано: %d.";
inline constexpr const char* WheelPoolSmallMessage =
    "В пуле номеров меньше, чем в билете: в пуле %d, в билете %d.";
inline constexpr const char* WheelNumberOutsideMessage = "Номер %d вне поля 1..%d.";
inline constexpr const char* WheelNumberRepeatedMessage = "Номер %d указан дважды.";
inline constexpr const char* WheelKeysAboveTicketMessage =
    "Ключевых номеров больше, чем номеров в билете: ключевых %d, в билете %d.";
inline constexpr const char* WheelPoolTooLargeMessage =
    "Пул слишком велик: проверить гарантию по всем наборам за разумное время нельзя "
    "(наборов по %d из %d: %s).";
inline constexpr const char* WheelFullTooLargeMessage =
    "Полное колесо слишком велико: комбинаций %s, допускается не больше %d.";
inline constexpr const char* WheelTicketCountMessage = "Билет %d: номеров %d, а должно быть %d.";
inline constexpr const char* WheelTicketKeysMessage = "Билет %d не содержит ключевой номер %d.";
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
inline constexpr const char* WheelSecondOutsideMessage = "Номер %d вне второго поля 1..%d.";
inline constexpr const char* WheelSecondPoolSmallMessage =
    "Во втором поле билет отмечает номеров %d, а для него задано только %d.";
inline constexpr const char* WheelTicketBelowGameMessage =
    "В билете этой игры номеров %d, а в колесе задано %d: меньше нельзя (больше можно - это "
    "системная ставка).";

} // namespace tarvelo
