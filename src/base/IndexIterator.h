#pragma once

#include <cstddef>
#include <iterator>

namespace tarvelo {

// An input iterator over a view that computes its elements by index (`owner[at]` gives an int):
// what lets such views, which keep their values packed rather than in a vector, serve range-for
// and the standard algorithms.
template <class Owner> class IndexIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = int;

    IndexIterator() = default;
    IndexIterator(const Owner* owner, size_t at) : owner_(owner), at_(at) {}
    int operator*() const { return (*owner_)[at_]; }
    IndexIterator& operator++() {
        ++at_;
        return *this;
    }
    IndexIterator operator++(int) {
        IndexIterator was = *this;
        ++at_;
        return was;
    }
    bool operator==(const IndexIterator& other) const { return at_ == other.at_; }

  private:
    const Owner* owner_ = nullptr;
    size_t at_ = 0;
};

} // namespace tarvelo
