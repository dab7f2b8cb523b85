// EncodingTables' unpacking: base64, raw inflation and the delta-coded trie records.
#include <map>
#include <memory>
#include <string>

#include "EncodingTables.h"
#include "Host.h"

namespace kavo {

namespace {

// Turns a packed table into a trie from byte sequences to code points. On the first request for a
// name, find has unpack decode the base64 text, inflate it to the stated raw length and read
// records through Reader, each a byte prefix followed by delta-coded entries. Reader does not
// throw at the end of the data but clears ok, so the loops test it and unpack returns it.
std::vector<uint8_t> fromBase64(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = value(c);
        // Characters outside the alphabet, such as padding and line breaks, are skipped.
        if (v < 0) continue;
        acc = acc << 6 | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return out;
}

struct Reader {
    const std::vector<uint8_t>& data;
    size_t at = 0;
    bool ok = true;
    uint32_t byte() {
        if (at >= data.size()) {
            ok = false;
            return 0;
        }
        return data[at++];
    }
    uint32_t varint() {
        uint32_t v = 0;
        // Seven bits per byte, lowest first, in at most five bytes: AC 02 gives 0x2C + (2 << 7) =
        // 300.
        for (int shift = 0; shift < 35 && ok; shift += 7) {
            uint32_t b = byte();
            v |= (b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
};

}  // namespace

bool EncodingTables::unpack(const Packed& p, Trie& out) {
    std::vector<uint8_t> deflated = fromBase64(p.base64);
    std::vector<uint8_t> raw(p.rawLength);
    if (!Host::inflateFully(raw, deflated)) return false;
    out.nodes.assign(1, Node{});
    out.nodes[0].fill(kInvalid);
    Reader r{raw};
    // Runs on through all records, while the entry byte restarts at 0 in each.
    int32_t codePoint = 0;
    while (r.ok && r.at < raw.size()) {
        uint32_t prefixLength = r.byte();
        size_t node = 0;
        for (uint32_t i = 0; i < prefixLength && r.ok; i++) {
            uint32_t b = r.byte();
            int32_t& slot = out.nodes[node][b & 0xFF];
            // A code point already ends here, so no longer sequence may pass through it.
            if (slot >= 0) return false;
            if (slot == kInvalid) {
                // With one node the child gets index 1, stored as -3. The slot must be written
                // before emplace_back, which can move the nodes and leave the reference dangling;
                // that is why the entry is read afresh below.
                slot = -static_cast<int32_t>(out.nodes.size()) - 2;
                out.nodes.emplace_back().fill(kInvalid);
            }
            node = static_cast<size_t>(-out.nodes[node][b & 0xFF] - 2);
        }
        uint32_t count = r.varint();
        uint32_t last = 0;
        for (uint32_t i = 0; i < count && r.ok; i++) {
            last += r.varint();
            uint32_t zigzag = r.varint();
            // Zigzag puts the sign in the lowest bit: 0, 1, 2, 3 stand for 0, -1, 1, -2.
            codePoint += static_cast<int32_t>((zigzag >> 1) ^ (0u - (zigzag & 1)));
            if (last > 255 || codePoint < 0 || codePoint > 0x10FFFF) return false;
            out.nodes[node][last] = codePoint;
        }
    }
    return r.ok;
}

const EncodingTables::Trie* EncodingTables::find(std::string_view name) {
    // Unpacked tables, built on first request (the compiler runs on one thread).
    static std::map<std::string, std::unique_ptr<Trie>, std::less<>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second.get();
    for (size_t i = 0; i < packedCount; i++) {
        if (name != packed[i].name) continue;
        auto trie = std::make_unique<Trie>();
        // A failed table is cached as null, so it is not unpacked again.
        if (!unpack(packed[i], *trie)) trie.reset();
        return cache.emplace(std::string(name), std::move(trie)).first->second.get();
    }
    return nullptr;
}

}  // namespace kavo
