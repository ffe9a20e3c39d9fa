#pragma once

// Every text of this layer that the user sees, in one place, so that its wording is found and
// reviewed here.

#include "base/Integer.h"
#include "textio/Messages.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo {

inline constexpr const char* MustOpenFileMessage = "Вы должны сначала открыть файл!";
inline constexpr const char* NotAllNumbersMessage = "Выпали не все числа диапазона!";
inline constexpr const char* TooManyDrawsMessage =
    "Слишком много тиражей! Должно быть не более 200-т тиражей в файле!";

inline constexpr const char* OpenDialogTitle = "Открытие файла";

// What the draws file is, where a message names it among other files.
inline constexpr const char* DrawsFileRole = "файл тиражей";

inline std::string CannotEnterFolderMessage(const std::string& file, const std::string& reason) {
    return "Не удаётся перейти в папку файла " + QuoteForMessage(file) + ": " + reason + ".";
}

// A draws file that cannot be read: where, then what.
inline std::string DrawsFileErrorMessage(std::int32_t lineNo, int first, int last,
                                         const std::string& message) {
    return "Файл тиражей, строка " + Dec(lineNo) + ", позиции " + Dec(first) + "-" + Dec(last) +
           ": " + message;
}

// A draws file that is also one of the reports of its folder.
inline std::string DrawsFileIsAReportMessage(const std::string& file, std::string_view report) {
    return "Файл " + QuoteForMessage(file) + " нельзя открыть как файл тиражей: это отчёт \"" +
           std::string(report) + "\", программа записывает его под этим именем в папке файла.";
}

// The fields of a draws file, as the errors name them.
inline constexpr const char* KField = "K (количество чисел в тираже)";
inline constexpr const char* NField = "N (наибольшее число)";
inline constexpr const char* DrawNoField = "номер тиража";
inline std::string NumberField(int column) {
    return Dec(column) + "-е число тиража";
}

// `text` is UTF-8.
inline std::string NotAnIntegerMessage(const std::string& field, const std::string& text) {
    return field + ": " + QuoteForMessage(text) + " не является целым числом.";
}
inline std::string OutOfRangeMessage(const std::string& field, std::int64_t value, std::int64_t low,
                                     std::int64_t high) {
    return field + " " + Dec(value) + " вне допустимых пределов " + Dec(low) + ".." + Dec(high) +
           ".";
}
inline std::string KOutOfRangeMessage(std::int32_t k) {
    return "K = " + Dec(k) + ", а должно быть от 1 до 20.";
}
inline std::string NOutOfRangeMessage(std::int32_t n) {
    return "N = " + Dec(n) + ", а должно быть от 1 до 80.";
}
inline std::string DrawNoOutOfSequenceMessage(std::int32_t drawNo, std::int64_t expected) {
    return "номер тиража " + Dec(drawNo) + ", а после предыдущего тиража должен идти " +
           Dec(expected) + ".";
}

} // namespace tarvelo
