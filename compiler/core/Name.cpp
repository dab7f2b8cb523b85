// Name: interning into the shared byte pool through a 16384-chain hash table.
#include "Name.h"

#include <cstring>
#include <memory>
#include <stdexcept>

namespace kavo {

namespace {

struct NamePool {
    std::vector<uint8_t> bytes;
    size_t fill = 0;
    std::vector<Name*> buckets;
    std::vector<std::unique_ptr<Name>> owned;
    Name* dotJava = nullptr;
};

NamePool* pool = nullptr;

NamePool& thePool() {
    if (pool == nullptr) throw std::logic_error("Name used before initStatics");
    return *pool;
}

// Modified UTF-8 of one UTF-16 unit: 1..127 in one byte, 0 and up to 2047 in two, the rest
// (lone surrogates included) in three.
void appendUtf8(std::vector<uint8_t>& out, uint32_t c) {
    if (c >= 1 && c <= 0x7F) {
        out.push_back(static_cast<uint8_t>(c));
    } else if (c <= 0x7FF) {
        out.push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<uint8_t>(0xE0 | (c >> 12)));
        out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
}

int hexValue(uint8_t b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    return -1;
}

// Source bytes with Java escapes to modified UTF-8: "\uXXXX" (any number of u's) becomes the
// character, the one-letter escapes their control characters; any other backslash is dropped.
std::vector<uint8_t> escapesToUtf8(const uint8_t* p, size_t n) {
    std::vector<uint8_t> out;
    out.reserve(n * 2);
    size_t i = 0;
    while (i < n) {
        uint8_t b = p[i];
        if (b == '\\' && i + 1 < n) {
            uint8_t e = p[i + 1];
            int control = e == 'b'   ? 8
                          : e == 'f' ? 12
                          : e == 'n' ? 10
                          : e == 'r' ? 13
                          : e == 't' ? 9
                                     : -1;
            if (control >= 0) {
                out.push_back(static_cast<uint8_t>(control));
                i += 2;
                continue;
            }
            if (e == 'u') {
                size_t j = i + 1;
                while (j < n && p[j] == 'u') ++j;
                if (j + 4 <= n) {
                    uint32_t c = 0;
                    bool ok = true;
                    for (size_t k = 0; k < 4; ++k) {
                        int v = hexValue(p[j + k]);
                        if (v < 0) ok = false;
                        c = c * 16 + static_cast<uint32_t>(v < 0 ? 0 : v);
                    }
                    if (ok) {
                        appendUtf8(out, c);
                        i = j + 4;
                        continue;
                    }
                }
            }
            ++i;  // drop the backslash; the next byte is taken as an ordinary byte
            continue;
        }
        appendUtf8(out, b);
        ++i;
    }
    return out;
}

// Modified UTF-8 to text; a sequence cut short by the end yields what it has so far.
std::u16string utf8ToText(const uint8_t* p, size_t n) {
    std::u16string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        uint32_t b = p[i++];
        if (b < 0xC0) {
            out.push_back(static_cast<char16_t>(b));
        } else if (b < 0xE0) {
            uint32_t c1 = i < n ? p[i++] : 0;
            out.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (c1 & 0x3F)));
        } else {
            uint32_t c1 = i < n ? p[i++] : 0;
            uint32_t c2 = i < n ? p[i++] : 0;
            out.push_back(
                static_cast<char16_t>(((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F)));
        }
    }
    return out;
}

}  // namespace

void Name::initStatics() {
    if (pool != nullptr) return;
    pool = new NamePool;
    pool->bytes.resize(kInitialPoolSize);
    pool->buckets.assign(kBuckets, nullptr);
    pool->dotJava = internByteArray(std::string_view(".java"));
}

Name* Name::dotJava() {
    return thePool().dotJava;
}
size_t Name::poolFill() {
    return thePool().fill;
}
size_t Name::poolSize() {
    return thePool().bytes.size();
}

int32_t Name::hashBytes(const uint8_t* bytes, size_t offset, size_t length) {
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i) {
        auto b = static_cast<int8_t>(bytes[offset + i]);
        h = h * 1664525u + static_cast<uint32_t>(static_cast<int32_t>(b));
    }
    return static_cast<int32_t>(h);
}

Name* Name::internBytes(const uint8_t* bytes, size_t offset, size_t length) {
    NamePool& p = thePool();
    const uint8_t* src = bytes + offset;
    int32_t bucket = hashBytes(bytes, offset, length) & (kBuckets - 1);
    for (Name* n = p.buckets[static_cast<size_t>(bucket)]; n != nullptr; n = n->next_) {
        if (static_cast<size_t>(n->length_) == length &&
            (length == 0 || std::memcmp(p.bytes.data() + n->offset_, src, length) == 0)) {
            return n;
        }
    }
    if (p.fill + length + 1 > static_cast<size_t>(INT32_MAX))
        throw std::length_error("name pool full");
    // Copy first: the source may point into the pool itself (substring, join).
    std::vector<uint8_t> copy(src, src + length);
    size_t size = p.bytes.size();
    while (p.fill + length > size) size *= 2;
    if (size != p.bytes.size()) p.bytes.resize(size);
    auto* name = new Name(static_cast<int32_t>(p.fill), static_cast<int32_t>(length));
    p.owned.emplace_back(name);
    name->next_ = p.buckets[static_cast<size_t>(bucket)];
    p.buckets[static_cast<size_t>(bucket)] = name;
    if (length > 0) std::memcpy(p.bytes.data() + p.fill, copy.data(), length);
    // An empty name still takes one byte, so every name has its own offset.
    p.fill += length == 0 ? 1 : length;
    if (p.fill > p.bytes.size()) p.bytes.resize(p.bytes.size() * 2);
    return name;
}

Name* Name::internByteArray(std::span<const uint8_t> bytes) {
    return internBytes(bytes.data(), 0, bytes.size());
}

Name* Name::internByteArray(std::string_view bytes) {
    return internBytes(reinterpret_cast<const uint8_t*>(bytes.data()), 0, bytes.size());
}

Name* Name::intern(std::u16string_view text) {
    std::vector<uint8_t> utf8;
    utf8.reserve(text.size() * 3);
    for (char16_t c : text) appendUtf8(utf8, c);
    return internBytes(utf8.data(), 0, utf8.size());
}

Name* Name::internSource(const uint8_t* bytes, size_t offset, size_t length) {
    std::vector<uint8_t> utf8 = escapesToUtf8(bytes + offset, length);
    return internBytes(utf8.data(), 0, utf8.size());
}

Name* Name::joinAll(std::span<Name* const> names) {
    NamePool& p = thePool();
    std::vector<uint8_t> all;
    for (const Name* n : names) {
        all.insert(all.end(), p.bytes.begin() + n->offset_,
                   p.bytes.begin() + n->offset_ + n->length_);
    }
    return internBytes(all.data(), 0, all.size());
}

int32_t Name::hash() const {
    return hashBytes(thePool().bytes.data(), static_cast<size_t>(offset_),
                     static_cast<size_t>(length_));
}

void Name::copyBytes(uint8_t* target, size_t targetOffset) const {
    if (length_ > 0)
        std::memcpy(target + targetOffset, thePool().bytes.data() + offset_,
                    static_cast<size_t>(length_));
}

std::vector<uint8_t> Name::getBytes() const {
    const uint8_t* b = thePool().bytes.data() + offset_;
    return std::vector<uint8_t>(b, b + length_);
}

std::string Name::str() const {
    const uint8_t* b = thePool().bytes.data() + offset_;
    return std::string(reinterpret_cast<const char*>(b), static_cast<size_t>(length_));
}

std::u16string Name::toString() const {
    return utf8ToText(thePool().bytes.data() + offset_, static_cast<size_t>(length_));
}

std::vector<uint8_t> Name::toEscapedBytes() const {
    static const char kHex[] = "0123456789ABCDEF";
    std::vector<uint8_t> out;
    for (char16_t c : toString()) {
        const char* esc = c == 8      ? "\\b"
                          : c == 9    ? "\\t"
                          : c == 10   ? "\\n"
                          : c == 12   ? "\\f"
                          : c == 13   ? "\\r"
                          : c == '\\' ? "\\\\"
                                      : nullptr;
        if (esc != nullptr) {
            out.push_back(static_cast<uint8_t>(esc[0]));
            out.push_back(static_cast<uint8_t>(esc[1]));
        } else if (c < 32 || c >= 128) {
            out.push_back('\\');
            out.push_back('u');
            for (int shift = 12; shift >= 0; shift -= 4)
                out.push_back(static_cast<uint8_t>(kHex[(c >> shift) & 0xF]));
        } else {
            out.push_back(static_cast<uint8_t>(c));
        }
    }
    return out;
}

uint8_t Name::byteAt(int32_t index) const {
    if (index < 0 || index >= length_) throw std::out_of_range("Name::byteAt");
    return thePool().bytes[static_cast<size_t>(offset_ + index)];
}

int32_t Name::indexOf(uint8_t b) const {
    const uint8_t* p = thePool().bytes.data() + offset_;
    int32_t i = 0;
    while (i < length_ && p[i] != b) ++i;
    return i;
}

int32_t Name::lastIndexOf(uint8_t b) const {
    const uint8_t* p = thePool().bytes.data() + offset_;
    int32_t i = length_ - 1;
    while (i >= 0 && p[i] != b) --i;
    return i;
}

bool Name::startsWith(const Name* other) const {
    if (other->length_ > length_) return false;
    const uint8_t* p = thePool().bytes.data();
    return std::memcmp(p + offset_, p + other->offset_, static_cast<size_t>(other->length_)) == 0;
}

bool Name::endsWith(const Name* other) const {
    if (other->length_ > length_) return false;
    const uint8_t* p = thePool().bytes.data();
    return std::memcmp(p + offset_ + length_ - other->length_, p + other->offset_,
                       static_cast<size_t>(other->length_)) == 0;
}

Name* Name::substring(int32_t start, int32_t end) const {
    if (start < 0 || start > length_ || end > length_) throw std::out_of_range("Name::substring");
    if (end < start) end = start;
    return internBytes(thePool().bytes.data(), static_cast<size_t>(offset_ + start),
                       static_cast<size_t>(end - start));
}

Name* Name::join(const Name* other) const {
    Name* const both[] = {const_cast<Name*>(this), const_cast<Name*>(other)};
    return joinAll(both);
}

bool Name::matchesFileName(const Name* fileName) const {
#ifdef _WIN32
    constexpr uint8_t kSeparator = '\\';
#else
    constexpr uint8_t kSeparator = '/';
#endif
    int32_t stemEnd = fileName->lastIndexOf('.');
    if (stemEnd < 0 || length_ > stemEnd) return false;
    const uint8_t* p = thePool().bytes.data();
    const uint8_t* stem = p + fileName->offset_;
    const uint8_t* self = p + offset_;
    auto upper = [](uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b; };
    for (int32_t i = 1; i <= length_; ++i) {
        if (upper(self[length_ - i]) != upper(stem[stemEnd - i])) return false;
    }
    int32_t before = stemEnd - length_;
    if (before > 0) {
        uint8_t sep = stem[before - 1];
        if (sep != kSeparator && sep != '/') return false;
    }
    return true;
}

}  // namespace kavo
