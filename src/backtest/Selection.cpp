#include "backtest/Selection.h"

#include "backtest/Replay.h"

#include <memory>

namespace tarvelo {

SearchChoice ChooseFromStart(const DrawArchive& archive, RankingRule rule, std::int32_t startRow) {
    if (startRow < 2 || startRow > archive.DrawCount)
        return {};
    SizeEfficiencies efficiencies{};
    const auto replay = std::make_unique<ReplayTable>(archive, rule, startRow);
    replay->SizeEfficienciesFrom(startRow, efficiencies);
    const SizeResult best = BestSize(efficiencies, archive.N);
    return {best.Efficiency, startRow, best.Size, replay->HitsFrom(startRow, best.Size),
            archive.DrawCount - startRow + 1};
}

SearchChoice ChooseGlobal(const DrawArchive& archive, RankingRule rule) {
    SearchChoice choice;
    const std::int32_t lastStart = archive.DrawCount - 1;
    if (lastStart < 2)
        return choice;
    const auto replay = std::make_unique<ReplayTable>(archive, rule, 2);
    SizeEfficiencies efficiencies{};
    for (std::int32_t start = 2; start <= lastStart; ++start) {
        replay->SizeEfficienciesFrom(start, efficiencies);
        const SizeResult best = BestSize(efficiencies, archive.N);
        // The stable ascending order keeps equal efficiencies in start order, so its last
        // entry is the latest start among those sharing the highest efficiency.
        if (choice.StartRow == 0 || best.Efficiency >= choice.Efficiency)
            choice = {best.Efficiency, start, best.Size};
    }
    choice.Hits = replay->HitsFrom(choice.StartRow, choice.Size);
    choice.Draws = archive.DrawCount - choice.StartRow + 1;
    return choice;
}

} // namespace tarvelo
