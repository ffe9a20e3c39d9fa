#include "BenchSupport.h"

#include "archive/Loader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace tarvelo::bench {

void LoadCopy(const std::string& drawsFile, AppState& state, RecordingWindow& window) {
    namespace fs = std::filesystem;
    std::random_device random;
    const fs::path dir = fs::temp_directory_path() / ("tarvelo-bench-" + std::to_string(random()));
    fs::create_directories(dir);
    const fs::path copy = dir / fs::path(drawsFile).filename();
    fs::copy_file(drawsFile, copy, fs::copy_options::overwrite_existing);
    fs::current_path(dir);
    LoadDrawsFile(state, window, copy.string());
    if (state.FileLoaded != 1 || state.Archive.DrawCount < 3) {
        std::fprintf(stderr, "cannot load %s\n", drawsFile.c_str());
        std::exit(2);
    }
}

} // namespace tarvelo::bench
