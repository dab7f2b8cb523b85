// JavaNumbers: Java's numeric conversions and its decimal texts of int, long, float and double.
#include "JavaNumbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace kavo::JavaNumbers {

// Gives Java's results where plain C++ casts or library formatting would differ. The conversions
// settle NaN and out-of-range values before casting, and the text functions all pass through
// javaText, which takes its digits and exponent from javaDigits and then picks plain or exponent
// notation.
int32_t d2i(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

int64_t d2l(double d) {
    if (std::isnan(d)) return 0;
    // The bound is 2^63, because the largest int64_t has no exact double; every double below it
    // fits the cast, which would be undefined beyond it.
    if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// fmod truncates the quotient: -5.5 and 2.0 give -1.5, where std::remainder would give 0.5.
double drem(double a, double b) {
    return std::fmod(a, b);
}
float frem(float a, float b) {
    return std::fmod(a, b);
}

uint32_t floatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
uint64_t doubleBits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}
float floatFromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
double doubleFromBits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}

namespace {

std::u16string widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// Splits a scientific text "d.ddde+XX" into its digits and decimal exponent.
void splitScientific(std::string_view s, std::string& digits, int& exponent) {
    digits.clear();
    size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
    exponent = 0;
    // from_chars accepts a minus but no plus before an integer, so the plus is skipped: "1.5e+07"
    // gives digits "15" and exponent 7.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// Chooses Java's digits for a positive finite value: the shortest decimal that rounds to it,
// closest to it; a one-digit answer may be widened to the closest two-digit decimal.
template <typename F>
void javaDigits(F v, std::string& digits, int& exponent) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    splitScientific(std::string_view(buf, r.ptr - buf), digits, exponent);
    if (digits.size() != 1) return;
    // Precision 1 asks for two digits. The smallest double is "5e-324" at its shortest, but
    // "4.9e-324" is closer and reads back equal, so "49" wins; 2.0 gives "2.0", which strips to
    // one digit and stays as it was.
    auto r2 = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 1);
    std::string d2;
    int e2;
    splitScientific(std::string_view(buf, r2.ptr - buf), d2, e2);
    if (d2.size() != 2) return;
    F back;
    std::string text = d2.substr(0, 1) + "." + d2.substr(1) + "e" + std::to_string(e2);
    auto pr = std::from_chars(text.data(), text.data() + text.size(), back);
    if (pr.ec == std::errc() && back == v) {
        digits = d2;
        exponent = e2;
    }
}

template <typename F>
std::string javaText(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // signbit also catches negative zero, which v < 0 would miss, so -0.0 prints as "-0.0".
    std::string out = std::signbit(v) ? "-" : "";
    if (v == 0) return out + "0.0";
    std::string digits;
    int e;
    javaDigits<F>(std::fabs(v), digits, e);
    // Values from 0.001 up to but not including 10^7 are written without an exponent.
    if (e >= -3 && e < 7) {
        if (e >= 0) {
            // The first e + 1 digits form the integer part, padded with zeros: digits "1" with e =
            // 2 give "100.0", and "12345" with e = 3 give "1234.5".
            std::string ip = digits.substr(0, std::min<size_t>(digits.size(), e + 1));
            while (static_cast<int>(ip.size()) < e + 1) ip += '0';
            std::string fp =
                digits.size() > static_cast<size_t>(e + 1) ? digits.substr(e + 1) : "0";
            out += ip + "." + fp;
        } else {
            // Digits "123" with e = -3 get two zeros: "0.00123".
            out += "0." + std::string(-e - 1, '0') + digits;
        }
    } else {
        out += digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0") + "E" +
               std::to_string(e);
    }
    return out;
}

}  // namespace

std::u16string intText(int32_t v) {
    return widen(std::to_string(v));
}
std::u16string longText(int64_t v) {
    return widen(std::to_string(v));
}
std::string floatAscii(float f) {
    return javaText<float>(f);
}
std::string doubleAscii(double d) {
    return javaText<double>(d);
}
std::u16string floatText(float f) {
    return widen(floatAscii(f));
}
std::u16string doubleText(double d) {
    return widen(doubleAscii(d));
}

}  // namespace kavo::JavaNumbers
