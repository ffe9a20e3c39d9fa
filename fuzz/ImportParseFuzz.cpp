// libFuzzer target: any bytes as a publisher's result file, read into its table (encoding,
// lines, delimiter, quoting, header) and its columns guessed, each guess tried on its own, then
// planned as an import; nothing is written. The plan written and read back by the loader is the
// import target's. Run from the "fuzz" preset (see README); seeds: fuzz/import-parse-corpus,
// fuzz/import-corpus and tests/data/import.
#include "archive/AppState.h"
#include "import/ColumnGuess.h"
#include "import/Import.h"
#include "import/SourceTable.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using namespace tarvelo;

// Most inputs are read as the command reads them by default; some with a setting forced, chosen
// by the input's last byte, so that a forced encoding or delimiter meets any bytes too.
ReadSettings SettingsFrom(std::string_view bytes) {
    ReadSettings settings;
    if (bytes.empty())
        return settings;
    const unsigned choice = static_cast<unsigned char>(bytes.back());
    if (choice % 4 != 0)
        return settings;
    constexpr SourceEncoding Encodings[] = {SourceEncoding::Utf8, SourceEncoding::Utf8Bom,
                                            SourceEncoding::Cp1251, SourceEncoding::Utf16Le,
                                            SourceEncoding::Utf16Be};
    constexpr char Delimiters[] = {',', ';', '\t', '|', BlankRuns};
    if (const unsigned e = choice / 4 % 6; e < 5)
        settings.Encoding = Encodings[e];
    if (const unsigned d = choice / 24 % 6; d < 5)
        settings.Delimiter = Delimiters[d];
    if (const unsigned h = choice / 144; h == 1)
        settings.Header = true;
    else if (h == 0 && choice / 24 % 6 == 5)
        settings.Header = false;
    return settings;
}

void GuessColumns(const SourceTable& table) {
    using namespace importing;
    // Every cell is reachable; none past a row's end has text.
    for (size_t r = 0; r < table.RowCount(); ++r)
        if (!table.Cell(r, table.Width(r)).empty() || table.Width(r) > table.ColumnCount())
            std::abort();
    PicksFromNames(table);
    try {
        PicksFromCell(table);
    } catch (const ImportRefusal&) {
    }
    PicksFromData(table);
    const TableRows rows = TableRows::All(table);
    for (size_t c = 0; c < table.ColumnCount(); ++c) {
        const int column = static_cast<int>(c);
        IsBonusColumn(table, column);
        if (AllIntegers(table, rows, column))
            RunsSteadily(table, rows, column);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ImportSettings settings;
    settings.Read = SettingsFrom(bytes);
    GuessColumns(ReadSourceTable(bytes, settings.Read));
    const ImportPlan plan = PlanImport(bytes, settings);
    if (plan.Ok() && (plan.Draws.empty() || plan.K < 1 || plan.K > MaxK))
        std::abort();
    return 0;
}
