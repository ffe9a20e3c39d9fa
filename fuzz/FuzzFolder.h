#pragma once

// The fuzz targets load and write draws files, and the loader writes its reports beside them:
// each run works in a folder of its own, out of the user's folders, that goes when the run ends.

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace tarvelo::fuzz {

inline void WorkInOwnFolder() {
    static char folder[] = "/tmp/tarvelo-fuzz-XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0)
        std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

} // namespace tarvelo::fuzz
