// libFuzzer target: any bytes as a draws file, opened as "Открыть" does, then every command of
// the command table, the checks included, on what was loaded. Run from the "fuzz" preset (see
// README).
#include "FuzzFolder.h"

#include "archive/AppState.h"
#include "archive/Loader.h"
#include "commands/CommandTable.h"
#include "window/Command.h"
#include "window/RecordingWindow.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

using namespace tarvelo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WorkInOwnFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::ofstream("draws.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    auto state = std::make_unique<AppState>();
    RecordingWindow window;
    window.dialogAnswer = "draws.txt";
    // The start draw of the back-tests, from 0 to past the largest archive.
    window.edit1 = std::to_string(size % 260);
    const auto ignore = [](const std::string&) {};
    if (!RunCommand(N2Click, *state, window, ignore) || state->FileLoaded == 0)
        return 0;
    // One history on one thread: each input must run in milliseconds (every history of the
    // replay's check is a whole replay), and the checks' paths do not depend on how many
    // histories they simulate.
    CommandOptions options;
    options.Checks.Runs = 1;
    options.Checks.Threads = 1;
    options.Checks.Seed = size;
    // The commands that run after a draws file, as tarvelo-cli runs them.
    for (const CommandRow& command : Commands())
        if (command.Run && !command.HasOwnCommandLine())
            RunCommandRow(command, *state, window, options, ignore);
    return 0;
}
