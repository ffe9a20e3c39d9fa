#pragma once

// Every text of this layer that the user sees, in one place, so that its wording is found and
// reviewed here.

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tarvelo {

// `text` in double quotes for a message, with control characters shown as \xHH: bytes read
// from a file must not reach the user's terminal as commands, and a NUL must not cut the message.
std::string QuoteForMessage(std::string_view text);
// The same without the quotes, cut after `maxCharacters` characters with "…": a token a user
// wrote may be megabytes long, a message holds a few dozen characters of it.
std::string EscapeForMessage(std::string_view text, std::size_t maxCharacters = std::string::npos);

// The reason of a failed system call, in Russian for the errors a user meets and can mend; the
// system's own text for the rare ones.
inline std::string SystemReason(int error) {
    switch (error) {
    case ENOENT:
        return "нет такого файла или папки";
    case EACCES:
    case EPERM:
        return "нет прав доступа";
    case EISDIR:
        return "это папка, а не файл";
    case ENOTDIR:
        return "часть пути не является папкой";
    case ENOSPC:
    case EDQUOT:
        return "нет места на диске";
    case EROFS:
        return "файловая система доступна только для чтения";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case EFBIG:
        return "превышен допустимый размер файла";
    default:
        return std::strerror(error);
    }
}

// What failed with a file: the verb of "Не удаётся ... файл".
inline constexpr const char* OpenVerb = "открыть";
inline constexpr const char* ReadVerb = "прочитать";
inline constexpr const char* WriteVerb = "записать";

inline std::string FileErrorMessage(const char* verb, const std::string& path,
                                    const std::string& reason) {
    return std::string("Не удаётся ") + verb + " файл " + QuoteForMessage(path) + ": " + reason +
           ".";
}

inline constexpr const char* IsAFolderReason = "это папка, а не файл";
inline constexpr const char* NotRegularFileReason =
    "это не обычный файл (канал, сокет или устройство)";
inline constexpr const char* WriteProtectedReason = "он защищён от записи";
inline constexpr const char* SymlinkReason = "это символическая ссылка, а не файл";

// An output that is one of the run's inputs under another name or the same one.
inline std::string OutputIsInputMessage(const std::string& output, const std::string& role,
                                        const std::string& input) {
    return "Файл " + QuoteForMessage(output) + " нельзя записать: это тот же файл, что и " + role +
           " " + QuoteForMessage(input) + ".";
}

// A size limit in the largest unit that states it exactly.
inline std::string ByteSize(std::size_t bytes) {
    if (bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " МБ";
    if (bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " КБ";
    return std::to_string(bytes) + " байт";
}

inline std::string FileTooLargeMessage(const std::string& path, std::size_t maxBytes) {
    return "Файл " + QuoteForMessage(path) + " слишком велик: читается не более " +
           ByteSize(maxBytes) + ".";
}

inline std::string LineTooLongMessage(const std::string& path, int lineNo, std::size_t maxBytes) {
    return "Файл " + QuoteForMessage(path) + ", строка " + std::to_string(lineNo) +
           ": строка длиннее " + std::to_string(maxBytes) + " байт.";
}

// `shown` names the character: itself and its code point, or the code of a byte that is not
// UTF-8; `position` counts characters from 1.
inline std::string NotInCp1251Message(const std::string& shown, std::size_t position) {
    return "Текст содержит символ " + shown + " в позиции " + std::to_string(position) +
           ", которого нет в кодировке Windows-1251.";
}

inline constexpr const char* SettingsLineBreakMessage =
    "Путь к рабочей директории не должен содержать переводов строки.";

} // namespace tarvelo
