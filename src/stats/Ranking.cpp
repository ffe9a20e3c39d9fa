#include "stats/Ranking.h"

namespace tarvelo {

namespace {

struct Entry {
    std::int32_t number;
    std::int32_t key;
};

// Numbers 1..N taken in turn, each placed by the stable insertion sort on its key.
Ranking RankByKeys(const std::array<std::int32_t, MaxN + 1>& keys, std::int32_t n) {
    std::array<Entry, MaxN + 1> entries{};
    for (int x = 1; x <= n; ++x)
        entries[x] = {x, keys[x]};
    StableInsertionSort(entries.data(), n, [](const Entry& e) { return e.key; });
    Ranking ranking;
    ranking.Count = n;
    for (int i = 1; i <= n; ++i) {
        ranking.Numbers[i] = entries[i].number;
        ranking.Keys[i] = entries[i].key;
    }
    return ranking;
}

std::int32_t ClampN(const DrawArchive& archive) {
    return archive.N < 0 ? 0 : (archive.N > MaxN ? MaxN : archive.N);
}

} // namespace

Ranking RankByMinimum(const DrawArchive& archive, std::int32_t R) {
    const std::int32_t n = ClampN(archive);
    std::array<std::int32_t, MaxN + 1> counts{};
    for (int r = 1; r <= R; ++r)
        for (int c = 1; c <= archive.K; ++c) {
            const std::int32_t x = archive.Rows[r].Numbers[c];
            if (x >= 1 && x <= n)
                ++counts[x];
        }
    return RankByKeys(counts, n);
}

Ranking RankByMaximum(const DrawArchive& archive, std::int32_t R) {
    const Ranking minimum = RankByMinimum(archive, R);
    Ranking maximum;
    maximum.Count = minimum.Count;
    for (int i = 1; i <= minimum.Count; ++i) {
        maximum.Numbers[i] = minimum.Numbers[minimum.Count + 1 - i];
        maximum.Keys[i] = minimum.Keys[minimum.Count + 1 - i];
    }
    return maximum;
}

Ranking RankByStaleness(const DrawArchive& archive, std::int32_t R) {
    const std::int32_t n = ClampN(archive);
    std::array<std::int32_t, MaxN + 1> lastDraw{};
    NumberSet seen;
    for (int r = R; r >= 1; --r)
        for (int c = 1; c <= archive.K; ++c) {
            const std::int32_t x = archive.Rows[r].Numbers[c];
            if (x < 1 || x > n || seen.Contains(x))
                continue;
            lastDraw[x] = archive.Rows[r].DrawNo;
            seen.Add(x);
        }
    return RankByKeys(lastDraw, n);
}

const char* RuleWords(RuleId rule) {
    switch (rule) {
    case RuleId::Minimum:
        return "по минимуму";
    case RuleId::Maximum:
        return "по максимуму";
    case RuleId::Staleness:
        break;
    }
    return "по давности";
}

RankingRule RuleOf(RuleId rule) {
    switch (rule) {
    case RuleId::Minimum:
        return RankByMinimum;
    case RuleId::Maximum:
        return RankByMaximum;
    case RuleId::Staleness:
        break;
    }
    return RankByStaleness;
}

} // namespace tarvelo
