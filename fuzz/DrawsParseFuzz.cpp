// libFuzzer target: any bytes as a draws file, read by the loader's parser alone (the header, the
// lines, the fields and their refusals) and nothing else: no report is written and no folder
// changes, so that each input takes microseconds. The whole "Открыть" and the commands behind it
// are the loader target's. Run from the "fuzz" preset (see README); seeds: fuzz/draws-parse-corpus.
#include "archive/AppState.h"
#include "archive/Loader.h"
#include "base/CommandError.h"
#include "base/Utf8.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace tarvelo;

// The parser reads through a file descriptor as it does for the user's file. The bytes go to a
// file in memory, rewritten for each input and opened by its name in /proc: no disk, no folder.
int memoryFile = -1;
std::string memoryPath;

void WriteInput(const std::uint8_t* data, size_t size) {
    if (::ftruncate(memoryFile, 0) != 0)
        std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t wrote =
            ::pwrite(memoryFile, data + done, size - done, static_cast<off_t>(done));
        if (wrote <= 0)
            std::abort();
        done += static_cast<size_t>(wrote);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memoryFile = ::memfd_create("draws.txt", MFD_CLOEXEC);
    if (memoryFile < 0)
        std::abort();
    memoryPath = "/proc/self/fd/" + std::to_string(memoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    WriteInput(data, size);
    // One archive for the whole run: it holds hundreds of rows, and a read starts it afresh.
    static const auto archive = std::make_unique<DrawArchive>();
    try {
        ReadDrawsFile(*archive, memoryPath, "draws.txt");
    } catch (const CommandError& error) {
        // The text reaches a message box: never empty, always UTF-8 whatever the file held.
        if (std::string_view(error.what()).empty() || !ValidUtf8(error.what()))
            std::abort();
        return 0;
    }
    // What a read accepts is what the commands rely on without checking again.
    if (archive->K < 1 || archive->K > MaxK || archive->N < 1 || archive->N > MaxN ||
        archive->DrawCount < 0 || archive->DrawCount > MaxAcceptedDraws)
        std::abort();
    for (int r = 1; r <= archive->DrawCount; ++r) {
        const tyr& row = archive->Rows[r];
        if (r > 1 && row.DrawNo != std::int64_t{archive->Rows[r - 1].DrawNo} + 1)
            std::abort();
        for (int c = 1; c <= archive->K; ++c)
            if (row.Numbers[c] < 1 || row.Numbers[c] > archive->N)
                std::abort();
    }
    return 0;
}
