#pragma once

#include "wheel/Wheel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Wheels built without search: the classical designs and the ways of combining them. Every
// ticket is a mask over the positions 0..V-1 of the pool, as in the search.

namespace tarvelo {

// A design on positions 0..V-1: every T-set of them lies in some block of K (a covering
// C(V,K,T); a Steiner system when every T-set lies in exactly one). Its blocks are built on
// first use, once, whichever thread asks.
class Design {
  public:
    Design(std::string name, CoverProblem params, std::uint64_t size,
           std::function<std::vector<NumberMask>()> make)
        : Name(std::move(name)), Params(params), Size(size), make_(std::move(make)) {}
    const std::vector<NumberMask>& Blocks() const;

    std::string Name;
    CoverProblem Params; // M == T
    std::uint64_t Size;  // the blocks' count

  private:
    struct Built {
        std::once_flag once;
        std::vector<NumberMask> blocks;
    };
    std::function<std::vector<NumberMask>()> make_;
    std::shared_ptr<Built> built_ = std::make_shared<Built>();
};

// A permutation of the positions 0..v-1: map[x] is the image of x.
using PointMap = std::vector<std::uint8_t>;
// A Steiner system S(t,k,v) made of whole orbits of k-sets under the group the maps generate
// (Kramer and Mesner's method: an exact cover of the orbits of t-sets by orbits of k-sets). Empty
// when there is none among such unions or `steps` choices of the exact cover did not find one.
std::vector<NumberMask> OrbitSteinerSystem(int v, int k, int t,
                                           const std::vector<PointMap>& generators,
                                           std::uint64_t steps = 1'000'000);
// The smallest union of orbits of K-sets under the group the maps generate that meets every
// M-set in T numbers (a covering when M == T) that a set cover of the orbits of M-sets finds in
// about `steps` visits of its rows. Empty when the pool's sets are too many to list, or when
// `stop` turns true before the end.
std::vector<NumberMask> OrbitCovering(const CoverProblem& problem,
                                      const std::vector<PointMap>& generators,
                                      std::uint64_t steps = 20'000'000,
                                      const std::atomic<bool>* stop = nullptr);
// Generators of a group of maps x -> (ax + b) / (cx + d) of the projective line over GF(q), the
// points 0..q-1 the field's elements and q the point at infinity: PSL(2,q), PGL(2,q), or PGL(2,q)
// with the field's automorphisms (PΓL); `fixed` more points after infinity stay. Empty unless
// q is a prime power and the points number at most 64.
enum class LineGroup { Special, General, SemiLinear };
std::vector<PointMap> ProjectiveLineGroup(int q, LineGroup group, int fixed = 0);
// The weight-8 words of the extended binary Golay code [24,12,8]: S(5,8,24), 759 blocks.
std::vector<NumberMask> GolayOctads();
// The supports of the weight-6 words of the extended ternary Golay code [12,6,6]: S(5,6,12),
// 132 blocks.
std::vector<NumberMask> TernaryGolayHexads();
// S(5,6,24), 7,084 blocks: a union of orbits of 6-sets under PSL(2,23) on the projective line
// over GF(23), the orbits chosen so that they hold each 5-set once.
std::vector<NumberMask> Hexads24();
// The blocks through `point`, without it, the positions above it moved down by one: the derived
// design, one point and one level of the guarantee fewer.
std::vector<NumberMask> DerivedDesign(const std::vector<NumberMask>& blocks, int point);
// A Steiner triple system S(2,3,v) for v = 1 or 3 (mod 6): Bose's construction for 3 (mod 6),
// Skolem's for 1 (mod 6). Empty for other v.
std::vector<NumberMask> SteinerTriples(int v);
// A Steiner quadruple system S(3,4,2v) from one on v points (v even), by doubling.
std::vector<NumberMask> DoubledQuadruples(const std::vector<NumberMask>& blocks, int v);
// A Steiner quadruple system S(3,4,v) for every v = 2 or 4 (mod 6) up to 64: from the Golay
// codes' designs, as a union of orbits of a group of the points, or by doubling one of half the
// order. Empty for other v.
std::vector<NumberMask> SteinerQuadruples(int v);
// S(5,7,28), 4,680 blocks: a union of orbits of 7-sets under PSL(2,27).
std::vector<NumberMask> Heptads28();
// Generators of the maps x -> ax + b of GF(q), a among the powers of an element of the given
// order, acting alike on `copies` copies of the field (copy i the positions qi..qi+q-1), and
// `fixed` points after them that every map fixes.
std::vector<PointMap> AffineGroup(int q, int order, int copies, int fixed);
// The lines of the projective plane PG(2,q) (q*q+q+1 points, q+1 a line) and of the affine plane
// AG(2,q) (q*q points, q a line), for q in {2, 3, 4, 5, 7, 8}; empty for other q.
std::vector<NumberMask> ProjectivePlane(int q);
std::vector<NumberMask> AffinePlane(int q);

// Every design above that fits a pool of up to 64 numbers and tickets of up to 20.
const std::vector<Design>& DesignCatalogue();

// The smallest wheel the constructions give for the problem: a design of the catalogue (points
// dropped, tickets filled up), unions over a partition of the pool (M drawn numbers put enough
// of them into one part), parts split into even groups whose every few make a ticket, and
// coverings joined from coverings of two halves of the pool. Empty
// when none stays under `maxTickets`. `Name` says how it was built, in the report's words.
struct Construction {
    std::vector<NumberMask> Tickets;
    std::string Name;
};
Construction ConstructWheel(const CoverProblem& problem, std::uint64_t maxTickets = 200'000);
// The smallest union of orbits under groups of the pool's positions (PSL(2,q) on the projective
// line, the maps ax + b of GF(q) on copies of the field with fixed points; see OrbitCovering),
// tried as many as their estimated work (OrbitWheelWork) fits in `work`, shared among `threads`
// threads: the wheel does not depend on their number. The groups not begun when `stop` turns
// true are left. Empty when none gives a wheel under `maxTickets`.
Construction ConstructOrbitWheel(const CoverProblem& problem, std::uint64_t maxTickets,
                                 std::uint64_t work, int threads = 1,
                                 const std::atomic<bool>* stop = nullptr);
// About how many sets a union of orbits under a group of this order visits to be found.
std::uint64_t OrbitWheelWork(const CoverProblem& problem, double order);

} // namespace tarvelo
