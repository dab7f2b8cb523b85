// JavaNumbers: Java's arithmetic and numeric conversions done exactly in C++, and Java's decimal
// texts.
#pragma once

#include <cstdint>
#include <string>

namespace kavo::JavaNumbers {

// Integer arithmetic wraps around in two's complement; division of the minimum value by -1
// answers the minimum value (remainder 0). Division by zero is the caller's concern.
inline int32_t iadd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t isub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t imul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t ineg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
inline int32_t idiv(int32_t a, int32_t b) {
    return (b == -1) ? ineg(a) : a / b;
}
inline int32_t irem(int32_t a, int32_t b) {
    return (b == -1) ? 0 : a % b;
}
inline int32_t ishl(int32_t a, int64_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31));
}
inline int32_t ishr(int32_t a, int64_t n) {
    return a >> (n & 31);
}
inline int32_t iushr(int32_t a, int64_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) >> (n & 31));
}

inline int64_t ladd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t lsub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t lmul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
inline int64_t lneg(int64_t a) {
    return static_cast<int64_t>(0ull - static_cast<uint64_t>(a));
}
inline int64_t ldiv(int64_t a, int64_t b) {
    return (b == -1) ? lneg(a) : a / b;
}
inline int64_t lrem(int64_t a, int64_t b) {
    return (b == -1) ? 0 : a % b;
}
inline int64_t lshl(int64_t a, int64_t n) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) << (n & 63));
}
inline int64_t lshr(int64_t a, int64_t n) {
    return a >> (n & 63);
}
inline int64_t lushr(int64_t a, int64_t n) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) >> (n & 63));
}

// Floating to integer: toward zero, NaN gives 0, out-of-range values saturate.
int32_t d2i(double d);
int64_t d2l(double d);
inline int32_t f2i(float f) {
    return d2i(f);
}
inline int64_t f2l(float f) {
    return d2l(f);
}
// Narrowing of an int to byte, char and short.
inline int32_t i2b(int32_t v) {
    return static_cast<int8_t>(static_cast<uint8_t>(v));
}
inline int32_t i2c(int32_t v) {
    return static_cast<uint16_t>(v);
}
inline int32_t i2s(int32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// Floating remainder as Java's % defines it (the sign of the dividend, truncated quotient).
double drem(double a, double b);
float frem(float a, float b);

// The bit patterns of floats and doubles (NaNs keep their own payload).
uint32_t floatBits(float f);
uint64_t doubleBits(double d);
float floatFromBits(uint32_t b);
double doubleFromBits(uint64_t b);

// Java's string conversions: Integer, Long, Float and Double toString.
std::u16string intText(int32_t v);
std::u16string longText(int64_t v);
std::u16string floatText(float f);
std::u16string doubleText(double d);
std::string floatAscii(float f);
std::string doubleAscii(double d);

}  // namespace kavo::JavaNumbers
