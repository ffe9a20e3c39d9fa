#include "textio/TextCodec.h"
#include "wheel/Designs.h"
#include "wheel/Records.h"
#include "wheel/Search.h"
#include "wheel/WheelReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <set>

namespace tarvelo::test {
namespace {

// Counts, for every t-subset of the v points, the blocks that hold it, by listing each block's
// t-subsets: a Steiner system holds each exactly once.
bool EveryTSetExactlyOnce(const std::vector<NumberMask>& blocks, int v, int k, int t) {
    std::map<NumberMask, int> seen;
    for (NumberMask block : blocks) {
        if (std::popcount(block) != k || (v < 64 && (block >> v) != 0))
            return false;
        std::vector<int> points;
        for (int i = 0; i < v; ++i)
            if ((block >> i) & 1U)
                points.push_back(i);
        std::vector<int> pick(static_cast<size_t>(t));
        const auto visit = [&](auto&& self, int from, int depth) -> void {
            if (depth == t) {
                NumberMask set = 0;
                for (int index : pick)
                    set |= NumberMask{1} << points[static_cast<size_t>(index)];
                ++seen[set];
                return;
            }
            for (int i = from; i < k; ++i) {
                pick[static_cast<size_t>(depth)] = i;
                self(self, i + 1, depth + 1);
            }
        };
        visit(visit, 0, 0);
    }
    std::uint64_t all = 1;
    for (int i = 0; i < t; ++i)
        all = all * static_cast<std::uint64_t>(v - i) / static_cast<std::uint64_t>(i + 1);
    return seen.size() == all &&
           std::all_of(seen.begin(), seen.end(), [](const auto& s) { return s.second == 1; });
}

// Every m-subset of v positions, listed by recursion, meets some ticket in at least t.
bool MasksHold(const std::vector<NumberMask>& tickets, int v, int t, int m) {
    bool holds = true;
    const auto visit = [&](auto&& self, int from, int left, NumberMask set) -> void {
        if (!holds)
            return;
        if (left == 0) {
            holds = std::any_of(tickets.begin(), tickets.end(), [&](NumberMask ticket) {
                return std::popcount(set & ticket) >= t;
            });
            return;
        }
        for (int i = from; i <= v - left; ++i)
            self(self, i + 1, left - 1, set | NumberMask{1} << i);
    };
    visit(visit, 0, m, 0);
    return holds;
}

TEST(WheelDesignTest, SteinerSystemsHoldEveryTSetExactlyOnce) {
    struct Case {
        const char* name;
        std::vector<NumberMask> blocks;
        int v, k, t;
        size_t count;
    };
    const std::vector<NumberMask> octads = GolayOctads();
    const std::vector<NumberMask> s4723 = DerivedDesign(octads, 23);
    const std::vector<NumberMask> hexads = TernaryGolayHexads();
    const std::vector<NumberMask> s4511 = DerivedDesign(hexads, 11);
    const std::vector<NumberMask> s3410 = DerivedDesign(s4511, 10);
    const std::vector<NumberMask> s348 = DoubledQuadruples({0xF}, 4);
    const std::vector<NumberMask> hexads24 = Hexads24();
    const std::vector<NumberMask> s4523 = DerivedDesign(hexads24, 23);
    const std::vector<NumberMask> s3422 = DerivedDesign(s4523, 22);
    std::vector<Case> cases = {
        {"S(5,8,24)", octads, 24, 8, 5, 759},
        {"S(4,7,23)", s4723, 23, 7, 4, 253},
        {"S(3,6,22)", DerivedDesign(s4723, 22), 22, 6, 3, 77},
        {"S(5,6,12)", hexads, 12, 6, 5, 132},
        {"S(4,5,11)", s4511, 11, 5, 4, 66},
        {"S(3,4,10)", s3410, 10, 4, 3, 30},
        {"S(3,4,8)", s348, 8, 4, 3, 14},
        {"S(3,4,16)", DoubledQuadruples(s348, 8), 16, 4, 3, 140},
        {"S(3,4,20)", DoubledQuadruples(s3410, 10), 20, 4, 3, 285},
        {"S(5,6,24)", hexads24, 24, 6, 5, 7084},
        {"S(4,5,23)", s4523, 23, 5, 4, 1771},
        {"S(3,4,22)", s3422, 22, 4, 3, 385},
        {"S(3,4,44)", DoubledQuadruples(s3422, 22), 44, 4, 3, 3311},
        {"PG(2,4)", ProjectivePlane(4), 21, 5, 2, 21},
        {"PG(2,7)", ProjectivePlane(7), 57, 8, 2, 57},
        {"AG(2,8)", AffinePlane(8), 64, 8, 2, 72},
        {"AG(2,5)", AffinePlane(5), 25, 5, 2, 30},
    };
    const std::vector<NumberMask> heptads = Heptads28();
    const std::vector<NumberMask> s4627 = DerivedDesign(heptads, 27);
    cases.push_back({"S(5,7,28)", heptads, 28, 7, 5, 4680});
    cases.push_back({"S(4,6,27)", s4627, 27, 6, 4, 1170});
    cases.push_back({"S(3,5,26)", DerivedDesign(s4627, 26), 26, 5, 3, 260});
    for (int v = 7; v <= 63; ++v)
        if (v % 6 == 1 || v % 6 == 3)
            cases.push_back(
                {"STS", SteinerTriples(v), v, 3, 2, static_cast<size_t>(v * (v - 1) / 6)});
    for (int v = 4; v <= 64; ++v)
        if (v % 6 == 2 || v % 6 == 4)
            cases.push_back({"SQS", SteinerQuadruples(v), v, 4, 3,
                             static_cast<size_t>(v * (v - 1) * (v - 2) / 24)});
    for (const Case& c : cases) {
        EXPECT_EQ(c.blocks.size(), c.count) << c.name << " on " << c.v;
        EXPECT_TRUE(EveryTSetExactlyOnce(c.blocks, c.v, c.k, c.t)) << c.name << " on " << c.v;
    }
    EXPECT_TRUE(SteinerTriples(11).empty());
    EXPECT_TRUE(SteinerQuadruples(12).empty());
    // No union of orbits of PSL(2,13) is a quadruple system on 14 points: the exact cover says
    // so rather than handing back blocks that hold some triple twice.
    EXPECT_TRUE(OrbitSteinerSystem(14, 4, 3, ProjectiveLineGroup(13, LineGroup::Special)).empty());
    EXPECT_TRUE(ProjectivePlane(6).empty());
}

TEST(WheelDesignTest, EveryDesignOfTheCatalogueIsACovering) {
    for (const Design& design : DesignCatalogue()) {
        const CoverProblem& d = design.Params;
        // The size the constructions choose by is the size built.
        EXPECT_EQ(design.Blocks().size(), design.Size) << design.Name;
        EXPECT_TRUE(ProveCover(d, design.Blocks())) << design.Name;
        // The large ones are checked set by set in the Steiner test above.
        if (d.V <= 24 && design.Blocks().size() <= 2000) {
            EXPECT_TRUE(MasksHold(design.Blocks(), d.V, d.T, d.T)) << design.Name;
        }
    }
}

TEST(WheelDesignTest, ConstructionsHoldTheirGuaranteeAndMeetTheSteinerSizes) {
    struct Case {
        CoverProblem p;
        size_t most; // the construction's size, or a ceiling on it
        bool exact;
    };
    const std::vector<Case> cases = {
        {{24, 6, 5, 5}, 7084, true},
        {{23, 5, 4, 4}, 1771, true},
        {{22, 6, 3, 3}, 77, true},
        {{23, 7, 4, 4}, 253, true},
        {{24, 8, 5, 5}, 759, true},
        {{21, 5, 2, 2}, 21, true},
        {{12, 6, 5, 5}, 132, true},
        {{12, 6, 2, 3}, 2, true},
        {{21, 6, 3, 3}, 77, false},
        {{30, 6, 3, 3}, 400, false},
        {{25, 6, 3, 8}, 40, false},
        {{26, 5, 3, 4}, 620, false},
        {{19, 7, 3, 5}, 30, false},
        {{40, 10, 3, 4}, 500, false},
        // Groups of the pool, every few of them a ticket: "3 if 8" by 6 on 25 numbers in 11.
        {{25, 6, 3, 8}, 11, false},
        {{15, 6, 3, 6}, 4, true},
        {{10, 6, 3, 3}, 10, true},
        {{21, 9, 3, 4}, 35, false},
    };
    for (const Case& c : cases) {
        const Construction built = ConstructWheel(c.p);
        const std::string name = std::to_string(c.p.V) + " " + std::to_string(c.p.K) + " " +
                                 std::to_string(c.p.T) + " " + std::to_string(c.p.M);
        ASSERT_FALSE(built.Tickets.empty()) << name;
        EXPECT_FALSE(built.Name.empty()) << name;
        // The name goes into the report file.
        EXPECT_NO_THROW(Utf8ToCp1251(built.Name)) << name;
        if (c.exact)
            EXPECT_EQ(built.Tickets.size(), c.most) << name;
        else
            EXPECT_LE(built.Tickets.size(), c.most) << name;
        for (NumberMask ticket : built.Tickets) {
            EXPECT_EQ(std::popcount(ticket), c.p.K) << name;
            EXPECT_EQ(ticket >> c.p.V, 0u) << name;
        }
        // The Steiner systems of thousands of blocks are checked set by set above.
        if (built.Tickets.size() <= 2000) {
            EXPECT_TRUE(MasksHold(built.Tickets, c.p.V, c.p.T, c.p.M)) << name;
        } else {
            EXPECT_TRUE(ProveCover(c.p, built.Tickets)) << name;
        }
    }
}

TEST(WheelDesignTest, UnionsOfOrbitsHoldTheirGuaranteeAndAreClosedUnderTheGroup) {
    struct Case {
        CoverProblem p;
        std::vector<PointMap> group;
        size_t most;
    };
    const std::vector<Case> cases = {
        // PSL(2,13) on the projective line: its triples fall in two orbits, and orbits of
        // tickets, 182 in all, meet both.
        {{14, 5, 3, 3}, ProjectiveLineGroup(13, LineGroup::Special), 182},
        // Multiplied by -1 and shifted alike on two copies of GF(11).
        {{22, 5, 3, 3}, AffineGroup(11, 2, 2, 0), 230},
        // Shifts of GF(13), three numbers fixed; "4 if 6".
        {{16, 6, 4, 6}, AffineGroup(13, 3, 1, 3), 40},
        // The condition above the ticket: "3 if 7" by tickets of 5.
        {{18, 5, 3, 7}, AffineGroup(17, 4, 1, 1), 40},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.p.V) + " " + std::to_string(c.p.K) + " " +
                                 std::to_string(c.p.T) + " " + std::to_string(c.p.M);
        const std::vector<NumberMask> wheel = OrbitCovering(c.p, c.group);
        ASSERT_FALSE(wheel.empty()) << name;
        EXPECT_LE(wheel.size(), c.most) << name;
        EXPECT_TRUE(MasksHold(wheel, c.p.V, c.p.T, c.p.M)) << name;
        const std::set<NumberMask> tickets(wheel.begin(), wheel.end());
        EXPECT_EQ(tickets.size(), wheel.size()) << name;
        for (NumberMask ticket : wheel) {
            EXPECT_EQ(std::popcount(ticket), c.p.K) << name;
            for (const PointMap& map : c.group) {
                NumberMask image = 0;
                for (int x = 0; x < c.p.V; ++x)
                    if ((ticket >> x) & 1U)
                        image |= NumberMask{1} << map[static_cast<size_t>(x)];
                EXPECT_TRUE(tickets.count(image)) << name;
            }
        }
    }
    // Given the work, the smallest union of orbits the groups of the pool give beats the
    // designs and unions over parts.
    const Construction plain = ConstructWheel({22, 5, 3, 3});
    const Construction built = ConstructOrbitWheel({22, 5, 3, 3}, 200'000, 100'000'000);
    EXPECT_LT(built.Tickets.size(), plain.Tickets.size());
    EXPECT_EQ(built.Name.rfind("объединение орбит группы ", 0), 0u) << built.Name;
    // The name goes into the report file.
    EXPECT_NO_THROW(Utf8ToCp1251(built.Name)) << built.Name;
    EXPECT_TRUE(MasksHold(built.Tickets, 22, 3, 3));
    // Shared among threads, the groups give the same wheel.
    EXPECT_EQ(ConstructOrbitWheel({22, 5, 3, 3}, 200'000, 100'000'000, 3).Tickets, built.Tickets);
}

WheelPlan Plan(int v, int k, int t, int m) {
    WheelRequest request;
    for (int n = 1; n <= v; ++n)
        request.Pool.push_back(n);
    request.K = k;
    request.T = t;
    request.M = m;
    PlanOutcome outcome = PlanWheel(request);
    EXPECT_TRUE(outcome.Plan) << outcome.Error;
    return *outcome.Plan;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

TEST(WheelDesignTest, ZeroSecondsGiveTheConstructionWithoutSearch) {
    SearchSettings settings;
    settings.Seconds = 0;
    // The pool of 64 and tickets of 20 that search alone left without a wheel.
    const WheelBuild large = BuildWheel(Plan(64, 20, 3, 5), settings);
    ASSERT_TRUE(large.Found());
    EXPECT_EQ(large.Method, WheelMethod::Constructed);
    EXPECT_EQ(large.Search.Rounds, 0u);
    EXPECT_TRUE(large.Proof.Holds);
    EXPECT_EQ(large.Proof.SetsChecked, 7'624'512u);
    EXPECT_LE(large.Tickets.size(), 300u);
    const std::vector<std::string> report = WheelReportLines(large);
    EXPECT_TRUE(HasLine(report, "Способ: построено, объединение колёс на частях пула"));
    EXPECT_TRUE(HasLine(report, "Происхождение: построено; рекорда в таблице нет."));

    // A Steiner system is the record; the report says so.
    const WheelBuild steiner = BuildWheel(Plan(22, 6, 3, 3), settings);
    EXPECT_EQ(steiner.Tickets.size(), 77u);
    const std::vector<std::string> lines = WheelReportLines(steiner);
    EXPECT_TRUE(HasLine(lines, "Способ: построено, из S(3,6,22), производной от S(5,8,24)."));
    EXPECT_TRUE(HasLine(lines, "Происхождение: построено; равно рекорду таблицы."));

    // Above 20 numbers a union of orbits of a group of the pool is the answer where it is
    // smaller: 22 numbers by 5, "3 if 3", where S(3,5,26) with points dropped takes 249.
    SearchSettings two = settings;
    two.Threads = 2;
    const WheelBuild orbits = BuildWheel(Plan(22, 5, 3, 3), two);
    EXPECT_EQ(orbits.Method, WheelMethod::Constructed);
    EXPECT_LT(orbits.Tickets.size(), ConstructWheel({22, 5, 3, 3}).Tickets.size());
    EXPECT_TRUE(HasLine(WheelReportLines(orbits), "Способ: построено, объединение орбит группы"));

    // Above the record, the report gives by how much: 11 against 10.
    const WheelBuild above = BuildWheel(Plan(25, 6, 3, 8), settings);
    ASSERT_TRUE(above.Found());
    const double percent = 100.0 * (static_cast<double>(above.Tickets.size()) - 10) / 10;
    char expected[64];
    std::snprintf(expected, sizeof expected, "выше рекорда на %.0f %%", percent);
    EXPECT_TRUE(HasLine(WheelReportLines(above), expected)) << expected;
}

TEST(WheelDesignTest, SearchStartsFromTheConstructionAndNeverEndsAboveIt) {
    SearchSettings settings;
    settings.Seconds = 0.5;
    settings.Threads = 2;
    const WheelBuild build = BuildWheel(Plan(30, 6, 3, 3), settings);
    ASSERT_TRUE(build.Found());
    EXPECT_FALSE(build.Construction.empty());
    EXPECT_LE(build.Tickets.size(), build.ConstructedSize);
    EXPECT_TRUE(HasLine(WheelReportLines(build), "Происхождение: "));
}

TEST(WheelDesignTest, ConditionAboveTheTicketUpToTheDrawIsAWheel) {
    // "3 if 8" by tickets of 6 on 16 numbers, as a 6-of-45 player with 8 drawn in a second
    // chance game would ask; the draw of 8 makes it possible.
    WheelRequest request;
    for (int n = 1; n <= 16; ++n)
        request.Pool.push_back(n);
    request.K = 6;
    request.T = 3;
    request.M = 8;
    request.N = 45;
    request.Drawn = 8;
    const PlanOutcome planned = PlanWheel(request);
    ASSERT_TRUE(planned.Plan) << planned.Error;
    SearchSettings settings;
    settings.Seconds = 0;
    const WheelBuild build = BuildWheel(*planned.Plan, settings);
    ASSERT_TRUE(build.Found());
    std::vector<NumberMask> masks;
    for (const std::vector<int>& ticket : build.Tickets) {
        NumberMask mask = 0;
        for (int n : ticket)
            mask |= NumberMask{1} << (n - 1);
        masks.push_back(mask);
    }
    EXPECT_TRUE(MasksHold(masks, 16, 3, 8));
}

TEST(WheelDesignTest, SearchWithTheConditionAboveTheTicketMakesTicketsOfTheTicketSize) {
    // Its greedy start once took the condition's sets as tickets: 8 numbers where 5 were asked.
    const CoverProblem p{14, 5, 3, 7};
    SearchSettings settings;
    settings.Seconds = 0.3;
    settings.Threads = 2;
    const SearchResult result = SearchCover(p, settings);
    ASSERT_FALSE(result.Tickets.empty());
    for (NumberMask ticket : result.Tickets)
        EXPECT_EQ(std::popcount(ticket), 5);
    EXPECT_TRUE(MasksHold(result.Tickets, 14, 3, 7));
}

TEST(WheelDesignTest, TheThreadedProofNamesTheFirstUncoveredSet) {
    // 650 tickets and 91,390 sets: long enough for the proof to share the sets among threads.
    const CoverProblem p{40, 8, 3, 4};
    const std::vector<NumberMask> wheel = ConstructWheel(p).Tickets;
    ASSERT_GT(wheel.size(), 600u);
    EXPECT_TRUE(ProveCover(p, wheel));
    EXPECT_TRUE(MasksHold(wheel, 40, 3, 4));
    for (size_t drop : {size_t{0}, wheel.size() / 2, wheel.size() - 1}) {
        std::vector<NumberMask> fewer = wheel;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(drop));
        // Every uncovered set by brute force; colex order is the order of the masks.
        NumberMask first = ~NumberMask{0};
        const auto visit = [&](auto&& self, int from, int left, NumberMask set) -> void {
            if (left == 0) {
                if (std::none_of(fewer.begin(), fewer.end(), [&](NumberMask ticket) {
                        return std::popcount(set & ticket) >= 3;
                    }))
                    first = std::min(first, set);
                return;
            }
            for (int i = from; i <= 40 - left; ++i)
                self(self, i + 1, left - 1, set | NumberMask{1} << i);
        };
        visit(visit, 0, 4, 0);
        std::vector<int> uncovered;
        const bool holds = ProveCover(p, fewer, &uncovered);
        EXPECT_EQ(holds, first == ~NumberMask{0}) << drop;
        if (!holds) {
            NumberMask named = 0;
            for (int position : uncovered)
                named |= NumberMask{1} << position;
            EXPECT_EQ(named, first) << drop;
        }
    }
}

TEST(WheelRecordTest, AWheelBelowTheTablesSizeIsSaidToBe) {
    WheelBuild build;
    build.Plan = Plan(15, 6, 3, 5);
    build.Bound = WheelLowerBound(build.Plan.Problem);
    build.BestKnown = 8; // the figure the sources quote
    build.Method = WheelMethod::Search;
    build.Tickets.assign(7, {1, 2, 3, 4, 5, 6});
    build.Proof.Holds = true;
    EXPECT_TRUE(HasLine(WheelReportLines(build),
                        "Происхождение: найдено поиском; меньше рекорда таблицы (8)."));
    // At the table's size, a search that never saw a construction adds no line.
    build.Tickets.resize(8, {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(HasLine(WheelReportLines(build), "Происхождение"));
}

TEST(WheelRecordTest, TheWheelsBelowTheQuotedSizesHold) {
    struct Case {
        int t, m;
        std::vector<std::vector<int>> wheel;
    };
    // On 15 numbers by tickets of 6: "3 if 5", quoted 8, and "4 if 6", quoted 23.
    const std::vector<Case> cases = {
        {3,
         5,
         {{7, 8, 9, 10, 11, 12},
          {2, 3, 5, 6, 7, 10},
          {1, 3, 4, 6, 8, 11},
          {1, 2, 4, 5, 9, 12},
          {1, 4, 7, 10, 13, 14},
          {2, 5, 8, 11, 14, 15},
          {3, 6, 9, 12, 13, 15}}},
        {4,
         6,
         {{9, 10, 11, 12, 13, 14},
          {1, 3, 5, 7, 9, 11},
          {2, 4, 6, 8, 10, 12},
          {1, 2, 6, 9, 13, 15},
          {2, 3, 7, 10, 14, 15},
          {3, 4, 8, 11, 13, 15},
          {1, 4, 5, 12, 14, 15},
          {5, 6, 7, 8, 13, 14},
          {1, 3, 5, 8, 9, 10},
          {2, 4, 5, 6, 10, 11},
          {1, 3, 6, 7, 11, 12},
          {2, 4, 7, 8, 9, 12},
          {1, 2, 3, 4, 13, 14},
          {4, 6, 7, 9, 10, 15},
          {1, 7, 8, 10, 11, 15},
          {2, 5, 8, 11, 12, 15},
          {3, 5, 6, 9, 12, 15},
          {5, 7, 10, 12, 13, 15},
          {6, 8, 9, 11, 14, 15}}},
    };
    for (const Case& c : cases) {
        std::vector<NumberMask> masks;
        for (const std::vector<int>& ticket : c.wheel) {
            NumberMask mask = 0;
            for (int n : ticket)
                mask |= NumberMask{1} << (n - 1);
            EXPECT_EQ(std::popcount(mask), 6);
            masks.push_back(mask);
        }
        EXPECT_TRUE(MasksHold(masks, 15, c.t, c.m)) << c.t << " if " << c.m;
        EXPECT_EQ(BestKnownSize(15, 6, c.t, c.m), static_cast<int>(masks.size()));
        // Each ticket is needed, so the check is not vacuous.
        for (size_t i = 0; i < masks.size(); ++i) {
            std::vector<NumberMask> fewer = masks;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            EXPECT_FALSE(MasksHold(fewer, 15, c.t, c.m)) << c.t << " if " << c.m << ", " << i;
        }
    }
}

} // namespace
} // namespace tarvelo::test
