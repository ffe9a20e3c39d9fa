#pragma once

// The usage errors of every tarvelo-cli command line in the user's words: the parser's own
// texts are English.

#include <span>
#include <string>
#include <string_view>

namespace CLI {
class ParseError;
} // namespace CLI

namespace tarvelo {

// What a missing argument is called in a message: {"DRAWS_FILE", "файл тиражей"}.
struct ArgumentName {
    std::string_view Cli;
    std::string_view Russian;
};

std::string UsageErrorText(const CLI::ParseError& error, std::span<const ArgumentName> names = {});

} // namespace tarvelo
