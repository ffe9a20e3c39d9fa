#pragma once

#include "base/Integer.h"
#include "base/NumberFormat.h"

#include <cstdint>
#include <string>

namespace tarvelo {

// The three forms a Russian noun takes after a number, in the case its sentence needs: after 1
// (and 21, 31, ...), after 2-4 (and 22-24, ...), and after the rest (0, 5-20, 25-30, ...).
struct NounForms {
    const char* One;
    const char* Few;
    const char* Many;
};

// The form of the noun that follows `count`.
constexpr const char* FormAfter(std::int64_t count, const NounForms& forms) {
    const std::uint64_t n =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    if (n % 100 >= 11 && n % 100 <= 14)
        return forms.Many;
    if (n % 10 == 1)
        return forms.One;
    if (n % 10 >= 2 && n % 10 <= 4)
        return forms.Few;
    return forms.Many;
}

// `count` and its noun: CountOf(21, ValuesNominative) is "21 число".
inline std::string CountOf(std::int64_t count, const NounForms& forms) {
    return Dec(count) + " " + FormAfter(count, forms);
}

// The same with the digits grouped, as the workspace's texts write them: "28 343 способа".
inline std::string GroupedCountOf(std::int64_t count, const NounForms& forms) {
    return GroupedInteger(count) + " " + FormAfter(count, forms);
}

// The nouns the texts count, by case. The texts of the program's original commands keep their
// fixed words ("при 1 номерах прогноза"); these are for the texts added since.
inline constexpr NounForms DrawsNominative{"тираж", "тиража", "тиражей"}; // and accusative
inline constexpr NounForms DrawsGenitive{"тиража", "тиражей", "тиражей"};
inline constexpr NounForms DrawsPrepositional{"тираже", "тиражах", "тиражах"};
inline constexpr NounForms NumbersNominative{"номер", "номера", "номеров"}; // and accusative
inline constexpr NounForms NumbersGenitive{"номера", "номеров", "номеров"};
inline constexpr NounForms NumbersPrepositional{"номере", "номерах", "номерах"};
inline constexpr NounForms ValuesNominative{"число", "числа", "чисел"};
inline constexpr NounForms HitsNominative{"попадание", "попадания", "попаданий"};
inline constexpr NounForms RowsNominative{"строка", "строки", "строк"};
// "по 1 номеру", "по 2 номера", "по 5 номеров": the wheel report's sets of numbers.
inline constexpr NounForms NumbersAfterPo{"номеру", "номера", "номеров"};
// The workspace's results.
inline constexpr NounForms TicketsNominative{"билет", "билета", "билетов"};
inline constexpr NounForms BetsNominative{"ставка", "ставки", "ставок"};
inline constexpr NounForms BetsGenitive{"ставки", "ставок", "ставок"};
inline constexpr NounForms MatchesNominative{"совпадение", "совпадения", "совпадений"};
inline constexpr NounForms TimesNominative{"раз", "раза", "раз"};
inline constexpr NounForms GroupsAccusative{"группу", "группы", "групп"};
inline constexpr NounForms WaysAccusative{"способ", "способа", "способов"};
inline constexpr NounForms EpochsNominative{"эпоха", "эпохи", "эпох"};
inline constexpr NounForms GamesNominative{"игра", "игры", "игр"};

} // namespace tarvelo
