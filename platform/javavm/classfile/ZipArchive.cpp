// Zip archive reading: end record search, central directory walk, inflation through zlib.
#include "ZipArchive.h"

#include <zlib.h>

namespace javavm {
namespace {
// Reads a zip archive from memory, answering false for malformed input. open finds the end record
// by searching backwards, then walks the central directory into entries_. read finds only names
// that open has entered, so open comes first; it follows an entry to its local header, then copies
// or inflates the data and checks the CRC.
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

bool ZipArchive::open() {
    const size_t n = bytes_.size();
    if (n < 22) return false;
    // The end record lies within the last 22 + 65535 bytes (its comment is at most 65535 long).
    size_t lowest = n > 22 + 65535 ? n - 22 - 65535 : 0;
    size_t end = SIZE_MAX;
    // The decrement in the condition makes n - 22 the first position tried and lowest the last.
    for (size_t i = n - 22 + 1; i-- > lowest;) {
        // The comment must end exactly at the end of the archive, which weeds out chance
        // signatures: with n = 100, a record at 70 needs a comment length of 8.
        if (le32(&bytes_[i]) == 0x06054b50 && i + 22 + le16(&bytes_[i + 20]) == n) {
            end = i;
            break;
        }
    }
    if (end == SIZE_MAX) return false;
    uint32_t count = le16(&bytes_[end + 10]);
    uint32_t dirSize = le32(&bytes_[end + 12]);
    uint32_t dirOffset = le32(&bytes_[end + 16]);
    if (dirOffset > end || dirSize > end - dirOffset) return false;
    size_t p = dirOffset;
    const size_t dirEnd = size_t(dirOffset) + dirSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (dirEnd - p < 46 || le32(&bytes_[p]) != 0x02014b50) return false;
        const uint8_t* h = &bytes_[p];
        Entry e{le16(h + 10), le32(h + 16), le32(h + 20), le32(h + 24), le32(h + 42)};
        size_t nameLen = le16(h + 28), extra = le16(h + 30), comment = le16(h + 32);
        // Keeps p at or below dirEnd, so the subtraction at the top of the loop cannot wrap.
        if (dirEnd - p - 46 < nameLen + extra + comment) return false;
        // emplace keeps the first entry when a name occurs twice.
        entries_.emplace(std::string(reinterpret_cast<const char*>(h + 46), nameLen), e);
        p += 46 + nameLen + extra + comment;
    }
    return true;
}

bool ZipArchive::read(const std::string& name, std::vector<uint8_t>& out) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return false;
    const Entry& e = it->second;
    const size_t n = bytes_.size();
    if (e.localOffset > n || n - e.localOffset < 30 || le32(&bytes_[e.localOffset]) != 0x04034b50)
        return false;
    // The local header's own name and extra lengths are used, as its extra field may differ from
    // the directory's.
    size_t data = size_t(e.localOffset) + 30 + le16(&bytes_[e.localOffset + 26]) +
                  le16(&bytes_[e.localOffset + 28]);
    // Sizes above 64 MiB are refused before out is allocated.
    if (data > n || n - data < e.compressedSize || e.size > (64u << 20)) return false;
    out.assign(e.size, 0);
    if (e.method == 0) {
        if (e.compressedSize != e.size) return false;
        std::copy(bytes_.begin() + data, bytes_.begin() + data + e.size, out.begin());
    } else if (e.method == 8) {
        z_stream z{};
        // Negative window bits select raw deflate data, which is how zip stores it, without a zlib
        // header.
        if (inflateInit2(&z, -15) != Z_OK) return false;
        z.next_in = const_cast<Bytef*>(&bytes_[data]);
        z.avail_in = e.compressedSize;
        uint8_t dummy = 0;
        // An empty vector's data() may be null, which inflate refuses as an output pointer.
        z.next_out = e.size ? out.data() : &dummy;
        z.avail_out = e.size;
        int rc = inflate(&z, Z_FINISH);
        bool ok = rc == Z_STREAM_END && z.total_out == e.size;
        inflateEnd(&z);
        if (!ok) return false;
    } else {
        return false;
    }
    // On a mismatch out still holds the decoded bytes, so use it only when the answer is true.
    return crc32(0, out.data(), uInt(out.size())) == e.crc;
}

}  // namespace javavm
