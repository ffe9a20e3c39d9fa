#pragma once

// The usage errors of every tarvelo-cli command line in the user's words: the parser's own
// texts are English.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace CLI {
class App;
class ParseError;
class Validator;
} // namespace CLI

namespace tarvelo {

// What a missing argument is called in a message: {"DRAWS_FILE", "файл тиражей"}.
struct ArgumentName {
    std::string_view Cli;
    std::string_view Russian;
};

std::string UsageErrorText(const CLI::ParseError& error, std::span<const ArgumentName> names = {});

// Parses a command line. Nothing when the command is to run; otherwise the exit status, after
// the help (status 0) or the usage error and the line that names the help of `helpCommand`
// ("tarvelo-cli odds --help") have been printed.
std::optional<int> ParseOrUsage(CLI::App& app, int argc, char** argv, std::string_view helpCommand,
                                std::span<const ArgumentName> names = {});

// Checks of a value as typed, before it is converted: the parser would take "nan" and "inf" for
// numbers and wrap "-1" or a seed past 2^64 - 1 into range without a word.
// A finite number (a time, a share).
const CLI::Validator& FiniteNumber();
// A seed: decimal digits only, at most 18446744073709551615.
const CLI::Validator& SeedNumber();

} // namespace tarvelo
