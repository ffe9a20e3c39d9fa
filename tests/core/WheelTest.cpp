#include "base/Combinatorics.h"
#include "base/CommandError.h"
#include "support/TestSupport.h"
#include "tickets/Game.h"
#include "tickets/Tickets.h"
#include "wheel/Messages.h"
#include "wheel/OrbitCover.h"
#include "wheel/Records.h"
#include "wheel/Search.h"
#include "wheel/WheelCommands.h"
#include "wheel/WheelReport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace tarvelo::test {
namespace {

// Every binomial of the program against Pascal's triangle, added up in 128 bits, for every n up
// to 127 (C(127, 63) still fits), and held at UINT64_MAX beyond 64 bits.
TEST(CombinatoricsTest, BinomialsAreExactUpTo127AndHeldBeyond64Bits) {
    std::vector<std::vector<UInt128>> pascal(128);
    for (int n = 0; n < 128; ++n) {
        pascal[static_cast<size_t>(n)].assign(static_cast<size_t>(n) + 1, 1);
        for (int r = 1; r < n; ++r)
            pascal[static_cast<size_t>(n)][static_cast<size_t>(r)] =
                pascal[static_cast<size_t>(n) - 1][static_cast<size_t>(r) - 1] +
                pascal[static_cast<size_t>(n) - 1][static_cast<size_t>(r)];
    }
    for (int n = 0; n < 128; ++n) {
        EXPECT_EQ(WideBinomial(n, -1), 0u);
        EXPECT_EQ(WideBinomial(n, n + 1), 0u);
        for (int r = 0; r <= n; ++r) {
            const UInt128 exact = pascal[static_cast<size_t>(n)][static_cast<size_t>(r)];
            ASSERT_TRUE(WideBinomial(n, r) == exact) << n << " " << r;
            const std::uint64_t held =
                exact > UInt128{UINT64_MAX} ? UINT64_MAX : static_cast<std::uint64_t>(exact);
            ASSERT_EQ(Binomial(n, r), held) << n << " " << r;
        }
    }
    static_assert(Binomial(80, 20) == 3535316142212174320ULL);
}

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

// A wheel where every set is met by one ticket only: each of the 495 tickets of 4 of 12 numbers
// is needed, and a missing one is named.
TEST(WheelProofTest, EveryTicketOfALargeExactWheelIsNeeded) {
    const WheelPlan plan = Plan(Range(1, 12), 4, 4, 4);
    std::vector<std::vector<int>> all;
    for (int a = 1; a <= 12; ++a)
        for (int b = a + 1; b <= 12; ++b)
            for (int c = b + 1; c <= 12; ++c)
                for (int d = c + 1; d <= 12; ++d)
                    all.push_back({a, b, c, d});
    ASSERT_EQ(all.size(), 495u);
    EXPECT_TRUE(ProveWheel(plan, all).Holds);
    for (size_t removed : {size_t{0}, size_t{200}, size_t{494}}) {
        std::vector<std::vector<int>> planted = all;
        planted.erase(planted.begin() + static_cast<std::ptrdiff_t>(removed));
        const WheelProof proof = ProveWheel(plan, planted);
        EXPECT_FALSE(proof.Holds);
        EXPECT_EQ(proof.Uncovered, all[removed]) << "without ticket " << removed + 1;
    }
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

// Before a wheel is built: a full wheel's count, else what the bound and the record table tell,
// with the price of the tickets when a game is known (two bets a ticket of 6 in a game of 5).
TEST(WheelSizeTest, SaysHowManyTicketsAndWhatTheyCostBeforeTheSearch) {
    const GameProfile game = ParseGameProfile(
        "price = 100\nmain = [5, 36]\n[[tier]]\nmain = 5\nprize = 1000\n", "игра.toml");
    WheelPlan full = Plan(Range(1, 9), 6, 3, 3);
    full.Request.Kind = WheelKind::Full;
    EXPECT_EQ(WheelSizeLine(full, std::nullopt), "Полное колесо: 84 билета.");
    // C(9, 6) = 84 tickets of C(6, 5) = 6 bets at 100.
    EXPECT_EQ(WheelSizeLine(full, game), "Полное колесо: 84 билета — 50 400,00 руб. за тираж.");
    // S(3,5,17): the record is the bound.
    EXPECT_EQ(WheelSizeLine(Plan(Range(1, 17), 5, 3, 3), std::nullopt),
              "Колесо: 68 билетов, меньше не бывает.");
    EXPECT_EQ(WheelSizeLine(Plan(Range(1, 10), 5, 3, 3), std::nullopt),
              "Колесо: от 14 до 17 билетов (меньше 14 не бывает, известно колесо из 17).");
    // Beyond the table, the Fano plane is built: the bound is met.
    EXPECT_EQ(WheelSizeLine(Plan(Range(1, 7), 3, 2, 2), std::nullopt),
              "Колесо: 7 билетов, меньше не бывает.");
    // Beyond what is built at a keystroke: the bound alone.
    const std::string wide = WheelSizeLine(Plan(Range(1, 45), 6, 3, 3), std::nullopt);
    EXPECT_EQ(wide.rfind("Колесо: не меньше ", 0), 0u) << wide;
    EXPECT_TRUE(wide.ends_with("; сколько точно, покажет поиск.")) << wide;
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
        // A game of 45 without its draw size draws as many as a ticket holds.
        {Range(1, 12),
         {},
         6,
         3,
         7,
         45,
         "Условие никогда не выполнится: m = 7, а в тираже номеров: 6."},
        // Without a game the draw is at most the pool.
        {Range(1, 12),
         {},
         6,
         3,
         13,
         0,
         "Условие никогда не выполнится: m = 13, а в тираже номеров: 12."},
        {Range(1, 12),
         {1, 2},
         6,
         5,
         5,
         45,
         "Гарантия не может быть больше билета: t = 5, а в билете разыгрывается номеров: 4."},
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
    // By set covers over orbits, and by the walkers that swap numbers, which search where no
    // cover fits in memory.
    for (const std::uint64_t coverEntries : {SearchSettings().CoverEntries, std::uint64_t{0}})
        for (const Case& c : cases) {
            SearchSettings settings = Quick(c.optimum);
            settings.CoverEntries = coverEntries;
            const SearchResult result = SearchCover(c.p, settings);
            EXPECT_EQ(result.Tickets.size(), c.optimum)
                << c.p.V << " " << c.p.K << " " << c.p.T << ", covers of " << coverEntries;
            EXPECT_TRUE(ProveCover(c.p, result.Tickets));
        }
}

// Two walkers reach best known wheels through set covers over orbits of a symmetry, where
// one-number swaps stayed far above: 231 tickets in a minute on 4-sets of 17 numbers, 45 in 10 s
// on "4 if 5" on 15 numbers. The first needs the covers ranked by the M-sets they leave
// uncovered, the next two symmetries of cycles of mixed lengths (4 + 4 + 2, 6 + 6 + 3). The
// ceiling on time only ends a failing run.
TEST(WheelSearchTest, OrbitsReachTheBestKnownWheels) {
    struct Case {
        CoverProblem p;
        std::uint64_t best;
    };
    const std::vector<Case> cases = {
        {{17, 6, 4, 4}, 188}, {{15, 5, 3, 3}, 55}, {{15, 6, 4, 4}, 117}, {{15, 6, 4, 5}, 40}};
    for (const Case& c : cases) {
        SearchSettings settings = Quick(c.best, 2);
        settings.Seconds = 600;
        const SearchResult result = SearchCover(c.p, settings);
        EXPECT_EQ(result.Tickets.size(), c.best) << c.p.V << " " << c.p.K << " " << c.p.T;
        EXPECT_TRUE(ProveCover(c.p, result.Tickets));
    }
}

// A wheel of whole orbits: every image of each ticket is in it once, orbits shorter than the
// symmetry's order (a ticket of two whole cycles is its own image; with cycles of 4 and 2, a
// ticket within the cycles of 2 has 2 images) counted at their real size.
TEST(OrbitCoverTest, WheelIsAUnionOfOrbitsAndMeetsTheGuarantee) {
    const CoverProblem p{9, 6, 3, 4};
    for (const std::vector<int>& cycles : {std::vector<int>{3, 3, 3}, std::vector<int>{4, 2, 2}}) {
        const Symmetry symmetry(cycles);
        OrbitCover cover(p, symmetry, 5, 1'000'000);
        ASSERT_TRUE(cover.Built());
        cover.Run(2'000'000, SIZE_MAX);
        const std::vector<NumberMask> wheel = cover.BestWheel();
        EXPECT_EQ(wheel.size(), cover.BestSize()) << cycles.size() << " cycles";
        EXPECT_EQ(std::set<NumberMask>(wheel.begin(), wheel.end()).size(), wheel.size());
        for (NumberMask ticket : wheel)
            EXPECT_NE(std::find(wheel.begin(), wheel.end(), symmetry.Map(ticket, 1)), wheel.end());
        EXPECT_TRUE(ProveCover(p, wheel));
        // Too large for the allowance: nothing is built.
        EXPECT_FALSE(OrbitCover(p, symmetry, 5, 10).Built());
    }
}

TEST(WheelSearchTest, SameSeedAndThreadsGiveTheSameWheel) {
    struct Case {
        CoverProblem p;
        std::uint64_t target;
        std::uint64_t coverEntries;
    };
    // The first two are searched by the walkers that swap numbers: the second gets below its
    // greedy wheel only through random restarts, whose draws must come from the walker's own
    // generator. The last two by races of set covers over orbits.
    const std::vector<Case> cases = {{{12, 6, 3, 3}, 15, 0},
                                     {{13, 6, 4, 4}, 70, 0},
                                     {{13, 6, 4, 4}, 66, SearchSettings().CoverEntries},
                                     {{13, 5, 4, 5}, 50, SearchSettings().CoverEntries}};
    for (const Case& c : cases)
        for (int threads : {1, 2}) {
            SearchSettings settings = Quick(c.target, threads, 7);
            settings.CoverEntries = c.coverEntries;
            const SearchResult first = SearchCover(c.p, settings);
            const SearchResult second = SearchCover(c.p, settings);
            EXPECT_LE(first.Tickets.size(), c.target);
            EXPECT_TRUE(ProveCover(c.p, first.Tickets));
            EXPECT_EQ(first.Tickets, second.Tickets) << c.p.V << " " << threads << " threads";
            EXPECT_EQ(first.Rounds, second.Rounds);
        }
}

// A bound on rounds ends a search that its time would not: the wheel then depends on the seed
// and the thread count alone, the threads being fed the same rounds however many they are.
TEST(WheelSearchTest, ABoundOnRoundsEndsTheSearchAtOneWheelForASeed) {
    for (const std::uint64_t coverEntries : {SearchSettings().CoverEntries, std::uint64_t{0}})
        for (int threads : {1, 3}) {
            SearchSettings settings = Quick(0, threads, 3);
            settings.CoverEntries = coverEntries;
            settings.MaxRounds = 4;
            settings.WorkPerRound = 200'000;
            const CoverProblem p{14, 6, 4, 5};
            const SearchResult first = SearchCover(p, settings);
            const SearchResult second = SearchCover(p, settings);
            EXPECT_EQ(first.Rounds, 4u);
            EXPECT_EQ(first.Threads, threads);
            ASSERT_FALSE(first.Tickets.empty());
            EXPECT_TRUE(ProveCover(p, first.Tickets));
            EXPECT_EQ(first.Tickets, second.Tickets) << threads << " threads";
            EXPECT_EQ(first.Steps, second.Steps);
        }
}

TEST(WheelSearchTest, CancelledSearchKeepsTheProvenWheelItHeld) {
    TaskControl control;
    control.Cancel = true;
    const WheelPlan plan = Plan(Range(1, 15), 6, 4, 4);
    SearchSettings settings = Quick(0);
    const WheelBuild build = BuildWheel(plan, settings, &control);
    EXPECT_TRUE(build.Cancelled);
    // The greedy start is whole before the first look at the flag.
    ASSERT_TRUE(build.Found());
    EXPECT_TRUE(build.Proof.Holds);
    EXPECT_EQ(build.Method, WheelMethod::Search);
    const std::vector<std::string> report = WheelReportLines(build);
    EXPECT_NE(std::find(report.begin(), report.end(),
                        "Поиск прерван: это наименьшее колесо, найденное до остановки."),
              report.end());
}

// A build cancelled once the grouping has given a wheel keeps the smallest proven wheel it held:
// the grouping's, or the search's when that was smaller already.
TEST(WheelSearchTest, CancelledBuildKeepsTheGroupedWheelOrASmallerOne) {
    std::optional<WheelPlan> chosen;
    for (int v = 8; v <= 16 && !chosen; ++v)
        for (int k = 3; k <= 6 && !chosen; ++k)
            for (int m = 3; m <= 6 && !chosen; ++m) {
                WheelRequest request;
                request.Pool = Range(1, v);
                request.K = k;
                request.T = 2;
                request.M = m;
                const PlanOutcome outcome = PlanWheel(request);
                if (!outcome.Plan)
                    continue;
                const WheelPlan& plan = *outcome.Plan;
                const std::vector<NumberMask> grouped = GroupedCover(plan.Problem);
                std::uint64_t target = WheelLowerBound(plan.Problem).Value;
                if (const auto known = BestKnownSize(v, k, 2, m))
                    target = std::max<std::uint64_t>(target, static_cast<std::uint64_t>(*known));
                if (!grouped.empty() && grouped.size() > target)
                    chosen = plan;
            }
    ASSERT_TRUE(chosen);
    // Not cancelled, it searches below the grouping (to the bound, while its time lasts).
    SearchSettings brief = Quick(0);
    brief.Seconds = 0.2;
    EXPECT_GT(BuildWheel(*chosen, brief).Search.Rounds, 0u);
    TaskControl control;
    control.Cancel = true;
    const WheelBuild build = BuildWheel(*chosen, Quick(0), &control);
    EXPECT_TRUE(build.Cancelled);
    ASSERT_TRUE(build.Found());
    EXPECT_TRUE(build.Proof.Holds);
    EXPECT_TRUE(ProveCover(chosen->Problem, GroupedCover(chosen->Problem)));
    EXPECT_LE(build.Tickets.size(), GroupedCover(chosen->Problem).size());
    EXPECT_NE(build.Method, WheelMethod::None);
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

// The condition's chance in a game that draws more numbers than a ticket holds: 5 of 12 drawn,
// tickets of 3 from a pool of 7, at least 2 of the drawn among them; counted draw by draw.
TEST(WheelReportTest, ConditionsChanceUsesTheDrawnCountNotTheTicketSize) {
    WheelRequest request;
    request.Pool = Range(1, 7);
    request.K = 3;
    request.T = 2;
    request.M = 2;
    request.N = 12;
    request.Drawn = 5;
    const PlanOutcome outcome = PlanWheel(request);
    ASSERT_TRUE(outcome.Plan) << outcome.Error;
    const WheelBuild build = BuildWheel(*outcome.Plan, Quick(0));
    ASSERT_TRUE(build.Found());
    long long favourable = 0, all = 0;
    for (unsigned mask = 0; mask < (1u << 12); ++mask) {
        if (__builtin_popcount(mask) != 5)
            continue;
        ++all;
        favourable += __builtin_popcount(mask & 0x7F) >= 2 ? 1 : 0;
    }
    const long long g = std::gcd(favourable, all);
    const std::string expected =
        "в игре 5 из 12: " + std::to_string(favourable / g) + "/" + std::to_string(all / g) + " = ";
    const std::vector<std::string> lines = WheelReportLines(build);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(expected) != std::string::npos;
    })) << expected;
    // Without a game the report does not claim that spread tickets win more often: disjoint
    // ones can win less often, so it says the comparison needs the game.
    const auto says = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_FALSE(says("чаще дают хоть какой-то выигрыш"));
    EXPECT_TRUE(says("покажет только сравнение по таблице призов игры;"));
}

// Nothing unproven is ever written, and the tickets never go to the report's own file, whatever
// the path that names it.
class WheelFilesTest : public InTempDir {};

TEST_F(WheelFilesTest, RefusesAnUnprovenWheelAndTheReportsFileAsTheTickets) {
    WheelResult result;
    result.Build = BuildWheel(Plan(Range(1, 7), 3, 2, 2), Quick(0));
    ASSERT_TRUE(result.Build.Found());
    result.Report = WheelReportLines(result.Build);

    WheelResult unproven = result;
    unproven.Build.Proof.Holds = false;
    EXPECT_THROW(WriteWheelFiles(unproven, "t.txt"), CommandError);
    EXPECT_THROW(TicketsFileBytes(unproven.Build), CommandError);
    EXPECT_FALSE(std::filesystem::exists("t.txt"));
    EXPECT_FALSE(std::filesystem::exists("kolesa.txt"));

    WriteFile("kolesa.txt", "old\r\n");
    std::filesystem::create_directory("sub");
    for (const std::string& path :
         std::vector<std::string>{"kolesa.txt", "./kolesa.txt", "sub/../kolesa.txt",
                                  (std::filesystem::current_path() / "kolesa.txt").string()}) {
        try {
            WriteWheelFiles(result, path);
            ADD_FAILURE() << "accepted " << path;
        } catch (const CommandError& error) {
            EXPECT_STREQ(error.what(), WheelTicketsAreReportMessage) << path;
        }
        EXPECT_EQ(ReadBytes("kolesa.txt"), "old\r\n") << path;
    }
    WriteWheelFiles(result, "t.txt");
    EXPECT_TRUE(std::filesystem::exists("t.txt"));
    EXPECT_NE(ReadBytes("kolesa.txt"), "old\r\n");
}

// The pool a back-test leaves is its forecast, ranks 1..Count, only after a back-test of a
// loaded file.
TEST(WheelPoolTest, BacktestPoolIsTheForecastOfTheLastBacktest) {
    AppState state;
    state.FileLoaded = 1;
    state.NextDrawForecast.Numbers[1] = 7;
    state.NextDrawForecast.Numbers[2] = 3;
    state.NextDrawForecast.Numbers[3] = 9;
    state.NextDrawForecast.Count = 3;
    EXPECT_TRUE(BacktestPool(state).empty());
    state.LastBacktest.Kind = AnalysisKind::Backtest;
    EXPECT_EQ(BacktestPool(state), (std::vector<int>{7, 3, 9}));
    state.FileLoaded = 0;
    EXPECT_TRUE(BacktestPool(state).empty());
}

class WheelCliTest : public InTempDir {
  protected:
    CliResult Run(const std::string& arguments) { return RunCli(arguments, dir / "stderr"); }
};

TEST_F(WheelCliTest, WritesTheProvenWheelAndItsReport) {
    const CliResult result =
        Run("wheel --pool '1-6, 7 8-12' --numbers 6 --guarantee 3 --if 3 --n 45 --seed 3 "
            "--seconds 1 tickets.txt");
    ASSERT_EQ(result.status, 0) << result.err;
    // The best known size, which is the smallest: the search goes on below it to the bound
    // until its time ends.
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
        // A condition that no draw meets.
        {"--pool 1-12 --numbers 7 --guarantee 3 --if 6 --drawn 5 t.txt",
         "Условие никогда не выполнится: m = 6, а в тираже номеров: 5.\n"},
        {"--pool 1-12 --numbers 6 --full --guarantee 3 t.txt",
         "Полное колесо задаётся без --guarantee и --if.\n"},
        {"--pool 1-12 --numbers 6 --full --if 4 t.txt",
         "Полное колесо задаётся без --guarantee и --if.\n"},
        {"--pool 1-12 --numbers 6 --guarantee 3 --if 4 --drawn 30 --n 20 t.txt",
         "Номеров в тираже больше, чем в поле игры.\n"},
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

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

TEST(WheelOddsTest, ChancesOfTheTicketsAgainstEveryDrawAndBesideRandomBets) {
    const GameProfile game = ParseGameProfile(SmallGame, "small.toml");
    WheelRequest request;
    request.Pool = Range(1, 7);
    request.K = 0; // the game's
    request.T = 2;
    request.M = 2;
    ASSERT_EQ(FitRequestToGame(request, game), "");
    EXPECT_EQ(request.K, 3);
    const WheelResult result = ComputeWheel(*PlanWheel(request).Plan, Quick(7), game);
    ASSERT_TRUE(result.Build.Found());
    ASSERT_TRUE(result.Odds.Odds) << result.Odds.Error;
    const TicketsOdds& odds = *result.Odds.Odds;

    // Every draw of 3 from 9, each ticket's matches counted as sets.
    int best3 = 0, best2 = 0, draws = 0;
    double won = 0;
    for (int a = 1; a <= 9; ++a)
        for (int b = a + 1; b <= 9; ++b)
            for (int c = b + 1; c <= 9; ++c) {
                ++draws;
                int best = 0;
                for (const std::vector<int>& ticket : result.Build.Tickets) {
                    const std::set<int> in(ticket.begin(), ticket.end());
                    const int hits = static_cast<int>(in.count(a) + in.count(b) + in.count(c));
                    best = std::max(best, hits);
                    won += hits == 3 ? 50 : hits == 2 ? 4 : 0;
                }
                best3 += best == 3 ? 1 : 0;
                best2 += best == 2 ? 1 : 0;
            }
    ASSERT_EQ(draws, 84);
    EXPECT_NEAR(odds.Odds.Best[0], best3 / 84.0, 1e-12);
    EXPECT_NEAR(odds.Odds.Best[1], best2 / 84.0, 1e-12);
    EXPECT_NEAR(odds.Odds.Any, (best3 + best2) / 84.0, 1e-12);
    EXPECT_NEAR(odds.PerDraw, won / 84.0, 1e-12);
    // One bet wins 3 with 1/84 and 2 with 3 x 6 / 84: random bets return exactly as much.
    const double tickets = static_cast<double>(result.Build.Tickets.size());
    EXPECT_NEAR(odds.RandomPerDraw, tickets * (50 + 18 * 4) / 84.0, 1e-12);
    EXPECT_NEAR(odds.PerDraw, odds.RandomPerDraw, 1e-12);

    // The report prints those numbers, and the condition's chance as a plain decimal: at least
    // 2 of the 3 drawn among 7 of 9 numbers is (C(7,2) C(2,1) + C(7,3)) / 84 = 77/84 = 11/12.
    EXPECT_TRUE(Contains(result.Report, ": 11/12 = 0.9166666667."));
    EXPECT_TRUE(Contains(result.Report, "Любой выигрыш; " + FormatDecimal((best3 + best2) / 84.0)));
    EXPECT_TRUE(Contains(result.Report, "Колесо не повышает ожидаемый выигрыш"));
    EXPECT_TRUE(Contains(result.Report, "Столько же случайных ставок (7,"));
}

TEST(WheelOddsTest, RefusesTicketsSmallerThanTheGamesAndPlaysLargerOnesAsSystemBets) {
    const GameProfile game = ParseGameProfile(SmallGame, "small.toml");
    WheelRequest smaller;
    smaller.Pool = Range(1, 7);
    smaller.K = 2;
    EXPECT_EQ(FitRequestToGame(smaller, game),
              "В билете этой игры номеров 3, а в колесе задано 2: меньше нельзя (больше можно - "
              "это системная ставка).");

    WheelRequest larger;
    larger.Pool = Range(1, 8);
    larger.K = 4;
    larger.T = 3;
    larger.M = 3;
    ASSERT_EQ(FitRequestToGame(larger, game), "");
    const WheelResult result = ComputeWheel(*PlanWheel(larger).Plan, Quick(0), game);
    ASSERT_TRUE(result.Odds.Odds) << result.Odds.Error;
    EXPECT_EQ(result.Odds.Odds->Bets, 4 * result.Build.Tickets.size()); // C(4, 3) each
}

TEST(WheelPoolTextTest, ReadsListsAndRangesAndWritesThemBack) {
    struct Case {
        std::string typed;
        std::optional<std::vector<int>> numbers;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"1-4, 15 17", std::vector<int>{1, 2, 3, 4, 15, 17}, "1-4 15 17"},
        {"3,8\t15-17 9", std::vector<int>{3, 8, 15, 16, 17, 9}, "3 8 9 15-17"},
        {"5 4 5", std::vector<int>{5, 4, 5}, "4 5"},
        {"", std::vector<int>{}, ""},
        {"1-x", std::nullopt, ""},
        {"9-3", std::nullopt, ""},
        {"1--4", std::nullopt, ""},
        {"1-5000", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<std::vector<int>> parsed = ParseNumberList(c.typed);
        EXPECT_EQ(parsed, c.numbers) << c.typed;
        if (parsed) {
            EXPECT_EQ(NumberListText(*parsed), c.shown) << c.typed;
        }
    }
}

TEST_F(WheelCliTest, WithAGameItsTicketsAreAFileOfTheGameAndItsOddsThoseOfTheOddsCommand) {
    // Two pools: the wheel covers the main one; the second pool's numbers go round the tickets,
    // as random bets spread theirs.
    WriteFile("two.toml", "name = \"3 из 9 + 1 из 3\"\n"
                          "price = 1\n"
                          "main = [3, 9]\n"
                          "second = [1, 3]\n"
                          "[[tier]]\n"
                          "main = 3\n"
                          "second = 1\n"
                          "prize = 100\n"
                          "[[tier]]\n"
                          "main = 2\n"
                          "prize = 3\n");
    const CliResult wheel =
        Run("wheel --pool 1-7 --guarantee 2 --if 2 --game two.toml --seconds 20 t.txt");
    ASSERT_EQ(wheel.status, 0) << wheel.err;
    const GameProfile game = LoadGameProfile("two.toml");
    const TicketSet tickets = LoadTickets("t.txt", game);
    EXPECT_EQ(tickets.Bets.size(), 7u);
    for (size_t i = 0; i < tickets.Written.size(); ++i) {
        EXPECT_EQ(tickets.Written[i].Main.size(), 3u);
        EXPECT_EQ(tickets.Written[i].Second, std::vector<int>{static_cast<int>(i % 3) + 1});
    }
    EXPECT_NE(wheel.out.find("Во втором поле номера 1 2 3 идут по билетам по кругу, по 1 в "
                             "билете"),
              std::string::npos);
    // The player's own second pool: one number, on every ticket.
    const CliResult own = Run("wheel --pool 1-7 --guarantee 2 --if 2 --game two.toml "
                              "--second-pool 2 --seconds 20 own.txt");
    ASSERT_EQ(own.status, 0) << own.err;
    for (const WrittenTicket& ticket : LoadTickets("own.txt", game).Written)
        EXPECT_EQ(ticket.Second, std::vector<int>{2});
    EXPECT_NE(own.out.find("Во втором поле у каждого билета: 2 "), std::string::npos);

    // What "odds" says of the written file, line for line, is in the wheel's report.
    const CliResult odds = Run("odds --game two.toml --tickets t.txt");
    ASSERT_EQ(odds.status, 0) << odds.err;
    // Past its title and the line naming its tickets.
    const size_t named = odds.out.find('\n') + 1;
    EXPECT_EQ(odds.out.substr(named, odds.out.find('\n', named) - named), "Билеты: файл t.txt.");
    const std::string body = odds.out.substr(odds.out.find('\n', named) + 1);
    EXPECT_NE(wheel.out.find(body), std::string::npos) << wheel.out << "\n----\n" << body;

    struct Case {
        std::string arguments;
        std::string error;
    };
    const std::vector<Case> refusals = {
        {"--pool 1-7 --numbers 2 --guarantee 2 --if 2 --game two.toml t2.txt",
         "В билете этой игры номеров 3, а в колесе задано 2: меньше нельзя (больше можно - это "
         "системная ставка).\n"},
        {"--pool 1-7 --guarantee 2 --if 2 --game two.toml --n 9 t2.txt",
         "С профилем игры поле и тираж берутся из него: --n и --drawn не нужны.\n"},
        {"--pool 1-10 --guarantee 2 --if 2 --game two.toml t2.txt", "Номер 10 вне поля 1..9.\n"},
        {"--pool 1-7 --guarantee 2 --if 2 --game missing.toml t2.txt", ""},
        {"--pool 1-7 --guarantee 2 --if 2 --game two.toml --second-pool 4 t2.txt",
         "Номер 4 вне второго поля 1..3.\n"},
        {"--pool 1-7 --guarantee 2 --if 2 --game two.toml --second-pool '1 1' t2.txt",
         "Номер 1 указан дважды.\n"},
        {"--pool 1-7 --numbers 3 --guarantee 2 --if 2 --second-pool 1 t2.txt",
         "Второе поле задаётся вместе с профилем игры: укажите --game.\n"},
    };
    for (const Case& c : refusals) {
        const CliResult result = Run("wheel " + c.arguments);
        EXPECT_EQ(result.status, 64) << c.arguments;
        if (!c.error.empty()) {
            EXPECT_EQ(result.err, c.error) << c.arguments;
        } else {
            EXPECT_NE(result.err.find("missing.toml"), std::string::npos) << result.err;
        }
        EXPECT_FALSE(std::filesystem::exists("t2.txt"));
    }
}

} // namespace
} // namespace tarvelo::test
