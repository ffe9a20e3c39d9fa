/*
 * Runs the three global back-test commands on small draw histories and compares what they leave
 * behind: the report in result.txt, the forecast in the state, the result grid and the gauge
 * moves. A test loads a draws file into the state, calls a command with that state and a recording
 * window, then reads both. Values left over from before are planted ahead of some calls, so output
 * that was never written shows up. Further cases cover too few draws, a history long enough to
 * fill both gauges, and no file at all.
 */
#include "BacktestSupport.h"
#include "support/TestSupport.h"

#include "backtest/GlobalCommands.h"
#include "textio/TextFile.h"

#include <filesystem>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

using Command = void (*)(AppState&, Window&);
using Move = RecordingWindow::GaugeMove;

// The last two fields are the amount of the move and the position it leaves; for a plain set they
// are equal.
constexpr Move Set1(int p) {
    return {Gauge::Gauge1, false, p, p};
}
constexpr Move Set2(int p) {
    return {Gauge::Gauge2, false, p, p};
}
// One start row advances this gauge by 1, and `to` is where it then stands, which stops growing at
// 100.
constexpr Move Add1(int to) {
    return {Gauge::Gauge1, true, 1, to};
}
// One placed grid row advances this gauge by 5, so 20 rows fill it.
constexpr Move Add2(int to) {
    return {Gauge::Gauge2, true, 5, to};
}

class GlobalBacktestTest : public InTempDir {};

// 1 of 2, draws 1230..1234 holding 1, 1, 2, 1, 2: start rows 2, 3 and 4 (draws 1231..1233).
const std::vector<std::vector<int>> FiveDraws = {{1}, {1}, {2}, {1}, {2}};

class GlobalReportTest : public GlobalBacktestTest,
                         public ::testing::WithParamInterface<ReportCase> {};

TEST_P(GlobalReportTest, WritesReportGridGaugesAndForecast) {
    const ReportCase& c = GetParam();
    Load(DrawsFile(1, 2, 1230, FiveDraws));
    // 77 can't be a number of a 1 of 2 lottery, so a slot that kept it would stand out from a real
    // forecast.
    state->NextDrawForecast.Numbers.fill(77);
    c.command(*state, window);

    ExpectReport(c, *state, window, 40);
    // Order matters here: both gauges are zeroed, Gauge1 steps through the search and jumps to
    // 100, and only then does Gauge2 follow the grid. With three rows Gauge2 ends at 15 and is not
    // topped up.
    EXPECT_EQ(window.gaugeMoves, (std::vector<Move>{Set1(0), Set2(0), Add1(1), Add1(2), Add1(3),
                                                    Set1(100), Add2(5), Add2(10), Add2(15)}));
}

// Minimum from draw 1232, by hand: number 2 is the rarer before draws 1232, 1233 and 1234, which
// held 2, 1 and 2, so one number hits 2 of 3, or 66.67%. From 1231 an extra miss makes it 2 of 4,
// level with the 50% of taking both numbers.
INSTANTIATE_TEST_SUITE_P(
    Global, GlobalReportTest,
    ::testing::Values(
        // Draws 1231 and 1233 tie at 50 (sizes 1 and 2 tie within each, 2 wins) and keep their
        // order below 1232.
        ReportCase{"MinimumTiedStartsKeepTheirOrder",
                   Button6Click,
                   "Максимальная эффективность прогноза по минимуму 66.67% достигается при 1 "
                   "номерах прогноза. Начало прогноза с тиража №1232\r\n"
                   "Теоретическая эффективность - 50.00%\r\n02 ",
                   {"Тираж\tЭффективность\tКол. номеров", "1231\t50.00\t2", "1233\t50.00\t2",
                    "1232\t66.67\t1"},
                   {2, 1},
                   1},
        ReportCase{"MaximumAllStartsTie",
                   Button10Click,
                   "Максимальная эффективность прогноза по максимуму 50.00% достигается при 2 "
                   "номерах прогноза. Начало прогноза с тиража №1233\r\n"
                   "Теоретическая эффективность - 50.00%\r\n01 02 ",
                   {"Тираж\tЭффективность\tКол. номеров", "1231\t50.00\t2", "1232\t50.00\t2",
                    "1233\t50.00\t2"},
                   {1, 2},
                   2},
        // 1232 and 1233 share the highest efficiency: the later start is reported.
        ReportCase{"StalenessLaterStartWinsTheTop",
                   Button11Click,
                   "Максимальная эффективность прогноза по давности 100.00% достигается при 1 "
                   "номерах прогноза. Начало прогноза с тиража №1233\r\n"
                   "Теоретическая эффективность - 50.00%\r\n01 ",
                   {"Тираж\tЭффективность\tКол. номеров", "1231\t75.00\t1", "1232\t100.00\t1",
                    "1233\t100.00\t1"},
                   {1, 2},
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

struct FewDrawsCase {
    const char* name;
    std::vector<std::vector<int>> draws;
    std::vector<std::int32_t> forecast; // RankByMinimum over every loaded draw
};

// GoogleTest finds this by argument lookup and prints the case name in failures.
void PrintTo(const FewDrawsCase& c, std::ostream* out) {
    *out << c.name;
}

class FewDrawsTest : public GlobalBacktestTest,
                     public ::testing::WithParamInterface<FewDrawsCase> {};

// Without a start row: no best start to report, an empty forecast, only the grid's titles.
TEST_P(FewDrawsTest, ReportsThatThereIsNoStartDraw) {
    const FewDrawsCase& c = GetParam();
    Load(DrawsFile(2, 3, 7, c.draws));
    // A history too short to analyse still counts as loaded; otherwise the command would stop at
    // its no-file message.
    ASSERT_EQ(state->FileLoaded, 1);
    window.messages.clear(); // not every number came out
    // Old text in the first data row has to be blanked, not just left under the titles.
    window.GridSetCell(0, 1, "old");
    window.GridSetCell(2, 1, "old");
    state->NextDrawForecast.Count = 3;
    Button6Click(*state, window);

    // The theoretical figure needs no start row: 2 of 3 gives 66.67%.
    EXPECT_EQ(ReadBytes("result.txt"),
              Cp1251("Нет ни одного начального тиража: для глобального анализа нужно не менее "
                     "трёх тиражей.\r\nТеоретическая эффективность - 66.67%\r\n"));
    EXPECT_EQ(state->NextDrawForecast.Count, 0);
    // Count is 0, yet the ranking itself is still filled in, with zeros after the last number up
    // to 80. For the single draw 3, 1 the unseen 2 comes first, then 1 and 3 tie and go in
    // ascending order.
    std::vector<std::int32_t> forecast = c.forecast;
    forecast.resize(80, 0);
    EXPECT_EQ(ForecastNumbers(*state), forecast);
    // The grid keeps one blank row under its titles even with nothing to list.
    EXPECT_EQ(window.rowCount, 2);
    EXPECT_EQ(GridLines(window),
              (std::vector<std::string>{"Тираж\tЭффективность\tКол. номеров", "\t\t"}));
    EXPECT_EQ(window.gaugeMoves, (std::vector<Move>{Set1(0), Set2(0), Set1(100)}));
    EXPECT_TRUE(window.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Global, FewDrawsTest,
                         ::testing::Values(FewDrawsCase{"NoDraws", {}, {1, 2, 3}},
                                           FewDrawsCase{"OneDraw", {{3, 1}}, {2, 1, 3}},
                                           FewDrawsCase{"TwoDraws", {{3, 1}, {3, 2}}, {1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalBacktestTest, ThreeDrawsHaveOneStartRow) {
    // Start rows run from 2 to the last but one, so three draws leave just row 2.
    Load(DrawsFile(2, 3, 1, {{1, 2}, {2, 3}, {3, 1}}));
    Button11Click(*state, window);
    EXPECT_EQ(window.rowCount, 2);
    EXPECT_EQ(window.Cell(0, 1), "2");
    EXPECT_EQ(window.gaugeMoves,
              (std::vector<Move>{Set1(0), Set2(0), Add1(1), Set1(100), Add2(5)}));
}

// Gauge1 counts start rows and so stands at 100 from the 100th on; Gauge2 reaches 100 when the
// 20th of the 198 rows is placed.
TEST_F(GlobalBacktestTest, TwoHundredDrawsMoveTheGaugesPastTheirTop) {
    Load(ReadBytes(DataFile("lotto-6-45.txt")));
    ASSERT_EQ(state->Archive.DrawCount, 200);
    Button10Click(*state, window);

    const std::vector<Move>& moves = window.gaugeMoves;
    // Two resets, 198 search steps (start rows 2 to 199), one jump to 100, then 198 grid steps.
    // The indexes below rest on this layout.
    ASSERT_EQ(moves.size(), 2u + 198 + 1 + 198);
    EXPECT_EQ(moves[0], Set1(0));
    EXPECT_EQ(moves[1], Set2(0));
    EXPECT_EQ(moves[2 + 98], Add1(99));
    EXPECT_EQ(moves[2 + 99], Add1(100));
    // Steps past the top are still recorded, with the position held at 100.
    EXPECT_EQ(moves[2 + 197], Add1(100));
    EXPECT_EQ(moves[200], Set1(100));
    EXPECT_EQ(moves[201 + 18], Add2(95));
    EXPECT_EQ(moves[201 + 19], Add2(100));
    EXPECT_EQ(moves.back(), Add2(100));
    EXPECT_EQ(window.GaugeProgress(Gauge::Gauge1), 100);
    EXPECT_EQ(window.GaugeProgress(Gauge::Gauge2), 100);
    EXPECT_EQ(window.rowCount, 199);
}

TEST_F(GlobalBacktestTest, WithoutAFileOnlyTheMessage) {
    for (const Command command : {Button6Click, Button10Click, Button11Click}) {
        window.messages.clear();
        // A non-zero count shows that the early exit leaves the previous forecast alone.
        state->NextDrawForecast.Count = 5;
        command(*state, window);
        EXPECT_EQ(window.messages, std::vector<std::string>{"Вы должны сначала открыть файл!"});
    }
    EXPECT_TRUE(window.gaugeMoves.empty());
    EXPECT_EQ(window.memo, std::vector<std::string>(RecordingWindow::InitialMemoLines));
    EXPECT_EQ(state->NextDrawForecast.Count, 5);
    EXPECT_FALSE(fs::exists("result.txt"));
}

} // namespace
} // namespace tarvelo::test
