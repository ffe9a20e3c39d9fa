#pragma once

// Every text of this layer that the user sees, in one place, so that its wording is found and
// reviewed here.

#include <cstddef>
#include <string>

namespace tarvelo {

// What failed with a file: the verb of "Не удаётся ... файл".
inline constexpr const char* OpenVerb = "открыть";
inline constexpr const char* ReadVerb = "прочитать";
inline constexpr const char* CreateVerb = "создать";
inline constexpr const char* WriteVerb = "записать";

// `reason` is ": " and the system's reason, or empty when there is none.
inline std::string FileErrorMessage(const char* verb, const std::string& path,
                                    const std::string& reason) {
    return std::string("Не удаётся ") + verb + " файл \"" + path + "\"" + reason + ".";
}

// `position` counts bytes of the UTF-8 text from 1.
inline std::string NotInCp1251Message(std::size_t position) {
    return "Текст содержит символ, которого нет в кодировке Windows-1251 (позиция " +
           std::to_string(position) + ").";
}

} // namespace tarvelo
