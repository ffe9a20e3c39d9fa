// libFuzzer target: any bytes as a publisher's result file, planned as `tarvelo-cli import`
// plans it (the order found, then given), and every plan that succeeds written and read back by
// the loader, which must find the very draws the plan took. Run from the "fuzz" preset (see
// README); seeds: fuzz/import-corpus and tests/data/import.
#include "FuzzFolder.h"

#include "archive/AppState.h"
#include "archive/Loader.h"
#include "import/Import.h"
#include "window/RecordingWindow.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace tarvelo;

void ReadBack(const ImportPlan& plan) {
    // A plan that succeeds takes at least one draw of a game the draws file holds.
    if (plan.Draws.empty() || plan.K < 1 || plan.K > MaxK || plan.N < 1 || plan.N > MaxN)
        std::abort();
    std::ofstream("draws.txt", std::ios::binary | std::ios::trunc) << DrawsFileText(plan);
    auto state = std::make_unique<AppState>();
    RecordingWindow window;
    LoadDrawsFile(*state, window, "draws.txt");
    const DrawArchive& archive = state->Archive;
    if (state->FileLoaded != 1 || archive.K != plan.K || archive.N != plan.N ||
        archive.DrawCount != static_cast<int>(plan.Draws.size()))
        std::abort();
    for (int r = 1; r <= archive.DrawCount; ++r) {
        const ImportedDraw& draw = plan.Draws[static_cast<size_t>(r - 1)];
        if (archive.Rows[r].DrawNo != draw.DrawNo)
            std::abort();
        for (int c = 1; c <= archive.K; ++c)
            if (archive.Rows[r].Numbers[c] != draw.Numbers[static_cast<size_t>(c - 1)])
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WorkInOwnFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ImportSettings settings;
    // The window's size from the input, so that short windows are tried too.
    settings.Last = size == 0 ? ImportWindow : 1 + data[0] % ImportWindow;
    for (const DrawOrder order : {DrawOrder::Auto, DrawOrder::OldestFirst}) {
        settings.Order = order;
        const ImportPlan plan = PlanImport(bytes, settings);
        if (plan.Ok())
            ReadBack(plan);
    }
    return 0;
}
