// SourceEncoder's converters: inverted table tries, JIS with its escape sequences, UTF-8, UTF-16.
#include "SourceEncoder.h"

#include <map>
#include <optional>

#include "EncodingTables.h"

namespace kavo {

namespace {

using Out = std::vector<uint8_t>;

const char kHex[] = "0123456789abcdef";

bool isHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Walks the text by code point; a lone surrogate is passed as -1 with its unit.
template <typename F>
void eachCodePoint(const std::u16string& text, F f) {
    // Pairs are joined so that callers can look up whole code points: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. The extra i++ skips the low half, which would otherwise be
    // reported as a lone surrogate.
    for (size_t i = 0; i < text.size(); i++) {
        char16_t c = text[i];
        if (isHigh(c) && i + 1 < text.size() && isLow(text[i + 1])) {
            f(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00), u"");
            i++;
        } else if (isHigh(c) || isLow(c)) {
            f(-1, std::u16string(1, c));
        } else {
            f(static_cast<int32_t>(c), u"");
        }
    }
}

std::string escapeOf(char16_t c) {
    return {'\\', 'u', kHex[c >> 12 & 15], kHex[c >> 8 & 15], kHex[c >> 4 & 15], kHex[c & 15]};
}

// The byte sequence of each code point: the shortest (the lowest among equals) unless the table
// prefers another.
using Inverse = std::map<int32_t, std::string>;

// Walks the trie from the root with an explicit stack, carrying the bytes taken so far, and
// records a sequence at every entry that holds a code point. The visiting order does not matter,
// because each candidate is compared with the best one so far.
Inverse build(const EncodingTables::Trie& trie, std::string_view name) {
    Inverse best;
    std::vector<std::pair<size_t, std::string>> work{{0, ""}};
    while (!work.empty()) {
        // A copy, not a reference: pop_back destroys the element, and emplace_back below may move
        // the others.
        auto [node, prefix] = work.back();
        work.pop_back();
        for (int b = 0; b < 256; b++) {
            int32_t v = trie.nodes[node][b];
            std::string seq = prefix + static_cast<char>(b);
            if (v >= 0) {
                auto it = best.find(v);
                // Length is compared first, then the bytes as unsigned values; plain char may be
                // signed and would put 0x80 and above before ASCII.
                auto key = [](const std::string& s) {
                    return std::make_pair(s.size(), std::basic_string<uint8_t>(s.begin(), s.end()));
                };
                if (it == best.end() || key(seq) < key(it->second)) best[v] = seq;
            } else if (v != EncodingTables::kInvalid) {
                work.emplace_back(static_cast<size_t>(-v - 2), seq);
            }
        }
    }
    // Runs after the walk so that a preferred sequence replaces whatever the comparison chose,
    // even a shorter one.
    for (size_t i = 0; i < EncodingTables::preferredCount; i++) {
        const auto& p = EncodingTables::preferred[i];
        if (name == p.table) best[p.codePoint] = p.bytes;
    }
    return best;
}

// The inverse of a table, built on first use and kept (the compiler runs on one thread).
const Inverse& invert(const EncodingTables::Trie& trie, std::string_view name) {
    // Encoders keep references and pointers to these maps. That works because std::map does not
    // move its elements when others are added, and nothing is ever erased here. The key is the
    // name alone, so a name has to stand for the same trie on every call.
    static std::map<std::string, Inverse, std::less<>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(std::string(name), build(trie, name)).first;
    return it->second;
}

// Single-table encodings: each code point is looked up in the inverse map and its bytes are
// copied. What has no entry is escaped in UTF-16 units, so a code point above U+FFFF comes out as
// two escapes.
class TableEncoder : public SourceEncoder {
  public:
    TableEncoder(const EncodingTables::Trie& trie, std::string_view name)
        : map(invert(trie, name)) {}
    Out encode(const std::u16string& text) override {
        Out out;
        eachCodePoint(text, [&](int32_t cp, const std::u16string& lone) {
            // A lone surrogate arrives as -1 and skips the lookup; its unit is in lone.
            auto it = cp >= 0 ? map.find(cp) : map.end();
            if (it != map.end()) {
                out.insert(out.end(), it->second.begin(), it->second.end());
                return;
            }
            std::u16string units = lone;
            if (cp >= 0x10000) {
                units = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                         static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
            } else if (cp >= 0) {
                units = std::u16string(1, static_cast<char16_t>(cp));
            }
            for (char16_t u : units) {
                for (char e : escapeOf(u)) {
                    // The escape's own characters go through the table too, as the encoding may
                    // place them at other byte values than ASCII; without an entry the ASCII byte
                    // is written.
                    auto m = map.find(e);
                    if (m != map.end())
                        out.insert(out.end(), m->second.begin(), m->second.end());
                    else
                        out.push_back(static_cast<uint8_t>(e));
                }
            }
        });
        return out;
    }

  private:
    const Inverse& map;
};

// JIS: ASCII where it maps, else the two-byte set, JIS-Roman or katakana, each behind its
// escape sequence; the text ends in ASCII.
class JisEncoder : public SourceEncoder {
  public:
    // Both pointers are borrowed: the escape is a string literal and the map belongs to the cache
    // in invert.
    struct Mode {
        const char* escape;
        const Inverse* map;
    };
    explicit JisEncoder(std::vector<Mode> m) : modes(std::move(m)) {}
    Out encode(const std::u16string& text) override {
        Out out;
        // The mode the reader of the output would be in. It starts at ASCII, so text that begins
        // in ASCII gets no escape sequence in front.
        size_t current = 0;
        // Writes one code point in the first mode that maps it, and answers false with nothing
        // written when none does. The search starts at modes[0] every time, so a character that
        // several modes map always takes the earliest, whatever the current mode is.
        auto put = [&](int32_t cp) -> bool {
            for (size_t m = 0; m < modes.size(); m++) {
                auto it = modes[m].map->find(cp);
                if (it == modes[m].map->end()) continue;
                // The escape sequence is written on a change of mode only, so a run of two-byte
                // characters has one in front of the whole run.
                if (m != current) {
                    for (const char* e = modes[m].escape; *e; e++) out.push_back(uint8_t(*e));
                    current = m;
                }
                out.insert(out.end(), it->second.begin(), it->second.end());
                return true;
            }
            return false;
        };
        eachCodePoint(text, [&](int32_t cp, const std::u16string& lone) {
            if (cp >= 0 && put(cp)) return;
            // For a lone surrogate cp is -1 and the unit comes from lone. The value made from cp
            // here is right up to U+FFFF; larger code points are replaced by their pair just
            // below.
            std::u16string units = lone.empty() ? std::u16string(1, char16_t(cp)) : lone;
            if (cp >= 0x10000) {
                units = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                         static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
            }
            for (char16_t u : units) {
                // Going through put also writes the switch of mode that the escape's characters
                // need after, say, a two-byte character.
                for (char e : escapeOf(u)) put(e);
            }
        });
        if (current != 0) {
            for (const char* e = modes[0].escape; *e; e++) out.push_back(uint8_t(*e));
        }
        return out;
    }

  private:
    std::vector<Mode> modes;  // modes[0] is ASCII
};

// UTF-8 maps every code point, so the escape is needed for lone surrogates alone, which have no
// valid UTF-8 form.
class Utf8Encoder : public SourceEncoder {
  public:
    Out encode(const std::u16string& text) override {
        Out out;
        // The lead byte takes the top bits and each further byte six more: 0x20AC gives E2 82 AC.
        // The escape's ASCII characters take the one-byte branch.
        auto put = [&](uint32_t c) {
            if (c < 0x80) {
                out.push_back(uint8_t(c));
            } else if (c < 0x800) {
                out.push_back(uint8_t(0xC0 | c >> 6));
                out.push_back(uint8_t(0x80 | (c & 0x3F)));
            } else if (c < 0x10000) {
                out.push_back(uint8_t(0xE0 | c >> 12));
                out.push_back(uint8_t(0x80 | (c >> 6 & 0x3F)));
                out.push_back(uint8_t(0x80 | (c & 0x3F)));
            } else {
                out.push_back(uint8_t(0xF0 | c >> 18));
                out.push_back(uint8_t(0x80 | (c >> 12 & 0x3F)));
                out.push_back(uint8_t(0x80 | (c >> 6 & 0x3F)));
                out.push_back(uint8_t(0x80 | (c & 0x3F)));
            }
        };
        eachCodePoint(text, [&](int32_t cp, const std::u16string& lone) {
            if (cp >= 0)
                put(static_cast<uint32_t>(cp));
            else
                for (char e : escapeOf(lone[0])) put(uint8_t(e));
        });
        return out;
    }
};

// UTF-16 with a byte-order mark in front.
class Utf16Encoder : public SourceEncoder {
  public:
    explicit Utf16Encoder(bool bigEndian) : big(bigEndian) {}
    Out encode(const std::u16string& text) override {
        Out out;
        auto put = [&](char16_t u) {
            out.push_back(uint8_t(big ? u >> 8 : u & 0xFF));
            out.push_back(uint8_t(big ? u & 0xFF : u >> 8));
        };
        // The mark goes through put like any unit, so it comes out as FE FF or FF FE to match the
        // byte order. Empty text still gets it.
        put(0xFEFF);
        for (size_t i = 0; i < text.size(); i++) {
            char16_t c = text[i];
            bool paired = isHigh(c) && i + 1 < text.size() && isLow(text[i + 1]);
            if (paired) {
                put(c);
                // Both halves are written unchanged, and ++i keeps the low one from being seen as
                // a lone surrogate in the next round.
                put(text[++i]);
            } else if (isHigh(c) || isLow(c)) {
                // Each character of the escape is a full 16-bit unit, so one lone surrogate takes
                // twelve bytes.
                for (char e : escapeOf(c)) put(char16_t(e));
            } else {
                put(c);
            }
        }
        return out;
    }

  private:
    bool big;
};

}  // namespace

std::unique_ptr<SourceEncoder> SourceEncoder::forName(std::string_view name) {
    if (name == "UTF8") return std::make_unique<Utf8Encoder>();
    if (name == "Unicode" || name == "UnicodeBig") return std::make_unique<Utf16Encoder>(true);
    if (name == "UnicodeLittle") return std::make_unique<Utf16Encoder>(false);
    if (name == "JIS") {
        // The order is the encoder's preference, and ASCII has to stay first: encode starts and
        // ends in modes[0]. It differs from the decoder's order, which follows its Mode values.
        static const struct {
            const char* table;
            const char* escape;
        } kModes[] = {{"JIS.ascii", "\x1b(B"},
                      {"JIS.x0208", "\x1b$B"},
                      {"JIS.roman", "\x1b(J"},
                      {"JIS.kana", "\x1b(I"}};
        std::vector<JisEncoder::Mode> modes;
        for (const auto& m : kModes) {
            const EncodingTables::Trie* t = EncodingTables::find(m.table);
            if (!t) return nullptr;
            modes.push_back({m.escape, &invert(*t, m.table)});
        }
        return std::make_unique<JisEncoder>(std::move(modes));
    }
    // Names with a dot are single JIS modes, whose bytes could not be read without the escape
    // sequences around them.
    if (name.find('.') != std::string_view::npos) return nullptr;
    const EncodingTables::Trie* trie = EncodingTables::find(name);
    if (!trie) return nullptr;
    // The name goes along with the trie because it selects the preferred sequences and is the
    // cache key.
    return std::make_unique<TableEncoder>(*trie, name);
}

}  // namespace kavo
