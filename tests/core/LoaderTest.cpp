#include "support/TestSupport.h"

#include "archive/ListingCommands.h"
#include "archive/Loader.h"
#include "archive/Messages.h"
#include "base/CommandError.h"
#include "base/Integer.h"

#include <filesystem>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

class LoaderTest : public InTempDir {};

// 10 draws of 6 from 45 numbered 1..10; draw 7 is the one that completes 1..45 going forward.
std::vector<std::vector<int>> TenDraws() {
    return {{1, 2, 3, 4, 5, 6},       {7, 8, 9, 10, 11, 12},    {13, 14, 15, 16, 17, 18},
            {19, 20, 21, 22, 23, 24}, {25, 26, 27, 28, 29, 30}, {31, 32, 33, 34, 35, 36},
            {37, 38, 39, 40, 41, 42}, {43, 44, 1, 2, 3, 45},    {4, 5, 6, 7, 8, 9},
            {10, 11, 12, 13, 14, 15}};
}

TEST_F(LoaderTest, LoadsDrawsAndWritesListingAndCoverageByteExact) {
    Load(DrawsFile(6, 45, 1, TenDraws()));

    EXPECT_EQ(state->FileLoaded, 1);
    EXPECT_EQ(state->Archive.DrawCount, 10);
    EXPECT_EQ(state->Archive.K, 6);
    EXPECT_EQ(state->Archive.N, 45);
    EXPECT_EQ(state->Archive.Rows[8].Numbers[6], 45);
    EXPECT_EQ(state->Archive.Rows[8].Tail, "00");
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(state->DistinctCount, 45);
    // Forward: 45 first appears in draw 8. Backward from draw 10: 16..18 appear last in draw 3.
    EXPECT_EQ(state->ForwardCoverDraw, 8);
    EXPECT_EQ(state->BackwardCoverDraw, 3);

    std::string listing = Cp1251("Лотерея типа 6 из 45") + "\r\n";
    listing += "1  01 02 03 04 05 06 \r\n2  07 08 09 10 11 12 \r\n3  13 14 15 16 17 18 \r\n";
    listing += "4  19 20 21 22 23 24 \r\n5  25 26 27 28 29 30 \r\n6  31 32 33 34 35 36 \r\n";
    listing += "7  37 38 39 40 41 42 \r\n8  43 44 01 02 03 45 \r\n9  04 05 06 07 08 09 \r\n";
    listing += "10  10 11 12 13 14 15 \r\n";
    EXPECT_EQ(ReadBytes("tyraji.txt"), listing);
    EXPECT_EQ(ReadBytes("fl_tyr.txt"), Cp1251("Выпали все 45 номеров с 1 по 8 тираж.\r\n"
                                              "Выпали все 45 номеров с 10 до 3 тиража."));
    // The reports go beside the draws file: its folder became the current directory.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir));
}

TEST_F(LoaderTest, ReadsFieldsByColumns) {
    // Header " 6 45" gives K 6; "0007" and a line without CR LF at the very end; character 26
    // ends the file, and a lone CR inside a line is just a character.
    Load(" 6 45\n0007  010203040506\r12\r\n0008  +1 2 3 4 5 6\x1A garbage");
    ASSERT_EQ(state->FileLoaded, 1);
    EXPECT_EQ(state->Archive.DrawCount, 2);
    EXPECT_EQ(state->Archive.Rows[1].Tail, "12");
    EXPECT_EQ(state->Archive.Rows[2].Tail, "");
    EXPECT_EQ(state->Archive.Rows[2].Numbers[1], 1);
    EXPECT_EQ(ReadBytes("tyraji.txt"), Cp1251("Лотерея типа 6 из 45\r\n") +
                                           "7  01 02 03 04 05 06 \r\n8  01 02 03 04 05 06 \r\n");
    // Only 6 of 45 numbers came out: the warning, and the load completes.
    EXPECT_EQ(window.messages, std::vector<std::string>{NotAllNumbersMessage});
    EXPECT_EQ(state->DistinctCount, 6);
}

struct BadFile {
    const char* name;
    std::string bytes;
    const char* error; // a part of the error text
};

void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.name;
}

class LoaderRefusalTest : public LoaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(LoaderRefusalTest, RefusesWithAClearMessageAndWritesNothing) {
    const BadFile& bad = GetParam();
    try {
        Load(bad.bytes);
        FAIL() << "the load was accepted";
    } catch (const CommandError& error) {
        EXPECT_NE(std::string(error.what()).find(bad.error), std::string::npos) << error.what();
    }
    EXPECT_EQ(state->FileLoaded, 0);
    EXPECT_FALSE(fs::exists("tyraji.txt"));
    EXPECT_FALSE(fs::exists("fl_tyr.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoaderRefusalTest,
    ::testing::Values(
        BadFile{"EmptyFile", "", "строка 1, позиции 1-2: K (количество чисел в тираже): \"\""},
        BadFile{"KWithTrailingBlank", "6  45\r\n", "строка 1, позиции 1-2"},
        BadFile{"NLetters", "06 4x\r\n", "позиции 4-5: N (наибольшее число): \"4x\" не является"},
        BadFile{"KZero", "00 45\r\n", "K = 0, а должно быть от 1 до 20"},
        BadFile{"KTooLarge", "21 80\r\n", "K = 21"},
        BadFile{"NTooLarge", "06 81\r\n", "N = 81, а должно быть от 1 до 80"},
        BadFile{"NZero", "01 00\r\n", "N = 0"},
        BadFile{"EmptyLineAtEnd", "02 10\r\n0001  0102 00\r\n\r\n",
                "строка 3, позиции 1-4: номер тиража: \"\""},
        BadFile{"DrawNumberBlankAfterDigits", "02 10\r\n01    0102 00\r\n",
                "строка 2, позиции 1-4: номер тиража: \"01  \""},
        BadFile{"NumberMissing", "02 10\r\n0001  01\r\n", "позиции 9-10: 2-е число тиража: \"\""},
        BadFile{"NumberAboveN", "02 10\r\n0001  0111 00\r\n",
                "строка 2, позиции 9-10: 2-е число тиража 11 вне допустимых пределов 1..10"},
        BadFile{"NumberZero", "02 10\r\n0001  0001 00\r\n", "1-е число тиража 0 вне"},
        BadFile{"DrawNumbersGap", "02 10\r\n0001  0102 00\r\n0003  0102 00\r\n",
                "строка 3, позиции 1-4: номер тиража 3, а после предыдущего тиража должен идти 2"},
        BadFile{"DrawNumbersRepeat", "02 10\r\n0005  0102 00\r\n0005  0102 00\r\n",
                "должен идти 6"},
        BadFile{"Hexadecimal", "02 10\r\n0x01  0102 00\r\n", "\"0x01\" не является"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, MissingFileIsAnErrorAndLeavesNothingLoaded) {
    window.dialogAnswer = (dir / "missing.txt").string();
    EXPECT_THROW(N2Click(*state, window), CommandError);
    EXPECT_EQ(state->FileLoaded, 0);
    EXPECT_EQ(state->Archive.DrawCount, 0);
}

TEST_F(LoaderTest, CancelledDialogChangesNothing) {
    Load(DrawsFile(6, 45, 1, TenDraws()));
    window.dialogAnswer.reset();
    N2Click(*state, window);
    EXPECT_EQ(state->FileLoaded, 1);
    EXPECT_EQ(window.dialogTitles, (std::vector<std::string>{"Открытие файла", "Открытие файла"}));
}

TEST_F(LoaderTest, AcceptsTwoHundredDrawsAndRefusesTwoHundredAndOne) {
    window.dialogAnswer = WriteFile("real.txt", ReadBytes(DataFile("lotto-6-45.txt")));
    N2Click(*state, window);
    EXPECT_EQ(state->FileLoaded, 1);
    EXPECT_EQ(state->Archive.DrawCount, 200);
    EXPECT_EQ(state->DistinctCount, 45);
    fs::remove("tyraji.txt");
    fs::remove("fl_tyr.txt");

    window.dialogAnswer = WriteFile("big.txt", ReadBytes(DataFile("lotto-6-45-201.txt")));
    // Every cell of the three columns and the 201 rows a back-test can fill.
    for (int column = 0; column <= 2; ++column)
        for (int row = 0; row <= 200; ++row)
            window.GridSetCell(column, row, "x");
    N2Click(*state, window);
    EXPECT_EQ(window.messages, std::vector<std::string>{TooManyDrawsMessage});
    EXPECT_EQ(state->FileLoaded, 0);
    EXPECT_EQ(state->Archive.DrawCount, 201);
    EXPECT_EQ(state->Archive.Rows[201].DrawNo, 201);
    EXPECT_TRUE(window.memo.empty());
    EXPECT_TRUE(window.cells.empty());
    EXPECT_EQ(window.rowCount, 200);
    EXPECT_FALSE(fs::exists(dir / "tyraji.txt"));
    EXPECT_FALSE(fs::exists(dir / "fl_tyr.txt"));

    window.messages.clear();
    Button1Click(*state, window);
    Button5Click(*state, window);
    EXPECT_EQ(window.messages,
              (std::vector<std::string>{MustOpenFileMessage, MustOpenFileMessage}));
}

TEST_F(LoaderTest, RefusalClearsEveryColumnOfACheckTable) {
    // A check's table, four columns wide ("Честный прогон"), is on show when a file is refused.
    window.GridSetColCount(4);
    for (int column = 0; column <= 3; ++column)
        for (int row = 0; row <= 200; ++row)
            window.GridSetCell(column, row, "x");
    window.dialogAnswer = WriteFile("big.txt", ReadBytes(DataFile("lotto-6-45-201.txt")));
    N2Click(*state, window);
    EXPECT_EQ(window.messages, std::vector<std::string>{TooManyDrawsMessage});
    EXPECT_TRUE(window.cells.empty());
}

TEST_F(LoaderTest, NeverStoresMoreThanFiveHundredRows) {
    std::vector<std::vector<int>> draws(700, std::vector<int>{1, 2});
    Load(DrawsFile(2, 2, 1, draws));
    EXPECT_EQ(window.messages, std::vector<std::string>{TooManyDrawsMessage});
    EXPECT_EQ(state->FileLoaded, 0);
    EXPECT_EQ(state->Archive.DrawCount, MaxRows);
}

TEST_F(LoaderTest, LaterSmallerLoadLeavesOldRowsUnseen) {
    std::vector<std::vector<int>> many(150, std::vector<int>{1, 2, 3});
    Load(DrawsFile(3, 3, 1, many));
    Load(DrawsFile(3, 3, 500, std::vector<std::vector<int>>(10, {3, 2, 1})));
    EXPECT_EQ(state->FileLoaded, 1);
    EXPECT_EQ(state->Archive.DrawCount, 10);
    EXPECT_EQ(state->Archive.Rows[11].DrawNo, 11);
    Button1Click(*state, window);
    ASSERT_EQ(window.memo.size(), 11u);
    EXPECT_EQ(window.memo[10], "509  03 02 01 ");
}

TEST_F(LoaderTest, HeaderOnlyFileIsAcceptedWithoutDraws) {
    Load("06 45\r\n");
    EXPECT_EQ(state->FileLoaded, 1);
    EXPECT_EQ(state->Archive.DrawCount, 0);
    EXPECT_EQ(window.messages, std::vector<std::string>{NotAllNumbersMessage});
    EXPECT_EQ(ReadBytes("tyraji.txt"), Cp1251("Лотерея типа 6 из 45\r\n"));
    EXPECT_EQ(ReadBytes("fl_tyr.txt"), Cp1251("Выпали все 45 номеров с 0 по 0 тираж.\r\n"
                                              "Выпали все 45 номеров с 0 до 0 тиража."));
}

TEST_F(LoaderTest, ListingAndCoverageCommands) {
    Button1Click(*state, window);
    Button5Click(*state, window);
    EXPECT_EQ(window.messages,
              (std::vector<std::string>{MustOpenFileMessage, MustOpenFileMessage}));
    EXPECT_EQ(window.memo.size(), 150u);

    Load(DrawsFile(6, 45, 1, TenDraws()));
    Button5Click(*state, window);
    EXPECT_EQ(window.memo, (std::vector<std::string>{"Выпали все 45 номеров с 1 по 8 тираж.",
                                                     "Выпали все 45 номеров с 10 до 3 тиража."}));
    for (int press = 0; press < 2; ++press) {
        Button1Click(*state, window);
        ASSERT_EQ(window.memo.size(), 11u);
        EXPECT_EQ(window.memo[0], "Лотерея типа 6 из 45");
        EXPECT_EQ(window.memo[8], "8  43 44 01 02 03 45 ");
    }

    // Not every number: the message each time, and Memo1 keeps what it showed.
    Load(DrawsFile(2, 5, 1, {{1, 2}, {2, 3}}));
    window.messages.clear();
    Button5Click(*state, window);
    Button5Click(*state, window);
    EXPECT_EQ(window.messages,
              (std::vector<std::string>{NotAllNumbersMessage, NotAllNumbersMessage}));
    EXPECT_EQ(window.memo.size(), 11u);

    // A report removed after the load: the file-open error, and Memo1 keeps its content.
    fs::remove("tyraji.txt");
    EXPECT_THROW(Button1Click(*state, window), CommandError);
    EXPECT_EQ(window.memo.size(), 11u);
}

struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> value;
};

TEST(ParseIntegerTest, DecimalWithLeadingBlanksAndSign) {
    const IntegerCase cases[] = {
        {" 5", 5},
        {"05", 5},
        {"5 ", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-12", -12},
        {"+7", 7},
        {"  -0", 0},
        {"- 1", std::nullopt},
        {"1a", std::nullopt},
        {"$10", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", -2147483647 - 1},
        {"99999999999999999999", std::nullopt},
        {"\t5", std::nullopt},
        {"+", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseInteger(c.text), c.value) << "\"" << c.text << "\"";
}

} // namespace
} // namespace tarvelo::test
