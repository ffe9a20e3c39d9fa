#pragma once

#include "window/Command.h"

#include <span>
#include <string_view>

namespace tarvelo {

struct CliCommand {
    std::string_view name;
    std::string_view caption; // the button's caption, with its group where two buttons share it
    Command run;
};

std::span<const CliCommand> CliCommands();
const CliCommand* FindCliCommand(std::string_view name);

} // namespace tarvelo
