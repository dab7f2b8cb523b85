// SourceDecoder's converters: table tries, the JIS escape-sequence modes, UTF-8 and UTF-16.
#include "SourceDecoder.h"

#include <cstring>

#include "EncodingTables.h"
#include "IOFault.h"

namespace kavo {

namespace {

// Turns source bytes into UTF-16 through one of four converters that SourceDecoder::forName picks
// by exact name. Table encodings and JIS share a trie walk, with JIS choosing the trie by its
// current mode, while UTF-8 and UTF-16 work by arithmetic on the bytes. Each decode call keeps its
// position and mode in locals, so a decoder can be used again and starts fresh. Bad input ends in
// an exception that carries the byte offset where the failing sequence starts, and no partial text
// is returned.
[[noreturn]] void malformed(size_t at) {
    throw MalformedInputFault("malformed input at byte " + std::to_string(at));
}

void append(std::u16string& out, int32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Above U+FFFF the code point becomes a surrogate pair. For 0x1F600 the rest is 0xF600:
        // its upper ten bits are 0x3D and its lower ten 0x200, which gives D83D DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Walks one character's bytes through a trie from index i; answers the index after them.
size_t decodeOne(const EncodingTables::Trie& trie, const uint8_t* b, size_t length, size_t i,
                 std::u16string& out) {
    size_t start = i;
    const EncodingTables::Node* node = &trie.nodes[0];
    while (i < length) {
        // An entry of 0 or more is the finished code point; a negative one other than kInvalid
        // points to the next node as -v - 2, so -3 leads to node 1 and -5 to node 3.
        int32_t v = (*node)[b[i++]];
        if (v >= 0) {
            append(out, v);
            return i;
        }
        if (v == EncodingTables::kInvalid) break;
        node = &trie.nodes[static_cast<size_t>(-v - 2)];
    }
    // Reached on an invalid entry and also when the input ends inside a character. The offset
    // reported is that of the character's first byte, not of the byte that failed.
    malformed(start);
}

// Stateless single- and multi-byte encodings: one trie.
class TableDecoder : public SourceDecoder {
  public:
    // Keeps a reference, so the trie has to outlive the decoder.
    explicit TableDecoder(const EncodingTables::Trie& t) : trie(t) {}
    std::u16string decode(const uint8_t* b, size_t length) override {
        std::u16string out;
        out.reserve(length);
        // decodeOne either moves i forward by at least one byte or throws, so the loop ends.
        for (size_t i = 0; i < length;) i = decodeOne(trie, b, length, i, out);
        return out;
    }

  private:
    const EncodingTables::Trie& trie;
};

// JIS: escape sequences select ASCII, JIS-Roman, half-width katakana or the two-byte set;
// shift-out remembers the mode and selects the katakana of the shift table, shift-in returns
// to the remembered mode (ASCII before any shift-out).
class JisDecoder : public SourceDecoder {
  public:
    // The values index the tables, so the order has to match kModes in forName; ModeCount is the
    // array size, not a mode.
    enum Mode { Ascii, Roman, Kana, X0208, Shift, ModeCount };
    explicit JisDecoder(const EncodingTables::Trie* const (&t)[ModeCount]) {
        for (int m = 0; m < ModeCount; m++) tables[m] = t[m];
    }
    std::u16string decode(const uint8_t* b, size_t length) override {
        static const struct {
            const char* bytes;
            Mode mode;
        } kEscapes[] = {{"\x1b(B", Ascii},
                        {"\x1b(J", Roman},
                        {"\x1b(I", Kana},
                        {"\x1b$@", X0208},
                        {"\x1b$B", X0208}};
        std::u16string out;
        Mode mode = Ascii, previous = Ascii;
        size_t i = 0;
        while (i < length) {
            uint8_t c = b[i];
            if (c == 0x1B) {
                bool known = false;
                for (const auto& e : kEscapes) {
                    // The length test comes first so that an escape cut off by the end is not read
                    // past the range; it stays unknown and is reported as malformed.
                    if (length - i >= 3 && std::memcmp(b + i, e.bytes, 3) == 0) {
                        mode = e.mode;
                        known = true;
                    }
                }
                if (!known) malformed(i);
                i += 3;
            } else if (c == 0x0E) {
                // Mode changes write no text. The saved mode is what a later shift-in restores, so
                // after ESC ( J and a shift-out, shift-in goes back to Roman.
                previous = mode;
                mode = Shift;
                i++;
            } else if (c == 0x0F) {
                mode = previous;
                i++;
            } else {
                i = decodeOne(*tables[mode], b, length, i, out);
            }
        }
        return out;
    }

  private:
    const EncodingTables::Trie* tables[ModeCount];
};

// UTF-8 as the standard defines it: no overlong forms, no surrogates, nothing above U+10FFFF.
class Utf8Decoder : public SourceDecoder {
  public:
    std::u16string decode(const uint8_t* b, size_t length) override {
        std::u16string out;
        // Enough for any input: one to three bytes give one unit and four bytes give two.
        out.reserve(length);
        size_t i = 0;
        while (i < length) {
            uint32_t c = b[i];
            if (c < 0x80) {
                out += static_cast<char16_t>(c);
                i++;
                continue;
            }
            size_t n;
            // The allowed range of the second byte. It is narrowed below for four lead bytes;
            // later bytes take the full 0x80 to 0xBF.
            uint32_t low = 0x80, high = 0xBF;
            // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII
            // characters.
            if (c >= 0xC2 && c <= 0xDF) {
                n = 1;
                c &= 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                n = 2;
                // Below 0xA0 the result would fit in two bytes (E0 80 80 would be 0), so it would
                // be overlong.
                if (c == 0xE0) low = 0xA0;
                // ED A0 80 would be U+D800, the first surrogate; stopping at 0x9F ends the range
                // at U+D7FF.
                if (c == 0xED) high = 0x9F;
                c &= 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                n = 3;
                // F0 needs at least 0x90 to reach U+10000, and F4 at most 0x8F to stay within
                // U+10FFFF.
                if (c == 0xF0) low = 0x90;
                if (c == 0xF4) high = 0x8F;
                c &= 0x07;
            } else {
                malformed(i);
            }
            // i is below length here, so the unsigned subtraction cannot wrap. This check also
            // makes the reads of b[i + k] stay in range.
            if (length - i - 1 < n) malformed(i);
            for (size_t k = 1; k <= n; k++) {
                uint32_t t = b[i + k];
                if (t < (k == 1 ? low : 0x80) || t > (k == 1 ? high : 0xBF)) malformed(i);
                // Each trailing byte adds six bits. E2 82 AC starts as 0x02, becomes 0x82 and then
                // 0x20AC.
                c = c << 6 | (t & 0x3F);
            }
            append(out, static_cast<int32_t>(c));
            i += n + 1;
        }
        return out;
    }
};

// UTF-16 with an optional byte-order mark at the start (consumed), else the default order.
class Utf16Decoder : public SourceDecoder {
  public:
    explicit Utf16Decoder(bool bigEndianByDefault) : bigByDefault(bigEndianByDefault) {}
    std::u16string decode(const uint8_t* b, size_t length) override {
        std::u16string out;
        // An odd length leaves half a unit at the end, so it is refused before anything is
        // decoded; the pair reads below rely on an even length.
        if (length % 2 != 0) malformed(length - 1);
        out.reserve(length / 2);
        bool big = bigByDefault;
        size_t i = 0;
        if (length >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) {
            big = b[0] == 0xFE;
            i = 2;
        }
        for (; i < length; i += 2) {
            char16_t u = big ? static_cast<char16_t>(b[i] << 8 | b[i + 1])
                             : static_cast<char16_t>(b[i + 1] << 8 | b[i]);
            bool lowNext = false;
            // A high surrogate needs two more bytes after its own. At the end of the text lowNext
            // stays false and the lone surrogate is malformed.
            if (u >= 0xD800 && u <= 0xDBFF && i + 3 < length) {
                char16_t next = big ? static_cast<char16_t>(b[i + 2] << 8 | b[i + 3])
                                    : static_cast<char16_t>(b[i + 3] << 8 | b[i + 2]);
                lowNext = next >= 0xDC00 && next <= 0xDFFF;
            }
            if (u >= 0xDC00 && u <= 0xDFFF) malformed(i);
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (!lowNext) malformed(i);
                out += u;
                // Steps onto the low surrogate, which the shared append below writes; the loop's
                // own step then passes it.
                i += 2;
                u = big ? static_cast<char16_t>(b[i] << 8 | b[i + 1])
                        : static_cast<char16_t>(b[i + 1] << 8 | b[i]);
            }
            out += u;
        }
        return out;
    }

  private:
    bool bigByDefault;
};

}  // namespace

// Knows converter names only, not aliases such as "UTF-8"; SourceEncoding translates those before
// it calls here.
std::unique_ptr<SourceDecoder> SourceDecoder::forName(std::string_view name) {
    if (name == "UTF8") return std::make_unique<Utf8Decoder>();
    if (name == "Unicode" || name == "UnicodeBig") return std::make_unique<Utf16Decoder>(true);
    if (name == "UnicodeLittle") return std::make_unique<Utf16Decoder>(false);
    if (name == "JIS") {
        static const char* const kModes[] = {"JIS.ascii", "JIS.roman", "JIS.kana", "JIS.x0208",
                                             "JIS.shift"};
        const EncodingTables::Trie* tables[JisDecoder::ModeCount];
        for (int m = 0; m < JisDecoder::ModeCount; m++) {
            tables[m] = EncodingTables::find(kModes[m]);
            // One missing mode table refuses the whole encoding, since decode dereferences the
            // table of the current mode without a test.
            if (!tables[m]) return nullptr;
        }
        return std::make_unique<JisDecoder>(tables);
    }
    // Table names with a '.' belong to the JIS modes, never to an encoding of their own.
    if (name.find('.') != std::string_view::npos) return nullptr;
    const EncodingTables::Trie* trie = EncodingTables::find(name);
    if (!trie) return nullptr;
    return std::make_unique<TableDecoder>(*trie);
}

}  // namespace kavo
