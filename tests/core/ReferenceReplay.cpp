#include "ReferenceReplay.h"

#include <algorithm>

namespace tarvelo::test {

namespace {

void Move(std::vector<RecordingWindow::GaugeMove>& moves, int gauges[2], Gauge gauge, bool added,
          int amount) {
    int& value = gauges[gauge == Gauge::Gauge1 ? 0 : 1];
    value = std::clamp(added ? value + amount : amount, 0, 100);
    moves.push_back({gauge, added, amount, value});
}

} // namespace

LiteralReplay LiteralReplayFrom(const DrawArchive& archive, RankingRule rule, std::int32_t r0) {
    LiteralReplay replay;
    const std::int32_t n = archive.DrawCount - r0 + 1;
    for (std::int32_t M = 1; M <= archive.N; ++M) {
        double sum = 0;
        for (std::int32_t j = 1; j <= n; ++j) {
            const std::int32_t w = r0 + j - 1;
            const Ranking ranking = rule(archive, w - 1);
            NumberSet drawn;
            for (std::int32_t c = 1; c <= archive.K; ++c)
                drawn.Add(archive.Rows[w].Numbers[c]);
            std::int32_t hits = 0;
            for (std::int32_t i = 1; i <= M; ++i)
                if (drawn.Contains(ranking.Numbers[i]))
                    ++hits;
            const double e = static_cast<double>(static_cast<long double>(hits) / M * 100);
            sum = static_cast<double>(static_cast<long double>(sum) + e);
        }
        replay.E[M] = static_cast<double>(static_cast<long double>(sum) / n);
    }
    for (std::int32_t M = 1; M <= archive.N; ++M) {
        const LiteralSize pair{replay.E[M], M};
        auto at = replay.Order.end();
        while (at != replay.Order.begin() && (at - 1)->Efficiency > pair.Efficiency)
            --at;
        replay.Order.insert(at, pair);
    }
    replay.Best = replay.Order.back().Efficiency;
    replay.BestSize = replay.Order.back().Size;
    return replay;
}

LiteralGlobal LiteralGlobalBacktest(const DrawArchive& archive, RankingRule rule) {
    LiteralGlobal global;
    int gauges[2] = {0, 0};
    Move(global.Gauges, gauges, Gauge::Gauge1, false, 0);
    Move(global.Gauges, gauges, Gauge::Gauge2, false, 0);
    for (std::int32_t s = 2; s <= archive.DrawCount - 1; ++s) {
        Move(global.Gauges, gauges, Gauge::Gauge1, true, 1);
        global.Replays.push_back(LiteralReplayFrom(archive, rule, s));
        global.ByStart.push_back({archive.Rows[1].DrawNo + s - 1, global.Replays.back().Best,
                                  global.Replays.back().BestSize});
    }
    Move(global.Gauges, gauges, Gauge::Gauge1, false, 100);
    for (const LiteralStart& row : global.ByStart) {
        Move(global.Gauges, gauges, Gauge::Gauge2, true, 5);
        auto at = global.ByEfficiency.end();
        while (at != global.ByEfficiency.begin() && (at - 1)->Efficiency > row.Efficiency)
            --at;
        global.ByEfficiency.insert(at, row);
    }
    const Ranking next = rule(archive, archive.DrawCount);
    for (std::int32_t i = 1; i <= archive.N; ++i)
        global.Forecast[i] = next.Numbers[i];
    global.Count = global.ByEfficiency.empty() ? 0 : global.ByEfficiency.back().ForecastSize;
    return global;
}

std::int64_t LiteralGlobalWork(std::int32_t drawCount, std::int32_t k, std::int32_t n) {
    std::int64_t work = 0;
    for (std::int64_t s = 2; s <= drawCount - 1; ++s)
        for (std::int64_t w = s; w <= drawCount; ++w)
            work += n * ((w - 1) * k + n);
    return work;
}

} // namespace tarvelo::test
