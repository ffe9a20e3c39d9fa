#include "support/TestSupport.h"
#include "wheel/Records.h"
#include "wheel/Search.h"
#include "wheel/WheelReport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>

namespace tarvelo::test {
namespace {

WheelPlan Plan(std::vector<int> pool, int k, int t, int m, std::vector<int> keys = {}, int n = 0) {
    WheelRequest request;
    request.Pool = std::move(pool);
    request.Keys = std::move(keys);
    request.K = k;
    request.T = t;
    request.M = m;
    request.N = n;
    PlanOutcome outcome = PlanWheel(request);
    EXPECT_TRUE(outcome.Plan) << outcome.Error;
    return *outcome.Plan;
}

std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

// The guarantee checked the slow, obvious way: every m-subset of the wheeled numbers listed by
// recursion, each ticket intersected as a set.
bool BruteForceHolds(const std::vector<int>& wheeled, int t, int m,
                     const std::vector<std::vector<int>>& tickets) {
    std::vector<int> chosen;
    bool holds = true;
    const auto visit = [&](auto&& self, size_t from) -> void {
        if (!holds)
            return;
        if (static_cast<int>(chosen.size()) == m) {
            holds =
                std::any_of(tickets.begin(), tickets.end(), [&](const std::vector<int>& ticket) {
                    std::set<int> in(ticket.begin(), ticket.end());
                    return std::count_if(chosen.begin(), chosen.end(),
                                         [&](int n) { return in.count(n) > 0; }) >= t;
                });
            return;
        }
        for (size_t i = from; i < wheeled.size(); ++i) {
            chosen.push_back(wheeled[i]);
            self(self, i + 1);
            chosen.pop_back();
        }
    };
    visit(visit, 0);
    return holds;
}

// The Fano plane: the optimal covering of the pairs of 7 numbers by triples; every ticket is
// needed.
const std::vector<std::vector<int>> Fano = {{1, 2, 3}, {1, 4, 5}, {1, 6, 7}, {2, 4, 6},
                                            {2, 5, 7}, {3, 4, 7}, {3, 5, 6}};

TEST(WheelProofTest, AgreesWithBruteForceOnRandomSmallWheels) {
    std::mt19937 random(20261216);
    int holding = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const int v = 6 + static_cast<int>(random() % 4);
        const int k = 3 + static_cast<int>(random() % 2);
        const int m = 1 + static_cast<int>(random() % k);
        const int t = 1 + static_cast<int>(random() % m);
        const WheelPlan plan = Plan(Range(1, v), k, t, m);
        std::vector<std::vector<int>> tickets(1 + random() % 8);
        for (auto& ticket : tickets) {
            std::vector<int> pool = Range(1, v);
            std::shuffle(pool.begin(), pool.end(), random);
            ticket.assign(pool.begin(), pool.begin() + k);
        }
        const WheelProof proof = ProveWheel(plan, tickets);
        ASSERT_EQ(proof.Holds, BruteForceHolds(plan.Wheeled, t, m, tickets))
            << "v " << v << " k " << k << " t " << t << " m " << m;
        if (proof.Holds) {
            ++holding;
        } else {
            // The set it names is one no ticket meets in t numbers.
            ASSERT_EQ(static_cast<int>(proof.Uncovered.size()), m);
            EXPECT_FALSE(BruteForceHolds(proof.Uncovered, t, m, tickets));
        }
    }
    // Both outcomes were exercised.
    EXPECT_GT(holding, 20);
    EXPECT_LT(holding, 280);
}

TEST(WheelProofTest, EveryTicketOfAnOptimalWheelIsNeeded) {
    const WheelPlan plan = Plan(Range(1, 7), 3, 2, 2);
    EXPECT_TRUE(ProveWheel(plan, Fano).Holds);
    for (size_t removed = 0; removed < Fano.size(); ++removed) {
        std::vector<std::vector<int>> planted = Fano;
        planted.erase(planted.begin() + static_cast<std::ptrdiff_t>(removed));
        const WheelProof proof = ProveWheel(plan, planted);
        EXPECT_FALSE(proof.Holds) << "without ticket " << removed + 1;
        // The pair left uncovered is the one the removed ticket alone held.
        ASSERT_EQ(proof.Uncovered.size(), 2u);
        EXPECT_TRUE(std::includes(Fano[removed].begin(), Fano[removed].end(),
                                  proof.Uncovered.begin(), proof.Uncovered.end()));
    }
}

TEST(WheelProofTest, RefusesMalformedTickets) {
    const WheelPlan plan = Plan(Range(1, 8), 3, 2, 2, {8}, 10);
    struct Case {
        std::vector<std::vector<int>> tickets;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{}, "В колесе нет ни одного билета."},
        {{{1, 2, 8}, {1, 8}}, "Билет 2: номеров 2, а должно быть 3."},
        {{{1, 2, 11}}, "Номер 11 вне поля 1..10."},
        {{{1, 1, 8}}, "Номер 1 указан дважды."},
        {{{1, 2, 3}}, "Билет 1 не содержит ключевой номер 8."},
    };
    for (const Case& c : cases) {
        const WheelProof proof = ProveWheel(plan, c.tickets);
        EXPECT_FALSE(proof.Holds);
        EXPECT_EQ(proof.Error, c.error);
    }
}

TEST(WheelBoundTest, HandWorkedValues) {
    struct Case {
        CoverProblem p;
        std::uint64_t bound;
        bool schonheim;
    };
    const std::vector<Case> cases = {
        // ceil(7/3 ceil(6/2)) = 7, the Fano plane's size.
        {{7, 3, 2, 2}, 7, true},
        // ceil(10/5 ceil(9/4 ceil(8/3))) = ceil(2 ceil(6.75)) = 14.
        {{10, 5, 3, 3}, 14, true},
        // ceil(15/6 ceil(14/5 ceil(13/4 ceil(12/3)))) = ceil(2.5 ceil(2.8 * 13)) = 93.
        {{15, 6, 4, 4}, 93, true},
        // A Steiner system S(3,5,17) meets it: 680 triples, 10 in each ticket.
        {{17, 5, 3, 3}, 68, true},
        // "3 if 4" on 12: C(12,4) = 495 sets, a ticket meets C(6,3) C(6,1) + C(6,4) = 135.
        {{12, 6, 3, 4}, 4, false},
        // "2 if 3" on 12: 220 sets; a ticket meets 15 * 6 + 20 = 110 of them.
        {{12, 6, 2, 3}, 2, false},
    };
    for (const Case& c : cases) {
        const LowerBound bound = WheelLowerBound(c.p);
        EXPECT_EQ(bound.Value, c.bound) << c.p.V << " " << c.p.K << " " << c.p.T << " " << c.p.M;
        EXPECT_EQ(bound.Schonheim, c.schonheim);
    }
}

TEST(WheelBoundTest, NeverAboveTheBestKnownSizes) {
    // The record table's sizes are wheels that exist; a valid bound stays at or below them, and
    // for coverings the table's own Schönheim column agrees.
    std::ifstream table(std::string(TARVELO_SOURCE_DIR) + "/data/wheel/covering-records.tsv");
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#' || line[0] == 'v')
            continue;
        std::istringstream fields(line);
        int v = 0, k = 0, t = 0, m = 0, best = 0;
        fields >> v >> k >> t >> m >> best;
        const CoverProblem p{v, k, t, m};
        EXPECT_LE(WheelLowerBound(p).Value, static_cast<std::uint64_t>(best)) << line;
        std::uint64_t listed = 0;
        if (t == m && fields >> listed) {
            EXPECT_EQ(SchonheimBound(v, k, t), listed) << line;
        }
        // The compiled-in table is the shipped file.
        EXPECT_EQ(BestKnownSize(v, k, t, m), best) << line;
        ++rows;
    }
    EXPECT_EQ(static_cast<size_t>(rows), CoverRecords().size());
}

TEST(WheelChanceTest, ExactAgainstCountingEveryDraw) {
    // 6 of 45, 12 numbers in the pool, at least 4 drawn among them:
    // (C(12,4) C(33,2) + C(12,5) C(33,1) + C(12,6)) / C(45,6) = 288420 / 8145060 = 437 / 12341.
    const ExactChance lotto = AtLeastInPool(45, 6, 12, 4);
    EXPECT_EQ(lotto.Numerator, "437");
    EXPECT_EQ(lotto.Denominator, "12341");
    // A small game counted draw by draw: 4 of 11, pool {1..5}, at least 2 of them.
    int favourable = 0, all = 0;
    for (int mask = 0; mask < (1 << 11); ++mask) {
        if (__builtin_popcount(static_cast<unsigned>(mask)) != 4)
            continue;
        ++all;
        favourable += __builtin_popcount(static_cast<unsigned>(mask) & 0x1F) >= 2 ? 1 : 0;
    }
    const ExactChance small = AtLeastInPool(11, 4, 5, 2);
    EXPECT_DOUBLE_EQ(small.Value, static_cast<double>(favourable) / all);
    // Keno's 20 of 80 needs more than 64 bits in the sums and stays exact.
    const ExactChance keno = AtLeastInPool(80, 20, 40, 20);
    EXPECT_GT(keno.Value, 0);
    EXPECT_LT(keno.Value, 1e-5);
}

TEST(WheelPlanTest, RefusesWhatCannotBeMet) {
    struct Case {
        std::vector<int> pool;
        std::vector<int> keys;
        int k, t, m, n;
        std::string error;
    };
    const std::vector<Case> cases = {
        {Range(1, 12),
         {},
         6,
         5,
         4,
         45,
         "Гарантия не может быть больше условия: задано «5 при 4», нужно t не больше m."},
        {Range(1, 12),
         {},
         6,
         3,
         7,
         45,
         "Условие не может быть больше билета: m = 7, а в билете разыгрывается номеров: 6."},
        {Range(1, 12),
         {1, 2},
         6,
         3,
         5,
         45,
         "Условие не может быть больше билета: m = 5, а в билете разыгрывается номеров: 4."},
        {Range(1, 5),
         {},
         6,
         3,
         4,
         45,
         "В пуле номеров меньше, чем в билете: в пуле 5, в билете 6."},
        {Range(40, 46), {}, 6, 3, 4, 45, "Номер 46 вне поля 1..45."},
        {{1, 2, 3, 4, 5, 6, 0}, {}, 6, 3, 4, 0, "Номер 0 вне поля 1..80."},
        {Range(1, 12),
         {1, 2, 3, 4, 5, 6, 7},
         6,
         3,
         4,
         45,
         "Ключевых номеров больше, чем номеров в билете: ключевых 7, в билете 6."},
        {{1, 2, 3, 4, 5, 6, 3}, {}, 6, 3, 4, 45, "Номер 3 указан дважды."},
        {Range(1, 12), {}, 6, 0, 4, 45, "Гарантия должна быть не меньше одного совпадения."},
    };
    for (const Case& c : cases) {
        WheelRequest request;
        request.Pool = c.pool;
        request.Keys = c.keys;
        request.K = c.k;
        request.T = c.t;
        request.M = c.m;
        request.N = c.n;
        const PlanOutcome outcome = PlanWheel(request);
        EXPECT_FALSE(outcome.Plan);
        EXPECT_EQ(outcome.Error, c.error);
    }
}

SearchSettings Quick(std::uint64_t target, int threads = 1, std::uint64_t seed = 1) {
    SearchSettings settings;
    settings.Seconds = 20; // a ceiling only: each case stops at its target in well under a second
    settings.Target = target;
    settings.Threads = threads;
    settings.Seed = seed;
    return settings;
}

TEST(WheelSearchTest, ReachesKnownOptimaOnSmallCases) {
    struct Case {
        CoverProblem p;
        std::uint64_t optimum;
    };
    const std::vector<Case> cases = {
        {{7, 3, 2, 2}, 7},   // the Fano plane
        {{9, 3, 2, 2}, 12},  // the affine plane of order 3
        {{8, 4, 3, 3}, 14},  // the Steiner system S(3,4,8)
        {{10, 5, 3, 3}, 17}, // the record table's size
        {{12, 6, 3, 4}, 6},  // "3 if 4" on 12
    };
    for (const Case& c : cases) {
        const SearchResult result = SearchCover(c.p, Quick(c.optimum));
        EXPECT_EQ(result.Tickets.size(), c.optimum) << c.p.V << " " << c.p.K << " " << c.p.T;
        EXPECT_TRUE(ProveCover(c.p, result.Tickets));
    }
}

TEST(WheelSearchTest, SameSeedAndThreadsGiveTheSameWheel) {
    struct Case {
        CoverProblem p;
        std::uint64_t target;
    };
    // The second gets below its greedy wheel only through random restarts, whose draws must come
    // from the walker's own generator.
    const std::vector<Case> cases = {{{12, 6, 3, 3}, 15}, {{13, 6, 4, 4}, 70}};
    for (const Case& c : cases)
        for (int threads : {1, 2}) {
            const SearchResult first = SearchCover(c.p, Quick(c.target, threads, 7));
            const SearchResult second = SearchCover(c.p, Quick(c.target, threads, 7));
            EXPECT_LE(first.Tickets.size(), c.target);
            EXPECT_TRUE(ProveCover(c.p, first.Tickets));
            EXPECT_EQ(first.Tickets, second.Tickets) << c.p.V << " " << threads << " threads";
            EXPECT_EQ(first.Rounds, second.Rounds);
        }
}

TEST(WheelSearchTest, CancelledSearchGivesNothing) {
    SearchControl control;
    control.Cancel = true;
    const WheelPlan plan = Plan(Range(1, 15), 6, 4, 4);
    SearchSettings settings = Quick(0);
    const WheelBuild build = BuildWheel(plan, settings, &control);
    EXPECT_TRUE(build.Cancelled);
    EXPECT_FALSE(build.Found());
}

TEST(WheelBuildTest, GroupsFullWheelsAndKeys) {
    // "2 if 3" on 12 with 6 a ticket: two groups of 6, three drawn numbers put two in one.
    const WheelBuild grouped = BuildWheel(Plan(Range(1, 12), 6, 2, 3), Quick(0));
    EXPECT_EQ(grouped.Method, WheelMethod::Grouped);
    EXPECT_EQ(grouped.Tickets, (std::vector<std::vector<int>>{Range(1, 6), Range(7, 12)}));

    WheelRequest request;
    request.Pool = Range(1, 8);
    request.Keys = {8};
    request.K = 6;
    request.Kind = WheelKind::Full;
    const WheelBuild full = BuildWheel(*PlanWheel(request).Plan, Quick(0));
    EXPECT_EQ(full.Tickets.size(), 21u); // C(7, 5)
    EXPECT_TRUE(BruteForceHolds(full.Plan.Wheeled, 5, 5, full.Tickets));

    const WheelBuild keyed = BuildWheel(Plan(Range(1, 12), 6, 3, 3, {1, 2}), Quick(0));
    ASSERT_TRUE(keyed.Found());
    for (const std::vector<int>& ticket : keyed.Tickets) {
        EXPECT_EQ(ticket.size(), 6u);
        EXPECT_TRUE(std::binary_search(ticket.begin(), ticket.end(), 1));
        EXPECT_TRUE(std::binary_search(ticket.begin(), ticket.end(), 2));
    }
    EXPECT_TRUE(BruteForceHolds(keyed.Plan.Wheeled, 3, 3, keyed.Tickets));
}

class WheelCliTest : public InTempDir {
  protected:
    CliResult Run(const std::string& arguments) { return RunCli(arguments, dir / "stderr"); }
};

TEST_F(WheelCliTest, WritesTheProvenWheelAndItsReport) {
    const CliResult result =
        Run("wheel --pool '1-6, 7 8-12' --numbers 6 --guarantee 3 --if 3 --n 45 --seed 3 "
            "--seconds 20 tickets.txt");
    ASSERT_EQ(result.status, 0) << result.err;
    // The best known size is its target.
    EXPECT_NE(result.out.find("Билетов: 15."), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Лучший известный размер: 15"), std::string::npos);
    EXPECT_NE(result.out.find("Нижняя граница: 14 (граница Шёнхейма"), std::string::npos);
    EXPECT_NE(result.out.find("не повышает ожидаемый выигрыш"), std::string::npos);
    // The tickets file holds a wheel that an independent check accepts.
    std::vector<std::vector<int>> tickets;
    std::istringstream lines(ReadBytes("tickets.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        std::istringstream numbers(line);
        tickets.emplace_back(std::istream_iterator<int>(numbers), std::istream_iterator<int>());
    }
    EXPECT_EQ(tickets.size(), 15u);
    EXPECT_TRUE(BruteForceHolds(Range(1, 12), 3, 3, tickets));
    // The report is the text printed, in Windows-1251 with CR LF.
    std::string expected;
    std::istringstream printed(result.out);
    while (std::getline(printed, line))
        expected += Cp1251(line) + "\r\n";
    EXPECT_EQ(ReadBytes("kolesa.txt"), expected);
}

TEST_F(WheelCliTest, UsageErrorsAndRefusalsExit64WritingNothing) {
    struct Case {
        std::string arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"--pool 1-12 --numbers 6 --guarantee 5 --if 4 t.txt",
         "Гарантия не может быть больше условия: задано «5 при 4», нужно t не больше m.\n"},
        {"--pool 1-12 --numbers 6 --guarantee 3 --if 4 --keys '1 2 3 4 5 6 7' t.txt",
         "Ключевых номеров больше, чем номеров в билете: ключевых 7, в билете 6.\n"},
        {"--pool 40-50 --numbers 6 --guarantee 3 --if 4 --n 45 t.txt",
         "Номер 46 вне поля 1..45.\n"},
        {"--pool 1-x --numbers 6 --guarantee 3 --if 4 t.txt",
         "Не удаётся прочитать пул: ожидаются номера и диапазоны, например «1-12» или «3, 8, "
         "15-20».\n"},
        {"--pool 1-12 --numbers 6 t.txt", "Укажите гарантию: --guarantee T --if M (или --full).\n"},
        {"--pool 1-12 --numbers 6 --guarantee 3 --if 4", "Не указан обязательный параметр: "
                                                         "TICKETS_FILE.\n"},
    };
    for (const Case& c : cases) {
        const CliResult result = Run("wheel " + c.arguments);
        EXPECT_EQ(result.status, 64) << c.arguments;
        EXPECT_EQ(result.err, c.error) << c.arguments;
        EXPECT_FALSE(std::filesystem::exists("t.txt"));
        EXPECT_FALSE(std::filesystem::exists("kolesa.txt"));
    }
    EXPECT_EQ(Run("wheel --help").status, 0);
}

} // namespace
} // namespace tarvelo::test
