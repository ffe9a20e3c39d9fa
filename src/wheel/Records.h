#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tarvelo {

// A best known size from the public record tables of covering and lottery designs. Not always
// proven optimal: a smaller wheel may exist.
struct CoverRecord {
    int V;
    int K;
    int T;
    int M;
    int BestKnown;
};

// The table shipped with the program (data/wheel/covering-records.tsv, with its sources).
std::span<const CoverRecord> CoverRecords();
std::optional<int> BestKnownSize(int v, int k, int t, int m);

} // namespace tarvelo
