// «Комбинация» done the literal way, as a whole process: loads the draws file, runs the literal
// replay of the three global back-tests, merges their forecasts with the last draw and prints
// the header and list that comb.txt holds.
#include "BenchSupport.h"
#include "ReferenceReplay.h"

#include "base/Integer.h"
#include "forecast/Combination.h"
#include "stats/Report.h"

#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    using namespace tarvelo;
    if (argc != 2) {
        std::cerr << "usage: tarvelo_literal_combination DRAWS_FILE\n";
        return 64;
    }
    auto state = std::make_unique<AppState>();
    RecordingWindow window;
    bench::LoadCopy(argv[1], *state, window);
    const DrawArchive& archive = state->Archive;
    std::vector<std::int32_t> list;
    for (const RankingRule rule : {RankByMinimum, RankByMaximum, RankByStaleness}) {
        const test::LiteralGlobal global = test::LiteralGlobalBacktest(archive, rule);
        list.insert(list.end(), global.Forecast.begin() + 1,
                    global.Forecast.begin() + 1 + global.Count);
    }
    const tyr& last = archive.Rows[static_cast<size_t>(archive.DrawCount)];
    list.insert(list.end(), last.Numbers.begin() + 1, last.Numbers.begin() + 1 + archive.K);
    const std::vector<std::int32_t> combination = WithoutRepeats(list);
    std::cout << "Кобинационный прогноз на " << Dec(last.DrawNo + 1)
              << " тираж по трем параметрам с использованием предыдущего тиража. Всего чисел - "
              << combination.size() << ".\n"
              << NumberList(combination) << '\n';
    return 0;
}
