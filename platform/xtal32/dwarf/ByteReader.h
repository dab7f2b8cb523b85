// A bounds-checked little-endian cursor over a byte range; a read past the end sets bad and
// answers 0, so a damaged section never reads outside its bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace xtal {

class ByteReader {
  public:
    ByteReader() = default;
    ByteReader(const uint8_t* begin, size_t size) : p_(begin), begin_(begin), end_(begin + size) {}

    bool bad() const { return bad_; }
    bool atEnd() const { return p_ >= end_; }
    size_t offset() const { return size_t(p_ - begin_); }
    size_t left() const { return size_t(end_ - p_); }
    const uint8_t* here() const { return p_; }
    // Moves to offset from the start; an offset outside sets bad.
    void seek(uint64_t off) {
        if (off > uint64_t(end_ - begin_)) {
            fail();
            return;
        }
        p_ = begin_ + off;
    }
    void skip(uint64_t n) {
        if (n > left()) {
            fail();
            return;
        }
        p_ += n;
    }
    // A reader over the next n bytes, which this one skips.
    ByteReader sub(uint64_t n) {
        if (n > left()) {
            fail();
            return ByteReader();
        }
        ByteReader r(p_, size_t(n));
        p_ += n;
        return r;
    }

    uint8_t u8() { return uint8_t(fixed(1)); }
    uint16_t u16() { return uint16_t(fixed(2)); }
    uint32_t u24() { return uint32_t(fixed(3)); }
    uint32_t u32() { return uint32_t(fixed(4)); }
    uint64_t u64() { return fixed(8); }
    uint64_t sized(int n) { return fixed(n); }
    int8_t s8() { return int8_t(u8()); }

    uint64_t uleb() {
        uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            if (p_ >= end_) return fail(), 0;
            uint8_t b = *p_++;
            if (shift < 64) v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
    }
    int64_t sleb() {
        uint64_t v = 0;
        int shift = 0;
        uint8_t b = 0;
        do {
            if (p_ >= end_) return fail(), 0;
            b = *p_++;
            if (shift < 64) v |= uint64_t(b & 0x7f) << shift;
            shift += 7;
        } while (b & 0x80);
        if (shift < 64 && (b & 0x40)) v |= ~uint64_t(0) << shift;
        return int64_t(v);
    }
    // A 0-terminated string; none (and bad) when it runs past the end.
    const char* cstr() {
        const void* z = std::memchr(p_, 0, left());
        if (!z) return fail(), nullptr;
        const char* s = reinterpret_cast<const char*>(p_);
        p_ = static_cast<const uint8_t*>(z) + 1;
        return s;
    }

  private:
    uint64_t fixed(int n) {
        if (size_t(n) > left()) return fail(), 0;
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t(p_[i]) << (8 * i);
        p_ += n;
        return v;
    }
    void fail() {
        bad_ = true;
        p_ = end_;
    }

    const uint8_t* p_ = nullptr;
    const uint8_t* begin_ = nullptr;
    const uint8_t* end_ = nullptr;
    bool bad_ = false;
};

// A string at an offset of a string section; none when outside or unterminated.
inline const char* stringAt(const uint8_t* sec, size_t size, uint64_t off) {
    if (!sec || off >= size) return nullptr;
    if (!std::memchr(sec + off, 0, size - size_t(off))) return nullptr;
    return reinterpret_cast<const char*>(sec + off);
}

}  // namespace xtal
