#pragma once

#include "wheel/Wheel.h"

#include <cstdint>
#include <string>
#include <vector>

// Wheels built without search: the classical designs and the ways of combining them. Every
// ticket is a mask over the positions 0..V-1 of the pool, as in the search.

namespace tarvelo {

// A design on positions 0..V-1: every T-set of them lies in some block of K (a covering
// C(V,K,T); a Steiner system when every T-set lies in exactly one).
struct Design {
    std::string Name;
    CoverProblem Params; // M == T
    std::vector<NumberMask> Blocks;
};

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
// The lines of the projective plane PG(2,q) (q*q+q+1 points, q+1 a line) and of the affine plane
// AG(2,q) (q*q points, q a line), for q in {2, 3, 4, 5, 7, 8}; empty for other q.
std::vector<NumberMask> ProjectivePlane(int q);
std::vector<NumberMask> AffinePlane(int q);

// Every design above that fits a pool of up to 64 numbers and tickets of up to 20.
const std::vector<Design>& DesignCatalogue();

// The smallest wheel the constructions give for the problem: a design of the catalogue (points
// dropped, tickets filled up), unions over a partition of the pool (M drawn numbers put enough
// of them into one part), and coverings joined from coverings of two halves of the pool. Empty
// when none stays under `maxTickets`. `Name` says how it was built, in the report's words.
struct Construction {
    std::vector<NumberMask> Tickets;
    std::string Name;
};
Construction ConstructWheel(const CoverProblem& problem, std::uint64_t maxTickets = 200'000);

} // namespace tarvelo
