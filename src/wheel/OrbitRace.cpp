#include "wheel/OrbitRace.h"

#include "wheel/OrbitCover.h"
#include "wheel/Random.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tarvelo {

// The mixed symmetries led the covers to the best known wheels of 3-sets of 15 numbers in tickets
// of 5 (55, with 4 + 4 + 2 cycles) and of 4-sets in tickets of 6 (117, 6 + 6 + 3), where equal
// cycles stayed at 56 and 118-122; without a symmetry they reach the 32 tickets of 4-sets of 11
// numbers in tickets of 6 at once.
std::vector<Symmetry> Symmetries(int v, int fixed, bool mixed) {
    std::vector<Symmetry> symmetries;
    for (int length = v; length >= (mixed ? 2 : 3); --length)
        for (int cycles = 1; cycles * length <= v; ++cycles) {
            std::vector<int> lengths(static_cast<size_t>(cycles), length);
            if (v - cycles * length <= fixed)
                symmetries.emplace_back(lengths);
            for (int divisor = 2; mixed && divisor < length; ++divisor) {
                if (length % divisor != 0)
                    continue;
                std::vector<int> both = lengths;
                for (int rest = v - cycles * length - divisor; rest >= 0; rest -= divisor) {
                    both.push_back(divisor);
                    if (rest <= fixed)
                        symmetries.emplace_back(both);
                }
            }
        }
    if (mixed)
        symmetries.emplace_back();
    return symmetries;
}

namespace {

// A walker of set covers over the orbits of many symmetries (OrbitCover), racing in successive
// halving. Each gets the same work, the better half by the size it works at and the fewest M-sets
// it left uncovered there goes on with twice the work, until one is left; that one goes on while
// it finds smaller wheels, and then a new race starts with more work for each. Sets, not rows,
// are counted: a row of a cycle of 17 holds 17 sets, and counting rows dropped the 5 + 5 + 5
// cycles that reach the best known 188 tickets of 4-sets of 17 numbers in tickets of 6.
// No single symmetry did best on every row: 3 cycles of 3 and 6 fixed numbers reached the best
// known 40 tickets of "4 if 5" on 15 numbers, 2 cycles of 7 the 14 of "4 if 5" on 14 numbers by
// tickets of 7, a cycle of 18 the 54 of "3 if 4" on 19 numbers. The first needs more fixed
// numbers than the walkers of orbits allow, so a race takes symmetries fixing up to half the pool.
class OrbitCoverRace final : public Searcher {
  public:
    OrbitCoverRace(const CoverProblem& problem, std::uint64_t seed, std::uint64_t maxEntries)
        : p_(problem), rng_(seed), maxRaceEntries_(maxEntries), maxEntries_(maxEntries / 2) {
        for (Symmetry& symmetry : Symmetries(p_.V, p_.V / 2, true))
            if (OrbitCover::Estimate(p_, symmetry.Order()) <= maxEntries_)
                symmetries_.push_back(std::move(symmetry));
    }
    bool Usable() const { return !symmetries_.empty(); }

    // A wheel to start from is only a size to go below: the covers build their own.
    void Start(const std::vector<NumberMask>& start) override {
        if (!start.empty())
            below_ = start.size();
    }

    void Run(std::uint64_t work, std::uint64_t target, const TaskControl* control) override {
        const std::uint64_t end = work_ + work;
        while (work_ < end && !done_) {
            if (live_.empty()) {
                if (!StartRace())
                    return;
                continue;
            }
            OrbitCover& cover = *live_[current_];
            const std::uint64_t slice = std::min(end - work_, budget_ - spent_);
            const std::uint64_t stepsBefore = cover.Steps();
            cover.Run(slice, Below());
            work_ += slice;
            spent_ += slice;
            steps_ += cover.Steps() - stepsBefore;
            if (cover.BestSize() < Below())
                best_ = cover.BestWheel();
            if (!best_.empty() && best_.size() <= std::max<std::uint64_t>(target, 1)) {
                done_ = true;
                return;
            }
            if (spent_ >= budget_)
                NextTurn();
            if (control != nullptr && control->Cancelled())
                return;
        }
    }

    void Adopt(const std::vector<NumberMask>& best) override {
        below_ = std::min(below_, best.size());
    }
    const std::vector<NumberMask>& Best() const override { return best_; }
    size_t Count() const override { return Below(); }
    bool Done() const override { return done_; }
    std::uint64_t Steps() const override { return steps_; }

  private:
    // Work of each cover in the first round of the first race.
    static constexpr std::uint64_t FirstWork = 20'000'000;

    size_t Below() const { return std::min(below_, best_.empty() ? SIZE_MAX : best_.size()); }

    // A race builds its covers one at a time, each when its first turn comes, so that the clock
    // and a cancel are read between them: built all at once, the 193 covers of 2-sets of 26
    // numbers took 4.9 s on a 0.3 s budget.
    bool StartRace() {
        pending_.clear();
        for (const Symmetry& symmetry : symmetries_)
            pending_.push_back(&symmetry);
        for (size_t i = pending_.size(); i > 1; --i)
            std::swap(pending_[i - 1], pending_[rng_.Below(i)]);
        next_ = 0;
        entries_ = 0;
        budget_ = FirstWork << std::min(races_++, 4);
        current_ = 0;
        spent_ = 0;
        lastBest_ = SIZE_MAX;
        return BuildNext();
    }

    // Builds the next cover that fits beside the race's others; false when none is left.
    bool BuildNext() {
        while (next_ < pending_.size()) {
            const Symmetry& symmetry = *pending_[next_++];
            if (entries_ + OrbitCover::Estimate(p_, symmetry.Order()) > maxRaceEntries_)
                continue;
            auto cover = std::make_unique<OrbitCover>(p_, symmetry, rng_.Next(), maxEntries_);
            // Building is work too: every ticket and set was named by its orbit.
            work_ += (Binomial(p_.V, p_.K) + Binomial(p_.V, p_.M)) *
                         static_cast<std::uint64_t>(symmetry.Order()) +
                     2 * cover->Entries();
            if (!cover->Built() || entries_ + cover->Entries() > maxRaceEntries_)
                continue;
            entries_ += cover->Entries();
            if (cover->BestSize() < Below())
                best_ = cover->BestWheel();
            live_.push_back(std::move(cover));
            return true;
        }
        return false;
    }

    void NextTurn() {
        spent_ = 0;
        if (++current_ < live_.size() || BuildNext())
            return;
        current_ = 0;
        if (live_.size() == 1) {
            // The winner goes on while it finds smaller wheels.
            if (live_.front()->BestSize() >= lastBest_)
                live_.clear();
            else
                lastBest_ = live_.front()->BestSize();
            return;
        }
        std::stable_sort(live_.begin(), live_.end(), [](const auto& a, const auto& b) {
            return std::pair(a->Level(), a->FewestUncovered()) <
                   std::pair(b->Level(), b->FewestUncovered());
        });
        live_.resize((live_.size() + 1) / 2);
        budget_ *= 2;
    }

    CoverProblem p_;
    Rng rng_;
    // The most (column, row) pairs all the covers of a race and one cover hold.
    std::uint64_t maxRaceEntries_;
    std::uint64_t maxEntries_;
    std::vector<Symmetry> symmetries_;
    // The race's symmetries in the order their covers are built, and the next to build.
    std::vector<const Symmetry*> pending_;
    size_t next_ = 0;
    std::uint64_t entries_ = 0;
    std::vector<std::unique_ptr<OrbitCover>> live_;
    size_t current_ = 0;
    std::uint64_t budget_ = 0;
    std::uint64_t spent_ = 0;
    int races_ = 0;
    size_t lastBest_ = SIZE_MAX;
    size_t below_ = SIZE_MAX;
    std::vector<NumberMask> best_;
    std::uint64_t work_ = 0;
    std::uint64_t steps_ = 0;
    bool done_ = false;
};

} // namespace

std::unique_ptr<Searcher> MakeOrbitRace(const CoverProblem& problem, std::uint64_t seed,
                                        std::uint64_t maxEntries) {
    auto race = std::make_unique<OrbitCoverRace>(problem, seed, maxEntries);
    if (!race->Usable())
        return nullptr;
    return race;
}

} // namespace tarvelo
