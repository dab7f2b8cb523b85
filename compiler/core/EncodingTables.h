// EncodingTables: the byte-to-character tries of the table-driven encodings, unpacked on first use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kavo {

class EncodingTables {
  public:
    // A node holds 256 entries: a code point (>= 0), kInvalid, or a child node -(index + 2).
    static constexpr int32_t kInvalid = -1;
    using Node = std::array<int32_t, 256>;
    struct Trie {
        std::vector<Node> nodes;  // nodes[0] is the root
    };

    // The trie of a table ("Cp1252", "JIS.x0208", ...); null when there is none. Unpacked on the
    // first request and kept for the life of the process.
    static const Trie* find(std::string_view name);

    struct Packed {
        const char* name;
        size_t rawLength;
        const char* base64;
    };
    static const Packed packed[];
    static const size_t packedCount;

    // The byte sequence an encoder takes for a character that has several, where that is not
    // the shortest and lowest one.
    struct Preferred {
        const char* table;
        int32_t codePoint;
        const char* bytes;
    };
    static const Preferred preferred[];
    static const size_t preferredCount;

    // Builds a trie from its serialised form; false when the data is inconsistent.
    static bool unpack(const Packed& p, Trie& out);
};

}  // namespace kavo
