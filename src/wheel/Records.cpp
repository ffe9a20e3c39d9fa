#include "wheel/Records.h"

#include <algorithm>

namespace tarvelo {

namespace {

// data/wheel/covering-records.tsv, compiled in (a test keeps the two the same); the file gives
// each row's source. Best known sizes of coverings C(v,k,t) (t = m) and lottery designs
// (v,k,t,m) from the public record tables of covering designs, as quoted in public repositories,
// and the Steiner systems this program constructs. Sizes only: the tables' designs are not
// shipped.
constexpr CoverRecord Records[] = {
    {10, 5, 3, 3, 17},   {10, 6, 3, 3, 10},  {10, 6, 4, 4, 20},   {11, 5, 3, 3, 20},
    {11, 6, 3, 3, 11},   {11, 6, 4, 4, 32},  {11, 6, 5, 6, 22},   {12, 5, 3, 3, 29},
    {12, 6, 3, 3, 15},   {12, 6, 4, 5, 14},  {13, 5, 3, 3, 34},   {13, 5, 4, 5, 48},
    {13, 6, 4, 4, 66},   {14, 6, 3, 3, 25},  {14, 6, 4, 4, 80},   {14, 7, 4, 5, 14},
    {15, 5, 3, 3, 55},   {15, 6, 3, 3, 31},  {15, 6, 3, 5, 7},    {15, 6, 3, 6, 4},
    {15, 6, 4, 4, 117},  {15, 6, 4, 5, 40},  {15, 6, 4, 6, 19},   {16, 5, 3, 3, 65},
    {16, 5, 4, 6, 62},   {16, 6, 4, 4, 152}, {16, 9, 3, 4, 5},    {17, 5, 3, 3, 68},
    {17, 6, 4, 4, 188},  {18, 6, 4, 4, 236}, {19, 5, 3, 4, 52},   {19, 6, 3, 3, 60},
    {20, 5, 3, 3, 133},  {20, 6, 3, 3, 71},  {20, 6, 4, 4, 382},  {20, 7, 5, 5, 977},
    {21, 5, 4, 4, 1246}, {21, 9, 3, 4, 11},  {22, 5, 3, 3, 172},  {22, 5, 3, 8, 13},
    {22, 5, 4, 4, 1573}, {22, 6, 3, 3, 77},  {22, 7, 4, 4, 252},  {22, 9, 3, 4, 13},
    {23, 5, 3, 3, 187},  {23, 5, 3, 4, 94},  {23, 5, 4, 4, 1771}, {23, 7, 4, 4, 253},
    {23, 7, 5, 8, 157},  {24, 6, 4, 4, 784}, {24, 6, 5, 5, 7084}, {24, 8, 5, 5, 759},
    {25, 5, 3, 3, 256},  {25, 6, 3, 3, 130}, {25, 6, 3, 8, 10},   {26, 5, 3, 4, 137},
    {27, 5, 3, 4, 151},  {27, 7, 3, 3, 104}, {27, 7, 3, 6, 19},   {28, 5, 4, 6, 760},
    {28, 6, 3, 3, 185},  {29, 6, 3, 6, 35},  {30, 5, 3, 4, 208},
};

} // namespace

std::span<const CoverRecord> CoverRecords() {
    return Records;
}

std::optional<int> BestKnownSize(int v, int k, int t, int m) {
    const auto* found =
        std::find_if(std::begin(Records), std::end(Records), [&](const CoverRecord& r) {
            return r.V == v && r.K == k && r.T == t && r.M == m;
        });
    if (found == std::end(Records))
        return std::nullopt;
    return found->BestKnown;
}

} // namespace tarvelo
