#pragma once

// The layout of a draws file, both ways: the loader reads its fields where this puts them, and
// import writes them there. "KK NN", then one fixed-column line per draw: the draw number in
// columns 1-4, two blanks, the K numbers two digits each, a blank and a two-digit tail; CR LF.

#include <span>
#include <string>

namespace tarvelo {

struct DrawsFileField {
    int First; // columns from 1
    int Last;
};

namespace DrawsFileLayout {

inline constexpr DrawsFileField K{1, 2};
inline constexpr DrawsFileField N{4, 5};
inline constexpr DrawsFileField DrawNo{1, 4};
constexpr DrawsFileField Number(int c) { // c from 1
    return {2 * c + 5, 2 * c + 6};
}
constexpr DrawsFileField Tail(int K) {
    return {2 * K + 8, 2 * K + 9};
}

} // namespace DrawsFileLayout

// Writes a non-negative value into its field, zeros in front; a value too wide for the field
// pushes on to the right, as it did before this layout had one owner.
inline void PutField(std::string& line, DrawsFileField field, int value) {
    std::string digits = std::to_string(value);
    const auto width = static_cast<size_t>(field.Last - field.First + 1);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    const auto at = static_cast<size_t>(field.First - 1);
    if (line.size() < at + digits.size())
        line.resize(at + digits.size(), ' ');
    line.replace(at, digits.size(), digits);
}

inline std::string DrawsFileHeader(int K, int N) {
    std::string line;
    PutField(line, DrawsFileLayout::K, K);
    PutField(line, DrawsFileLayout::N, N);
    return line + "\r\n";
}

inline std::string DrawsFileLine(int drawNo, std::span<const int> numbers) {
    std::string line;
    PutField(line, DrawsFileLayout::DrawNo, drawNo);
    for (size_t c = 1; c <= numbers.size(); ++c)
        PutField(line, DrawsFileLayout::Number(static_cast<int>(c)), numbers[c - 1]);
    PutField(line, DrawsFileLayout::Tail(static_cast<int>(numbers.size())), 0);
    return line + "\r\n";
}

} // namespace tarvelo
