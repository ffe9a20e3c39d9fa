#include "backtest/Replay.h"

namespace tarvelo {

namespace {

// The rankings over rows 1..R for R = 0, 1, 2, .. in turn. Each ranking orders the numbers by
// (key, number): that is exactly what the stable insertion sort by key gives when the numbers
// come in ascending order. So for the program's own rules the keys are carried from one R to
// the next and the previous order is sorted again, which moves only the numbers of the new row;
// any other rule is asked afresh for every R.
class RankingSequence {
  public:
    RankingSequence(const DrawArchive& archive, RankingRule rule)
        : archive_(archive), rule_(rule), n_(archive.N),
          kind_(rule == RankByMinimum     ? Kind::Minimum
                : rule == RankByMaximum   ? Kind::Maximum
                : rule == RankByStaleness ? Kind::Staleness
                                          : Kind::Other) {
        for (std::int32_t x = 1; x <= n_; ++x) {
            keys_[static_cast<size_t>(x)] = 0;
            order_[static_cast<size_t>(x)] = x;
        }
    }

    // Moves on to the ranking over rows 1..R (R not below the last one asked for).
    void AdvanceTo(std::int32_t R) {
        if (kind_ == Kind::Other) {
            other_ = rule_(archive_, R);
            rows_ = R;
            return;
        }
        while (rows_ < R)
            AddRow(++rows_);
    }

    // The number at rank i (1..N) of the current ranking.
    std::int32_t At(std::int32_t i) const {
        switch (kind_) {
        case Kind::Maximum: // the minimum order read backwards
            return order_[static_cast<size_t>(n_ + 1 - i)];
        case Kind::Other:
            return other_.Numbers[static_cast<size_t>(i)];
        default:
            return order_[static_cast<size_t>(i)];
        }
    }

  private:
    enum class Kind { Minimum, Maximum, Staleness, Other };

    void AddRow(std::int32_t r) {
        const tyr& row = archive_.Rows[static_cast<size_t>(r)];
        for (std::int32_t c = 1; c <= archive_.K; ++c) {
            const std::int32_t x = row.Numbers[static_cast<size_t>(c)];
            if (x < 1 || x > n_)
                continue;
            if (kind_ == Kind::Staleness)
                keys_[static_cast<size_t>(x)] = row.DrawNo; // its latest appearance so far
            else
                ++keys_[static_cast<size_t>(x)]; // a number twice in a row counts twice
        }
        for (std::int32_t i = 2; i <= n_; ++i) {
            const std::int32_t x = order_[static_cast<size_t>(i)];
            std::int32_t j = i - 1;
            while (j >= 1 && After(order_[static_cast<size_t>(j)], x)) {
                order_[static_cast<size_t>(j + 1)] = order_[static_cast<size_t>(j)];
                --j;
            }
            order_[static_cast<size_t>(j + 1)] = x;
        }
    }

    bool After(std::int32_t a, std::int32_t b) const {
        const std::int32_t keyA = keys_[static_cast<size_t>(a)];
        const std::int32_t keyB = keys_[static_cast<size_t>(b)];
        return keyA > keyB || (keyA == keyB && a > b);
    }

    const DrawArchive& archive_;
    RankingRule rule_;
    std::int32_t n_;
    Kind kind_;
    std::int32_t rows_ = 0;
    std::array<std::int32_t, MaxN + 1> keys_{};
    std::array<std::int32_t, MaxN + 1> order_{};
    Ranking other_;
};

} // namespace

SizeOrder OrderSizes(const SizeEfficiencies& efficiencies, std::int32_t n) {
    SizeOrder order;
    order.Count = n;
    for (std::int32_t size = 1; size <= n; ++size)
        order.Pairs[static_cast<size_t>(size)] = {efficiencies[static_cast<size_t>(size)], size};
    StableInsertionSort(order.Pairs.data(), n,
                        [](const SizeResult& pair) { return pair.Efficiency; });
    return order;
}

SizeResult BestSize(const SizeEfficiencies& efficiencies, std::int32_t n) {
    SizeResult best{efficiencies[1], 1};
    for (std::int32_t size = 2; size <= n; ++size)
        if (efficiencies[static_cast<size_t>(size)] >= best.Efficiency)
            best = {efficiencies[static_cast<size_t>(size)], size};
    return best;
}

ReplayTable::ReplayTable(const DrawArchive& archive, RankingRule rule, std::int32_t firstRow)
    : firstRow_(firstRow), lastRow_(archive.DrawCount), n_(archive.N) {
    RankingSequence ranking(archive, rule);
    for (std::int32_t row = firstRow_; row <= lastRow_; ++row) {
        ranking.AdvanceTo(row - 1);
        NumberSet drawn;
        for (std::int32_t c = 1; c <= archive.K; ++c)
            drawn.Add(archive.Rows[static_cast<size_t>(row)].Numbers[static_cast<size_t>(c)]);
        // The forecast of size M is the first M numbers of the ranking, so its hits grow by
        // one each time the ranking reaches a drawn number.
        std::int32_t hits = 0;
        auto& line = efficiencies_[static_cast<size_t>(row)];
        for (std::int32_t size = 1; size <= n_; ++size) {
            if (drawn.Contains(ranking.At(size)))
                ++hits;
            line[static_cast<size_t>(size)] = DrawEfficiency(hits, size);
        }
    }
}

void ReplayTable::SizeEfficienciesFrom(std::int32_t start, SizeEfficiencies& out) const {
    std::array<double, MaxN + 1> sums{};
    // Rows outside, sizes inside: the N sums are independent chains that the processor runs
    // side by side, while each one still adds its rows in ascending order.
    for (std::int32_t row = start; row <= lastRow_; ++row) {
        const auto& line = efficiencies_[static_cast<size_t>(row)];
        for (std::int32_t size = 1; size <= n_; ++size)
            sums[static_cast<size_t>(size)] =
                AddEfficiency(sums[static_cast<size_t>(size)], line[static_cast<size_t>(size)]);
    }
    const std::int32_t count = lastRow_ - start + 1;
    for (std::int32_t size = 1; size <= n_; ++size)
        out[static_cast<size_t>(size)] = MeanEfficiency(sums[static_cast<size_t>(size)], count);
}

} // namespace tarvelo
