/*
 * Turns the command line parser's errors into Russian messages and supplies checks for numbers it
 * would accept too freely. ParseOrUsage wraps the parse: a failure goes through UsageErrorText,
 * which finds the option's name in the parser's English text. The validators run during that
 * parse, and their refusals come back by the same path, so their own English wording is not shown
 * to the user.
 */
#include "cli/UsageError.h"

#include "cli/CliWindow.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace tarvelo {

// The parser's own texts start with the option or argument concerned, then a colon; a value it
// cannot convert names the option further on ("Could not convert: --seed = abc").
std::string UsageErrorText(const CLI::ParseError& error, std::span<const ArgumentName> names) {
    const std::string what = error.what();
    // Without a colon find gives npos, and the whole text becomes the subject.
    const std::string subject = what.substr(0, what.find(':'));
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        // The text starts with the name, so "RESULTS is required" gives "RESULTS". A match in
        // names yields its Russian wording; an option outside the list is shown as typed.
        const std::string missing = what.substr(0, what.find(' '));
        for (const ArgumentName& name : names)
            if (missing == name.Cli)
                return "Не указан " + std::string(name.Russian) + ".";
        return "Не указан обязательный параметр: " + missing + ".";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error))
        return "У параметра " + subject + " нет значения.";
    if (dynamic_cast<const CLI::ValidationError*>(&error))
        return "Недопустимое значение параметра " + subject + ".";
    if (dynamic_cast<const CLI::ConversionError*>(&error)) {
        const size_t dashes = what.find("--");
        const std::string option =
            dashes == std::string::npos
                ? subject
                : what.substr(dashes, what.find_first_of(" :=", dashes) - dashes);
        return "Недопустимое значение параметра " + option + ".";
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        const size_t colon = what.find(": ");
        const std::string extras = colon == std::string::npos ? what : what.substr(colon + 2);
        // The parser lists what it could not place last first ("7 --bonus" for "--bonus 7"):
        // the first option as written is named, the values after it are its own.
        std::vector<std::string> words;
        for (size_t at = 0; at < extras.size();) {
            const size_t end = std::min(extras.find(' ', at), extras.size());
            if (end > at)
                words.push_back(extras.substr(at, end - at));
            at = end + 1;
        }
        std::string named = extras;
        // "7 --bonus" gives the words "7" and "--bonus"; walking from the back meets "--bonus"
        // first. If no word starts with a dash, the last one, typed first, is named.
        if (words.size() > 1) {
            named = words.back();
            for (auto word = words.rbegin(); word != words.rend(); ++word)
                if (word->starts_with('-')) {
                    named = *word;
                    break;
                }
        }
        return "Неизвестный параметр: " + named + ".";
    }
    return "Ошибка в командной строке: " + what;
}

const CLI::Validator& FiniteNumber() {
    // Built once and shared, so the returned reference stays valid. An empty string from the check
    // means that the value is accepted.
    static const CLI::Validator check(
        [](const std::string& text) {
            double value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // Not a number at all is the conversion's to report.
            if (error == std::errc() && stop == end && !std::isfinite(value))
                return std::string("not finite");
            // "1e999" is a well-formed number too large for a double, and stops here.
            if (error == std::errc::result_out_of_range)
                return std::string("out of range");
            return std::string();
        },
        "FINITE");
    return check;
}

const CLI::Validator& SeedNumber() {
    static const CLI::Validator check(
        [](const std::string& text) {
            std::uint64_t value = 0;
            const char* end = text.data() + text.size();
            const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
                return c >= '0' && c <= '9';
            });
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // Both tests count: "+5" fails on its sign, while 18446744073709551616 is all digits
            // but overflows from_chars.
            return digits && error == std::errc() && stop == end ? std::string()
                                                                 : std::string("not a seed");
        },
        "SEED");
    return check;
}

std::optional<int> ParseOrUsage(CLI::App& app, int argc, char** argv, std::string_view helpCommand,
                                std::span<const ArgumentName> names) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& success) {
        return app.exit(success);
    } catch (const CLI::ParseError& error) {
        std::cerr << UsageErrorText(error, names) << "\nСправка: " << helpCommand << " --help\n";
        return ExitUsage;
    }
    return std::nullopt;
}

} // namespace tarvelo
