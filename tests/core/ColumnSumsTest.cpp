// The fast replay arithmetic against the extended arithmetic it stands for.
#include "support/TestSupport.h"

#include "backtest/ColumnSums.h"
#include "backtest/Replay.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <random>
#include <vector>

namespace tarvelo::test {
namespace {

std::vector<SumPath> SupportedPaths() {
    std::vector<SumPath> paths;
    for (const SumPath path : {SumPath::Best, SumPath::Avx512, SumPath::Avx2, SumPath::Baseline})
        if (Supports(path))
            paths.push_back(path);
    return paths;
}

std::uint64_t Bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// Sums of rows start..end of each column, added one by one as the back-test adds them.
std::vector<double> ExtendedSums(const std::vector<std::vector<double>>& rows, int start) {
    std::vector<double> sums(rows[0].size(), 0.0);
    for (size_t r = static_cast<size_t>(start); r < rows.size(); ++r)
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] = AddEfficiency(sums[i], rows[r][i]);
    return sums;
}

ColumnSums Table(const std::vector<std::vector<double>>& rows) {
    ColumnSums table;
    table.Reset(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows[0].size()));
    for (size_t r = 0; r < rows.size(); ++r)
        std::copy(rows[r].begin(), rows[r].end(), table.Row(static_cast<std::int32_t>(r)));
    table.Seal();
    return table;
}

// Every start of `rows` through SumFromEach and MeanFromEach on every path the processor has;
// `redone` is how many blocks the best path redid.
void ExpectExtendedSums(const std::vector<std::vector<double>>& rows, int& redone) {
    const ColumnSums table = Table(rows);
    const auto count = static_cast<std::int32_t>(rows.size());
    redone = 0;
    for (const SumPath path : SupportedPaths()) {
        SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)));
        ColumnSums out;
        out.Reset(count, table.Columns());
        std::vector<double*> pointers;
        for (std::int32_t s = 0; s < count; ++s)
            pointers.push_back(out.Row(s));
        const int pathRedone = table.SumFromEach(0, count - 1, pointers.data(), path);
        if (path == SumPath::Best)
            redone = pathRedone;
        for (std::int32_t s = 0; s < count; ++s) {
            const std::vector<double> expected = ExtendedSums(rows, s);
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(Bits(out.Row(s)[i]), Bits(expected[i]))
                    << "start " << s << ", column " << i << ": " << out.Row(s)[i] << " against "
                    << expected[i];
        }
    }
    ColumnSums means;
    means.Reset(count, table.Columns());
    std::vector<double*> pointers;
    for (std::int32_t s = 0; s < count; ++s)
        pointers.push_back(means.Row(s));
    table.MeanFromEach(0, count - 1, pointers.data());
    for (std::int32_t s = 0; s < count; ++s) {
        const std::vector<double> sums = ExtendedSums(rows, s);
        for (size_t i = 0; i < sums.size(); ++i)
            EXPECT_EQ(Bits(means.Row(s)[i]), Bits(MeanEfficiency(sums[i], count - s)))
                << "start " << s << ", column " << i;
    }
}

// Operand pairs whose plain double sum differs from the extended one in the last bit; the
// guard must notice every one of them and redo its block.
TEST(ColumnSumsTest, RedoesTheBlocksWherePlainSumsRoundDifferently) {
    struct Pair {
        double a, b;
    };
    const Pair pairs[] = {
        // 1 + 2^-53 (1 + 2^-52): the extended sum is a tie that goes to even, 1.
        {1.0, 0x1.0000000000001p-53},
        // 4097 + 2^-40 is odd in its last bit; an efficiency-sized addend just short of half
        // its last place away rounds to that half in 64 bits, then up to even.
        {4097 + 0x1p-40, 1 + 0x1p-41 - 0x1p-52},
        // The same shape at the top of the sums' range, with an addend below one.
        {16383 + 0x1p-39, 0x1.8p-1 + 0x1p-40 - 0x1p-51},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.a);
        ASSERT_NE(Bits(pair.a + pair.b), Bits(AddEfficiency(pair.a, pair.b)))
            << "not a pair where the two roundings differ";
        // The pair in one column among others, with the second operand in the last row of the
        // first block and in the first row of the next.
        for (const int gap : {15, 16}) {
            std::vector<std::vector<double>> rows(20, std::vector<double>(11, 25.0));
            rows[0][3] = pair.a;
            for (int r = 1; r < 20; ++r)
                rows[static_cast<size_t>(r)][3] = 0;
            rows[static_cast<size_t>(gap)][3] = pair.b;
            int redone = 0;
            ExpectExtendedSums(rows, redone);
            EXPECT_GT(redone, 0);
        }
    }
}

// Efficiency-sized values, zeros among them, over widths that leave padding and row counts that
// end inside a block: every start, every path.
TEST(ColumnSumsTest, MatchesExtendedSumsOnRandomTables) {
    std::mt19937 random(13);
    for (const auto& [columns, rowCount] :
         std::vector<std::pair<int, int>>{{1, 1}, {3, 17}, {8, 16}, {13, 40}, {45, 70}, {80, 33}}) {
        SCOPED_TRACE(std::to_string(columns) + " columns, " + std::to_string(rowCount) + " rows");
        std::vector<std::vector<double>> rows(static_cast<size_t>(rowCount),
                                              std::vector<double>(static_cast<size_t>(columns)));
        for (auto& row : rows)
            for (double& value : row) {
                const int size = 1 + static_cast<int>(random() % 80);
                const int hits = static_cast<int>(random() % 4 == 0 ? 0 : random() % 21);
                value = DrawEfficiency(std::min(hits, size), size);
            }
        int redone = 0;
        ExpectExtendedSums(rows, redone);
    }
}

// A long column of large values with a few tiny ones: the limits fail block after block, and
// every redone block must start from the exact sums the blocks before it left.
TEST(ColumnSumsTest, MatchesExtendedSumsWhenManyBlocksAreRedone) {
    std::mt19937 random(7);
    std::vector<std::vector<double>> rows(200, std::vector<double>(9));
    for (auto& row : rows)
        for (double& value : row)
            value = random() % 5 == 0 ? std::ldexp(static_cast<double>(random() | 1), -40)
                                      : DrawEfficiency(20, 1 + static_cast<int>(random() % 20));
    int redone = 0;
    ExpectExtendedSums(rows, redone);
    EXPECT_GT(redone, 10);
}

// The table the compiler works out, against the division done at run time.
TEST(ColumnSumsTest, TabledDrawEfficienciesAreTheExtendedQuotients) {
    volatile std::int32_t hitsAtRunTime = 0;
    volatile std::int32_t sizeAtRunTime = 1;
    for (std::int32_t hits = 0; hits <= MaxK; ++hits)
        for (std::int32_t size = 1; size <= MaxN; ++size) {
            hitsAtRunTime = hits;
            sizeAtRunTime = size;
            const double expected =
                static_cast<double>(static_cast<long double>(hitsAtRunTime) / sizeAtRunTime * 100);
            ASSERT_EQ(Bits(TabledDrawEfficiency(hits, size)), Bits(expected))
                << hits << " of " << size;
        }
}

// A table rebuilt in the memory of a wider one, and the replays of all starts at once, against
// a table built afresh and asked one start at a time.
TEST(ColumnSumsTest, ReusedTableAndAllStartsMatchAFreshTable) {
    std::mt19937 random(5);
    const auto randomArchive = [&random](int k, int n, int draws) {
        std::vector<std::vector<int>> rows(static_cast<size_t>(draws));
        for (auto& row : rows)
            for (int c = 0; c < k; ++c)
                row.push_back(1 + static_cast<int>(random() % static_cast<unsigned>(n)));
        return MakeArchive(k, n, 1, rows);
    };
    const auto reused = std::make_unique<ReplayTable>(randomArchive(20, 80, 200), RankByMaximum, 2);
    for (const auto& [k, n, draws] :
         std::vector<std::tuple<int, int, int>>{{6, 13, 60}, {5, 36, 150}, {20, 80, 40}}) {
        const DrawArchive archive = randomArchive(k, n, draws);
        for (const RankingRule rule : {RankByMinimum, RankByMaximum, RankByStaleness}) {
            reused->Rebuild(archive, rule, 3);
            const auto fresh = std::make_unique<ReplayTable>(archive, rule, 3);
            std::vector<SizeEfficiencies> all(static_cast<size_t>(draws - 2));
            reused->SizeEfficienciesFromEach(3, draws, all.data());
            std::vector<SizeResult> best(all.size());
            reused->BestSizesFromEach(3, draws, best.data());
            for (std::int32_t start = 3; start <= draws; ++start) {
                SizeEfficiencies one{};
                fresh->SizeEfficienciesFrom(start, one);
                const auto i = static_cast<size_t>(start - 3);
                for (std::int32_t size = 1; size <= n; ++size) {
                    ASSERT_EQ(reused->At(start, size), fresh->At(start, size));
                    ASSERT_EQ(Bits(all[i][static_cast<size_t>(size)]),
                              Bits(one[static_cast<size_t>(size)]))
                        << "start " << start << ", size " << size;
                }
                const SizeResult expected = BestSize(one, n);
                EXPECT_EQ(best[i].Size, expected.Size) << "start " << start;
                EXPECT_EQ(Bits(best[i].Efficiency), Bits(expected.Efficiency));
            }
        }
    }
}

} // namespace
} // namespace tarvelo::test
