#include "support/TestSupport.h"

#include "base/CommandError.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"

namespace tarvelo::test {
namespace {

TEST(MemoLinesTest, CrLfOrBothEndALine) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* name;
        std::string text;
        Lines lines;
    } cases[] = {
        {"Empty", "", {}},
        {"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
        {"EndedLastLine", "a\r\n", {"a"}},
        {"LoneCr", "a\rb\r", {"a", "b"}},
        {"LoneLf", "a\nb", {"a", "b"}},
        {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        {"EmptyLines", "\r\n\r\n", {"", ""}},
        {"Char26IsText",
         "a\x1A"
         "b",
         {"a\x1A"
          "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitMemoLines(c.text), c.lines) << c.name;
}

TEST(RecordingWindowTest, ModelsTheControlsAtStart) {
    RecordingWindow window;
    EXPECT_EQ(window.memo, std::vector<std::string>(150));
    window.memo[3] = "x";
    window.MemoBlankLine(200);
    window.MemoBlankLine(-1);
    window.MemoBlankLine(3);
    EXPECT_EQ(window.memo, std::vector<std::string>(150));
    EXPECT_EQ(window.rowCount, 200);
    EXPECT_EQ(window.colCount, 3);

    window.GaugeSetProgress(Gauge::Gauge1, 150);
    EXPECT_EQ(window.GaugeProgress(Gauge::Gauge1), 100);
    window.GaugeSetProgress(Gauge::Gauge2, -5);
    EXPECT_EQ(window.GaugeProgress(Gauge::Gauge2), 0);
    window.GaugeAddProgress(Gauge::Gauge2, 60);
    window.GaugeAddProgress(Gauge::Gauge2, 60);
    EXPECT_EQ(window.GaugeProgress(Gauge::Gauge2), 100);
}

TEST(TextCodecTest, Windows1251BothWays) {
    const std::string text = "Лотерея типа 6 из 45 ёЁ №";
    const std::string bytes = Utf8ToCp1251(text);
    EXPECT_EQ(bytes.size(), 25u);
    EXPECT_EQ(bytes.substr(0, 2), "\xCB\xEE");
    EXPECT_EQ(Cp1251ToUtf8(bytes), text);
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD"); // undefined in Windows-1251
    EXPECT_THROW(Utf8ToCp1251("中"), CommandError);
}

class TextFileTest : public InTempDir {};

TEST_F(TextFileTest, WriterAndMemoLoadRoundTrip) {
    TextFileWriter out("t.txt");
    out.WriteLine("Номер");
    out.Write("конец");
    out.Close();
    EXPECT_EQ(ReadBytes("t.txt"), "\xCD\xEE\xEC\xE5\xF0\r\n\xEA\xEE\xED\xE5\xF6");
    EXPECT_EQ(LoadMemoLines("t.txt"), (std::vector<std::string>{"Номер", "конец"}));
    EXPECT_THROW(LoadMemoLines("missing.txt"), CommandError);
    TextFileWriter nowhere("no/such/dir/t.txt");
    EXPECT_THROW(nowhere.Close(), CommandError);
}

} // namespace
} // namespace tarvelo::test
