// Name: interning into the shared byte pool through a chained hash table that grows.
#include "Name.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "TextCodec.h"

namespace kavo {

namespace {

// Names are made in blocks of this many, never freed (names are immortal).
constexpr size_t kNamesPerBlock = 1024;

// The one store behind all names: their text lies end to end in bytes, the Name objects lie in
// blocks, and buckets chains them by hash. internBytes looks a name up here and adds it when
// absent; the other interning methods convert or gather bytes and end there. Names hold offsets,
// not pointers, because bytes may move when it grows, so a raw pointer into it is good only until
// the next intern.
struct NamePool {
    std::vector<uint8_t> bytes;
    size_t fill = 0;
    // Chains by the high bits of a mixed hash (the low bits of the byte hash repeat for names
    // that differ in their first characters only).
    std::vector<Name*> buckets;
    // Right shift that leaves just enough top bits to index buckets; it must change together with
    // the size of buckets.
    int shift = 0;
    size_t count = 0;
    struct Block {
        alignas(Name) unsigned char storage[kNamesPerBlock][sizeof(Name)];
    };
    // Each block is held by pointer, so growing this vector never moves a Name and the pointers
    // handed out stay valid.
    std::vector<std::unique_ptr<Block>> blocks;
    // Starts as if a block were full, so the first intern allocates one.
    size_t usedInBlock = kNamesPerBlock;
    Name* dotJava = nullptr;
};

size_t bucketOf(uint32_t hash, int shift) {
    // The product wraps modulo 2^32 and the shift keeps its top bits: with shift 18 the index runs
    // from 0 to 16383.
    return static_cast<size_t>((hash * 0x9E3779B1u) >> shift);
}

// Expects a power of two: 16384 buckets give 14 bits and a shift of 18.
int shiftFor(size_t buckets) {
    int bits = 0;
    while ((size_t{1} << bits) < buckets) ++bits;
    return 32 - bits;
}

NamePool* pool = nullptr;

NamePool& thePool() {
    if (pool == nullptr) throw std::logic_error("Name used before initStatics");
    return *pool;
}

}  // namespace

void Name::initStatics() {
    if (pool != nullptr) return;
    pool = new NamePool;
    pool->bytes.resize(kInitialPoolSize);
    pool->buckets.assign(kBuckets, nullptr);
    pool->shift = shiftFor(kBuckets);
    // Must come last, since interning reads the pool pointer, the buckets and the shift set above.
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
size_t Name::nameCount() {
    return thePool().count;
}
size_t Name::bucketCount() {
    return thePool().buckets.size();
}

int32_t Name::hashBytes(const uint8_t* bytes, size_t offset, size_t length) {
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i) {
        // Bytes count as signed, so 0xC3 adds -61 modulo 2^32; "ab" gives 97 * 1664525 + 98 =
        // 161459023.
        auto b = static_cast<int8_t>(bytes[offset + i]);
        h = h * 1664525u + static_cast<uint32_t>(static_cast<int32_t>(b));
    }
    return static_cast<int32_t>(h);
}

Name* Name::internBytes(const uint8_t* bytes, size_t offset, size_t length) {
    NamePool& p = thePool();
    const uint8_t* src = bytes + offset;
    const auto hash = static_cast<uint32_t>(hashBytes(bytes, offset, length));
    Name** chain = &p.buckets[bucketOf(hash, p.shift)];
    for (Name* n = *chain; n != nullptr; n = n->next_) {
        // Lengths are compared first, so memcmp reads exactly one name's bytes; for length 0 it is
        // skipped, and src may then be null.
        if (static_cast<size_t>(n->length_) == length &&
            (length == 0 || std::memcmp(p.bytes.data() + n->offset_, src, length) == 0)) {
            return n;
        }
    }
    // Offsets and lengths are stored as int32_t, so the pool must stay within that range. The
    // extra byte covers an empty name, which uses one.
    if (p.fill + length + 1 > static_cast<size_t>(INT32_MAX))
        throw std::length_error("name pool full");
    size_t size = p.bytes.size();
    while (p.fill + length + 1 > size) size *= 2;
    if (size != p.bytes.size()) {
        // The source may lie in the pool itself (substring, join): find it again after the move.
        const auto at = reinterpret_cast<uintptr_t>(src);
        const auto base = reinterpret_cast<uintptr_t>(p.bytes.data());
        const bool inPool = at >= base && at < base + p.bytes.size();
        p.bytes.resize(size);
        if (inPool) src = p.bytes.data() + (at - base);
    }
    if (p.usedInBlock == kNamesPerBlock) {
        p.blocks.push_back(std::make_unique<NamePool::Block>());
        p.usedInBlock = 0;
    }
    auto* name = new (p.blocks.back()->storage[p.usedInBlock++])
        Name(static_cast<int32_t>(p.fill), static_cast<int32_t>(length));
    name->next_ = *chain;
    *chain = name;
    // The bytes must be in place before the rehash below, which recomputes each hash from the
    // pool.
    if (length > 0) std::memmove(p.bytes.data() + p.fill, src, length);
    // An empty name still takes one byte, so every name has its own offset.
    p.fill += length == 0 ? 1 : length;
    // The 16385th name is the first to pass 16384 chains; the table then becomes 32768 and the
    // shift 17.
    if (++p.count > p.buckets.size()) {
        // Rehash into twice the chains; the order within a chain does not matter.
        std::vector<Name*> old(p.buckets.size() * 2, nullptr);
        old.swap(p.buckets);
        p.shift = shiftFor(p.buckets.size());
        for (Name* n : old) {
            while (n != nullptr) {
                // Saved first, because linking n into its new chain overwrites next_.
                Name* next = n->next_;
                Name*& head = p.buckets[bucketOf(static_cast<uint32_t>(n->hash()), p.shift)];
                n->next_ = head;
                head = n;
                n = next;
            }
        }
    }
    return name;
}

Name* Name::internByteArray(std::span<const uint8_t> bytes) {
    return internBytes(bytes.data(), 0, bytes.size());
}

Name* Name::internByteArray(std::string_view bytes) {
    return internBytes(reinterpret_cast<const uint8_t*>(bytes.data()), 0, bytes.size());
}

Name* Name::intern(std::u16string_view text) {
    return internByteArray(std::string_view(TextCodec::toUtf8(std::u16string(text))));
}

Name* Name::internSource(const uint8_t* bytes, size_t offset, size_t length) {
    return internByteArray(std::string_view(TextCodec::escapesToUtf8(bytes + offset, length)));
}

Name* Name::joinAll(std::span<Name* const> names) {
    NamePool& p = thePool();
    size_t total = 0;
    // Summing first picks the buffer: "java" and ".lang" need 4 + 5 = 9 bytes and stay on the
    // stack, while 257 bytes go to the vector.
    for (const Name* n : names) total += static_cast<size_t>(n->length_);
    // Qualified names are short: join them on the stack, longer ones in a vector.
    uint8_t local[256];
    std::vector<uint8_t> large;
    uint8_t* all = local;
    if (total > sizeof local) {
        large.resize(total);
        all = large.data();
    }
    size_t at = 0;
    for (const Name* n : names) {
        if (n->length_ > 0)
            std::memcpy(all + at, p.bytes.data() + n->offset_, static_cast<size_t>(n->length_));
        at += static_cast<size_t>(n->length_);
    }
    return internBytes(all, 0, total);
}

// Recomputed from the pool bytes on each call, as a Name does not store it; it must equal the hash
// internBytes used to choose the chain.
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
    return TextCodec::utf8ToString(thePool().bytes.data() + offset_, static_cast<size_t>(length_));
}

std::vector<uint8_t> Name::toEscapedBytes() const {
    std::string escaped = TextCodec::toEscapedBytes(toString());
    return std::vector<uint8_t>(escaped.begin(), escaped.end());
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
    // A reversed range yields the empty name rather than an error; a negative end lands here too.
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
    // A file name without a dot never matches, and neither does a name longer than the stem, which
    // keeps stem[stemEnd - i] at index 0 or above.
    if (stemEnd < 0 || length_ > stemEnd) return false;
    const uint8_t* p = thePool().bytes.data();
    const uint8_t* stem = p + fileName->offset_;
    const uint8_t* self = p + offset_;
    auto upper = [](uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b; };
    for (int32_t i = 1; i <= length_; ++i) {
        if (upper(self[length_ - i]) != upper(stem[stemEnd - i])) return false;
    }
    // For Foo and src/foo.java the dot is at 7, so before is 4 and stem[3] is the separator; for
    // MyFoo.java before is 2 and stem[1] is y, so the match fails.
    int32_t before = stemEnd - length_;
    if (before > 0) {
        uint8_t sep = stem[before - 1];
        if (sep != kSeparator && sep != '/') return false;
    }
    return true;
}

}  // namespace kavo
