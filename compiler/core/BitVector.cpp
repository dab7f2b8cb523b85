// BitVector: growable bit set over a word array.
#include "BitVector.h"

namespace kavo {

// Stores bits in 32-bit words so callers can use non-negative indexes without sizing the vector
// first. Writers and the two-vector operations lengthen the array through growTo, which adds zero
// words and never shrinks it, while get reads bits past the end as clear. Negative indexes are
// ignored on writing and read as false.
BitVector::BitVector(int from, int to) : words(1, 0) {
    for (int b = from; b < to; ++b) set(b);
}

void BitVector::growTo(size_t n) {
    if (words.size() < n) words.resize(n, 0);
}

void BitVector::clear() {
    for (auto& w : words) w = 0;
}

void BitVector::set(int bit) {
    if (bit < 0) return;
    // Bit 40 needs 40 / 32 + 1 = 2 words and is bit 8 of words[1].
    growTo(static_cast<size_t>(bit / 32) + 1);
    words[bit / 32] |= 1u << (bit % 32);
}

void BitVector::unset(int bit) {
    if (bit < 0) return;
    growTo(static_cast<size_t>(bit / 32) + 1);
    words[bit / 32] &= ~(1u << (bit % 32));
}

bool BitVector::get(int bit) const {
    if (bit < 0 || static_cast<size_t>(bit / 32) >= words.size()) return false;
    return (words[bit / 32] >> (bit % 32)) & 1u;
}

void BitVector::assign(const BitVector& other) {
    growTo(other.words.size());
    for (size_t i = 0; i < other.words.size(); ++i) words[i] = other.words[i];
}

void BitVector::intersect(const BitVector& other) {
    growTo(other.words.size());
    for (size_t i = 0; i < other.words.size(); ++i) words[i] &= other.words[i];
}

void BitVector::unite(const BitVector& other) {
    growTo(other.words.size());
    // Words added by the growth are zero, so the OR simply takes over the other's bits there.
    for (size_t i = 0; i < other.words.size(); ++i) words[i] |= other.words[i];
}

std::string BitVector::toString() const {
    std::string s;
    s.reserve(words.size() * 32);
    for (size_t b = 0; b < words.size() * 32; ++b)
        s += ((words[b / 32] >> (b % 32)) & 1u) ? '1' : '0';
    return s;
}

}  // namespace kavo
