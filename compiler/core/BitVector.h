// BitVector: growable bit set over a word array (definite-assignment and liveness sets).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavo {

class BitVector {
  public:
    // Bit b is bit b % 32 of words[b / 32]; the array grows to exactly the words needed.
    std::vector<uint32_t> words;

    BitVector() : words(1, 0) {}
    explicit BitVector(std::vector<uint32_t> w) : words(std::move(w)) {}
    // Bits from..to-1 set.
    BitVector(int from, int to);

    void clear();
    BitVector copy() const { return BitVector(words); }
    void set(int bit);
    void unset(int bit);
    bool get(int bit) const;
    void assign(const BitVector& other);
    void intersect(const BitVector& other);
    void unite(const BitVector& other);
    // Bits 0 .. words*32-1 as '1' and '0'.
    std::string toString() const;

  private:
    void growTo(size_t n);
};

}  // namespace kavo
