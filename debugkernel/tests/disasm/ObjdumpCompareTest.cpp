// Compares the decoder with GNU objdump on random byte strings: lengths, branch targets and texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Disassembler.h"

using dbk::AddrValue;
namespace instdesc = dbk::instdesc;

namespace {

// Builds an image of random code samples, lets objdump disassemble it, and decodes the start of
// each sample here for comparison. The offset in the image ties both sides together: runObjdump
// keys its lines by it, and ImageDisassembler turns an address back into it through flatOf.
// Objdump's text is then rewritten step by step into the decoder's spelling, so the order of those
// rewrites matters. Samples on which the two are known to differ are counted but not compared. For
// a segmented address the segment forms the upper 16 bits, which lets 16-bit samples lie beyond
// the first 64K of the image.
uint32_t flatOf(const AddrValue& a) {
    return a.kind == AddrValue::SEGOFF ? (uint32_t(a.segment) << 16) + a.offset : a.offset;
}

// Objdump reads the image in one sweep. An x86 instruction has at most 15 bytes, so one that
// begins in the random part ends within the nops, and the one-byte nops bring the sweep back into
// step before the next multiple of 32.
constexpr uint32_t kSlot = 32;  // each sample: 16 random bytes, then 16 nops
constexpr uint32_t kSampleBytes = 16;

// Serves the sample image to the decoder.
class ImageDisassembler : public dbk::Disassembler {
  public:
    // Keeps a reference and makes no copy: the vector has to outlive the decoder and must not grow
    // while decoding.
    explicit ImageDisassembler(const std::vector<uint8_t>& image) : image_(image) {}

  protected:
    // On entry count is the number of bytes wanted, on return the number available. The pointer
    // leads straight into the image.
    const uint8_t* fetchCode(const AddrValue& addr, unsigned& count) override {
        uint32_t at = flatOf(addr);
        // Tested first, because the subtraction below would wrap around for an offset past the
        // end.
        if (at >= image_.size()) {
            count = 0;
            return nullptr;
        }
        // Near the end of the image fewer bytes are handed out than were asked for, so the decoder
        // does not read beyond it.
        count = std::min<unsigned>(count, unsigned(image_.size() - at));
        return image_.data() + at;
    }

  private:
    const std::vector<uint8_t>& image_;
};

// What objdump says about the first instruction of a sample; the text still holds prefixes,
// mnemonic and operands in one string.
struct ObjdumpLine {
    unsigned length = 0;
    std::string text;
};

std::string lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // have.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits at runs of white space, so objdump's column padding leaves no empty words.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Cuts at commas and keeps blanks as they are; the comparison later strips those in front of the
// decoder's operands.
std::vector<std::string> splitOperands(const std::string& s) {
    std::vector<std::string> out;
    // No text means no operands. Without this line the result would be one empty operand, and the
    // operand counts would differ for instructions such as ret.
    if (s.empty()) return out;
    std::string cur;
    for (char c : s) {
        if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Every "0x" number without leading zeros.
std::string canonNumbers(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // A hex digit must follow the "0x"; otherwise the characters are copied unchanged.
        if (s.compare(i, 2, "0x") == 0 && i + 2 < s.size() &&
            std::isxdigit((unsigned char)s[i + 2])) {
            size_t j = i + 2;
            while (j < s.size() && std::isxdigit((unsigned char)s[j])) j++;
            std::string digits = s.substr(i + 2, j - i - 2);
            // A number of zeros only has no other digit to start from and becomes a single 0:
            // 0x00001000 turns into 0x1000, and 0x00 into 0x0.
            size_t nz = digits.find_first_not_of('0');
            out += "0x" + (nz == std::string::npos ? std::string("0") : digits.substr(nz));
            i = j;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// Gives one entry per sample, keyed by its offset in the image. If the command cannot be started
// the map is empty, and the caller's count check reports it.
std::map<uint32_t, ObjdumpLine> runObjdump(const std::string& file, bool code16) {
    // The width of 16 keeps all bytes of an instruction on one line. With a narrower one the rest
    // would move to a continuation line and the counted length would be too small.
    std::string cmd = std::string(DBK_OBJDUMP) + " -D -b binary -M intel --insn-width=16 -m " +
                      (code16 ? "i8086 " : "i386 ") + file;
    std::map<uint32_t, ObjdumpLine> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        // An instruction line reads address, colon, tab, hex bytes, tab, text. Headings lack the
        // colon with a tab, and lines without a second tab carry no text; both are passed over.
        size_t colon = line.find(":\t");
        if (colon == std::string::npos) continue;
        size_t tab = line.find('\t', colon + 2);
        if (tab == std::string::npos) continue;
        uint32_t addr = uint32_t(std::strtoul(line.substr(0, colon).c_str(), nullptr, 16));
        // Also drops the later instructions inside the random bytes. Should the sweep miss the
        // start of a sample, that sample has no entry at all.
        if (addr % kSlot != 0) continue;  // the padding after each sample
        ObjdumpLine l;
        // The bytes are printed as separate hex pairs, so their number is the length: "f3 a4"
        // gives 2.
        l.length = unsigned(words(line.substr(colon + 2, tab - colon - 2)).size());
        l.text = line.substr(tab + 1);
        lines[addr] = l;
    }
    pclose(p);
    return lines;
}

// The mnemonics the decoder can produce (its table, with the size letters expanded).
const std::set<std::string>& vocabulary() {
    // Built on the first call and kept, since it is consulted for sample after sample.
    static const std::set<std::string> v = [] {
        std::set<std::string> s;
        for (int i = instdesc::kFirstMnemonic; i < instdesc::kMnemonicCount; i++) {
            std::string m = instdesc::mnemonic(uint16_t(i));
            // The first character of a table name can mark a size suffix: "$x" stands for xw and
            // xd, "@x" for x and xd. The marks themselves never appear in decoded text.
            if (m[0] == '$') {
                s.insert(m.substr(1) + "w");
                s.insert(m.substr(1) + "d");
            } else if (m[0] == '@') {
                s.insert(m.substr(1));
                s.insert(m.substr(1) + "d");
            } else if (m != "%cw") {
                s.insert(m);
            }
        }
        // Names that depend on the operand or address size. Without them in the set, a sample
        // decoded to one of them would be reported as something objdump should not know.
        for (const char* m : {"cwd", "cdq", "cwde", "jecxz"}) s.insert(m);
        return s;
    }();
    return v;
}

// objdump's spelling -> the decoder's, for names that differ in every mode.
const std::map<std::string, std::string> kMnemonicSpelling = {
    {"jae", "jnb"},
    {"je", "jz"},
    {"jne", "jnz"},
    {"ja", "jnbe"},
    {"jge", "jnl"},
    {"jg", "jnle"},
    {"setae", "setnb"},
    {"sete", "setz"},
    {"setne", "setnz"},
    {"seta", "setnbe"},
    {"setge", "setnl"},
    {"setg", "setnle"},
    {"retf", "ret"},
    {"retw", "ret"},
    {"retd", "ret"},
    {"iretw", "iret"},
    {"iretd", "iret"},
    {"callw", "call"},
    {"calld", "call"},
    {"jmpw", "jmp"},
    {"jmpd", "jmp"},
    {"pushw", "push"},
    {"pushd", "push"},
    {"popw", "pop"},
    {"popd", "pop"},
    {"lgdtw", "lgdt"},
    {"lgdtd", "lgdt"},
    {"sgdtw", "sgdt"},
    {"sgdtd", "sgdt"},
    {"lidtw", "lidt"},
    {"lidtd", "lidt"},
    {"sidtw", "sidt"},
    {"sidtd", "sidt"},
    {"retfw", "ret"},
    {"retfd", "ret"},
    {"fnsavew", "fnsave"},
    {"fnsaved", "fnsave"},
    {"frstorw", "frstor"},
    {"frstord", "frstor"},
    {"fnstenvw", "fnstenv"},
    {"fnstenvd", "fnstenv"},
    {"fldenvw", "fldenv"},
    {"fldenvd", "fldenv"},
    {"enterw", "enter"},
    {"enterd", "enter"},
    {"leavew", "leave"},
    {"leaved", "leave"},
    {"fwait", "wait"},
    {"fneni(8087", "feni"},
    {"fndisi(8087", "fdisi"},
    {"fnsetpm(287", "fsetpm"},
};
// objdump's prefix words -> the decoder's prefix text ("" drops the word).
const std::map<std::string, std::string> kPrefixSpelling = {
    {"lock", "lock"},   {"rep", "rep"},      {"repz", "rep"},
    {"repe", "rep"},    {"xrelease", "rep"}, {"repnz", "repnz"},
    {"repne", "repnz"}, {"bnd", "repnz"},    {"xacquire", "repnz"},
    {"notrack", ""},    {"data16", ""},      {"data32", ""},
    {"addr16", ""},     {"addr32", ""},      {"es", ""},
    {"cs", ""},         {"ss", ""},          {"ds", ""},
    {"fs", ""},         {"gs", ""},
};

// Byte patterns where the decoder and objdump knowingly differ; each with its reason.
struct Divergence {
    // Documentation for the reader; the test does not print it.
    const char* reason;
    // Gets the prefixes already split off and a pointer to the first byte after them. Reading
    // op[1] and op[2] stays inside the image even after 16 prefix bytes, because nops follow each
    // sample.
    bool (*matches)(const std::vector<uint8_t>& prefixes, const uint8_t* op);
};
// Takes bits 5 to 3: 0xC8 is 11 001 000 in binary and gives 1.
uint8_t regOf(uint8_t modrm) {
    return (modrm >> 3) & 7;
}
bool has(const std::vector<uint8_t>& p, uint8_t b) {
    return std::find(p.begin(), p.end(), b) != p.end();
}
// A match takes the sample out of the text and length comparison even where both sides would
// agree. A pattern that is too wide therefore hides real differences, so keep each one as narrow
// as its reason.
const Divergence kDivergences[] = {
    {"wait before an x87 control instruction: objdump shows one fused instruction",
     [](const std::vector<uint8_t>&, const uint8_t* op) { return op[0] == 0x9B; }},
    {"F6/F7 /1: undocumented alias of test, undefined here",
     [](const std::vector<uint8_t>&, const uint8_t* op) {
         return (op[0] == 0xF6 || op[0] == 0xF7) && regOf(op[1]) == 1;
     }},
    {"shift group /6: undocumented alias of shl, undefined here",
     [](const std::vector<uint8_t>&, const uint8_t* op) {
         return (op[0] == 0xC0 || op[0] == 0xC1 || (op[0] >= 0xD0 && op[0] <= 0xD3)) &&
                regOf(op[1]) == 6;
     }},
    {"90 with an operand-size prefix: objdump shows xchg, nop here",
     [](const std::vector<uint8_t>& p, const uint8_t* op) {
         return op[0] == 0x90 && has(p, 0x66);
     }},
    {"F3 90: pause is a later instruction; rep nop here",
     [](const std::vector<uint8_t>& p, const uint8_t* op) {
         return op[0] == 0x90 && has(p, 0xF3);
     }},
    {"C6/C7/8F with ModRM.reg other than 0, 0F C7 other than /1: the tables ignore ModRM.reg",
     [](const std::vector<uint8_t>&, const uint8_t* op) {
         // The register field sits in the byte after the opcode, which is op[1] for the one-byte
         // opcodes but op[2] behind the 0F escape.
         return ((op[0] == 0xC6 || op[0] == 0xC7 || op[0] == 0x8F) && regOf(op[1]) != 0) ||
                (op[0] == 0x0F && op[1] == 0xC7 && regOf(op[2]) != 1);
     }},
    {"8C/8E with segment register 6 or 7: shown as hs? and is?, objdump shows (bad) or ?",
     [](const std::vector<uint8_t>&, const uint8_t* op) {
         return (op[0] == 0x8C || op[0] == 0x8E) && regOf(op[1]) >= 6;
     }},
    {"lock with mov to or from a control register: objdump reads AMD's cr8-cr15 alias",
     [](const std::vector<uint8_t>& p, const uint8_t* op) {
         return has(p, 0xF0) && op[0] == 0x0F && (op[1] == 0x20 || op[1] == 0x22);
     }},
    {"66/F2/F3 before 0F 09, 0F BC, 0F BD: later processors' instructions; ignored prefixes here",
     [](const std::vector<uint8_t>& p, const uint8_t* op) {
         return (has(p, 0x66) || has(p, 0xF2) || has(p, 0xF3)) && op[0] == 0x0F &&
                (op[1] == 0x09 || op[1] == 0xBC || op[1] == 0xBD);
     }},
    {"0F 18-0F 1F: hint nops of later processors, outside the decoded maps",
     [](const std::vector<uint8_t>&, const uint8_t* op) {
         // Masking off the low three bits covers the eight opcodes 18 to 1F in one test.
         return op[0] == 0x0F && (op[1] & 0xF8) == 0x18;
     }},
};

// A sample that agrees adds to exactly one of these. Those that fail on length or text are
// included in compared, while a dispute over whether the bytes decode at all is in none.
struct Stats {
    int compared = 0, undefinedBoth = 0, outsideSet = 0, whitelisted = 0;
};

// The parameter is true for 16-bit code.
class ObjdumpCompare : public ::testing::TestWithParam<bool> {};

// Produces exactly kSampleBytes bytes: perhaps some prefixes, then an opcode drawn with weights,
// then random filler that serves as ModRM, displacement and immediate.
std::vector<uint8_t> makeSample(std::mt19937& rng) {
    static const uint8_t kPrefixes[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65,
                                        0x66, 0x67, 0xF0, 0xF2, 0xF3};
    std::vector<uint8_t> s;
    auto byte = [&] { return uint8_t(rng() & 0xFF); };
    // One sample in four gets prefixes put in front, one to three of them, or fewer when a second
    // lock or repeat byte is skipped.
    if (rng() % 4 == 0) {
        int n = 1 + int(rng() % 3);
        bool rep = false;
        for (int i = 0; i < n; i++) {
            uint8_t p = kPrefixes[rng() % sizeof kPrefixes];
            bool repGroup = p == 0xF0 || p == 0xF2 || p == 0xF3;
            if (repGroup && rep) continue;  // objdump prints every lock/repeat byte
            rep |= repGroup;
            s.push_back(p);
        }
    }
    // Two cases in eight go to the two-byte map and one to x87, which uniform random bytes would
    // reach far less often. The other five take any byte, which may itself be a prefix or 0F.
    switch (rng() % 8) {
        case 0:
        case 1: {  // two-byte map
            // High halves of the second opcode byte. A random low half is added, so 0x80 can
            // become anything from 0x80 to 0x8F.
            static const uint8_t kRows[] = {0x00, 0x20, 0x30, 0x80, 0x90, 0xA0, 0xB0, 0xC0};
            s.push_back(0x0F);
            s.push_back(uint8_t(kRows[rng() % sizeof kRows] | (rng() & 0x0F)));
            break;
        }
        case 2:  // x87
            s.push_back(uint8_t(0xD8 + rng() % 8));
            break;
        default:
            s.push_back(byte());
            break;
    }
    while (s.size() < kSampleBytes) s.push_back(byte());
    return s;
}

TEST_P(ObjdumpCompare, RandomSamplesAgree) {
    const bool code16 = GetParam();
    const int kSamples = code16 ? 30000 : 60000;
    // Fixed seeds make a failure repeatable. Any change to the random draws in makeSample alters
    // the samples from there on.
    std::mt19937 rng(code16 ? 16016 : 32032);
    std::vector<uint8_t> image;
    for (int i = 0; i < kSamples; i++) {
        std::vector<uint8_t> s = makeSample(rng);
        image.insert(image.end(), s.begin(), s.end());
        image.insert(image.end(), kSlot - kSampleBytes, 0x90);
    }
    // A file of this process's own, so that trees tested at the same time do not meet.
    std::string file = testing::TempDir() + "disasm" + (code16 ? "16-" : "32-") +
                       std::to_string(getpid()) + ".bin";
    // The stream is a temporary, closed at the end of this statement, so the data is in the file
    // before objdump opens it.
    std::ofstream(file, std::ios::binary)
        .write((const char*)image.data(), std::streamsize(image.size()));
    std::map<uint32_t, ObjdumpLine> lines = runObjdump(file, code16);
    // Removed before the first assertion, so that a failing run does not leave the file behind.
    std::remove(file.c_str());
    // Each key is a multiple of 32 inside the image, so a full count means that no sample start
    // was missed.
    ASSERT_EQ(lines.size(), size_t(kSamples)) << "objdump lost the sample alignment";

    ImageDisassembler d(image);
    Stats st;
    int failures = 0;
    // Stops after 25 failures, since one decoding error tends to show up in many samples.
    for (int i = 0; i < kSamples && failures < 25; i++) {
        uint32_t at = uint32_t(i) * kSlot;
        const uint8_t* bytes = image.data() + at;
        ASSERT_TRUE(lines.count(at)) << "objdump lost alignment at " << at;
        const ObjdumpLine& ref = lines[at];
        AddrValue addr;
        addr.kind = code16 ? AddrValue::SEGOFF : AddrValue::FLAT;
        // The reverse of flatOf: sample 2048 lies at 0x10000 and is decoded at segment 1, offset
        // 0. The 30000 samples of 16-bit code reach up to segment 0xE.
        addr.segment = code16 ? uint16_t(at >> 16) : 0;
        addr.offset = code16 ? at & 0xFFFF : at;
        // The result is not needed here; the calls on d further down all refer to this decode.
        d.decode(addr);

        std::vector<uint8_t> prefixes;
        size_t k = 0;
        while (k < kSampleBytes &&
               std::string("\x26\x2e\x36\x3e\x64\x65\x66\x67\xf0\xf2\xf3").find(char(bytes[k])) !=
                   std::string::npos)
            prefixes.push_back(bytes[k++]);
        const uint8_t* op = bytes + k;
        // The whole sample in hex, put in front of each failure message so that the case can be
        // rebuilt.
        std::string hex;
        for (unsigned b = 0; b < kSampleBytes; b++) {
            char h[4];
            std::snprintf(h, sizeof h, "%02x ", bytes[b]);
            hex += h;
        }
        bool diverges = std::any_of(std::begin(kDivergences), std::end(kDivergences),
                                    [&](const Divergence& v) { return v.matches(prefixes, op); });

        // objdump's text: prefix words, mnemonic, operands.
        std::vector<std::string> w = words(lower(ref.text));
        std::string refPrefix, refMnem;
        size_t wi = 0;
        // Takes words as long as they are known prefixes. The last one with a meaning wins, as in
        // the decoder, and words mapped to "" are dropped without replacing it.
        for (; wi < w.size() && kPrefixSpelling.count(w[wi]); wi++)
            if (!kPrefixSpelling.at(w[wi]).empty()) refPrefix = kPrefixSpelling.at(w[wi]);
        // If objdump printed nothing but prefixes, the mnemonic stays empty and the sample counts
        // as undefined below.
        if (wi < w.size()) refMnem = w[wi++];
        std::string refOps;
        for (; wi < w.size(); wi++) refOps += (refOps.empty() ? "" : " ") + w[wi];
        if (refMnem == "(8087" || refMnem == "only)") refOps.clear();
        if (kMnemonicSpelling.count(refMnem)) refMnem = kMnemonicSpelling.at(refMnem);
        if (refMnem.find("only)") != std::string::npos) refOps.clear();
        // Objdump adds a note such as "(8087 only)" to some x87 names. Split at the blank, its
        // first half sticks to the mnemonic, which the spelling table repairs, and "only)" is left
        // looking like an operand.
        if (refOps == "only)") refOps.clear();
        bool refBad = refMnem.empty() || refMnem == "(bad)" || refMnem == ".byte" ||
                      ref.text.find("(bad)") != std::string::npos;

        std::vector<std::string> refList = splitOperands(refOps);
        // String instructions: the size letter comes from objdump's operand size word.
        static const std::set<std::string> kStringOps = {"movs", "cmps", "stos", "lods",
                                                         "scas", "ins",  "outs"};
        if (kStringOps.count(refMnem)) {
            // "dword ptr" has to be looked for first, because it contains "word ptr".
            std::string letter = refOps.find("dword ptr") != std::string::npos  ? "d"
                                 : refOps.find("word ptr") != std::string::npos ? "w"
                                                                                : "b";
            refMnem += letter;
            // The decoder shows no operands for string instructions, so objdump's explicit ones
            // have to go once the size has been read from them.
            refList.clear();
        }
        if (refMnem == "xlat") refList.clear();
        // pusha/popa/pushf/popf: objdump marks the size only when it is not the mode's own.
        if (refMnem == "pusha" || refMnem == "popa" || refMnem == "pushf" || refMnem == "popf") {
            // In 32-bit code the bare name means the 32-bit form, which the decoder calls pushad.
            // In 16-bit code the bare names already agree.
            if (!code16) refMnem += "d";
        } else if (refMnem == "pushaw" || refMnem == "popaw" || refMnem == "pushfw" ||
                   refMnem == "popfw") {
            // With an operand-size prefix in 32-bit code objdump writes pushaw where the decoder
            // writes pusha.
            refMnem.pop_back();
        }
        if (refMnem == "int3") {
            refMnem = "int";
            refList = {"3"};
        }
        // Says whether the decoder is expected to know the instruction at all. Operands containing
        // "mm" mean MMX or SSE registers, which rule it out even if the mnemonic is known.
        bool inSet =
            !refBad && vocabulary().count(refMnem) && refOps.find("mm") == std::string::npos;

        // Rejecting the bytes is right if objdump rejects them too or names something outside the
        // vocabulary. A listed divergence excuses it as well; anything else is a failure.
        if (!d.isDecoded()) {
            if (refBad || !inSet) {
                (refBad ? st.undefinedBoth : st.outsideSet)++;
                continue;
            }
            if (diverges) {
                st.whitelisted++;
                continue;
            }
            ADD_FAILURE() << hex << ": not decoded here, objdump: " << ref.text;
            failures++;
            continue;
        }
        // From here on the decoder has accepted the bytes. The divergences are tested before
        // objdump's verdict, because several of them are cases that objdump calls bad.
        if (diverges) {
            st.whitelisted++;
            continue;
        }
        if (refBad || !inSet) {
            ADD_FAILURE() << hex << ": decoded here, objdump: " << ref.text;
            failures++;
            continue;
        }
        st.compared++;
        // A wrong length is reported by itself, as texts built from different numbers of bytes
        // would add only noise.
        if (d.length() != ref.length) {
            ADD_FAILURE() << hex << ": length " << d.length() << ", objdump " << ref.length << ": "
                          << ref.text;
            failures++;
            continue;
        }

        char pbuf[64], mbuf[64], obuf[1024];
        d.prefixText(pbuf, sizeof pbuf);
        d.mnemonicText(mbuf, sizeof mbuf);
        d.operandsText(obuf, sizeof obuf);
        std::vector<std::string> ours = splitOperands(obuf);
        // Operands: st(0) is implicit here; objdump's size words show only where ours do.
        refList.erase(std::remove(refList.begin(), refList.end(), "st"), refList.end());
        bool relative = (d.controlTransfer() & instdesc::CT_TargetOperand) != 0;
        // Equal counts are required before the loop, which uses one index for both lists.
        bool match = std::string(pbuf) == refPrefix && std::string(mbuf) == refMnem &&
                     ours.size() == refList.size();
        for (size_t n = 0; match && n < ours.size(); n++) {
            // Copies, because both sides are edited below while the originals are still needed for
            // the message.
            std::string a = ours[n], b = refList[n];
            while (!a.empty() && a[0] == ' ') a.erase(0, 1);
            if (relative && (a[0] == '+' || a[0] == '-' || a.find(':') != std::string::npos)) {
                // Branch targets are compared as addresses.
                AddrValue t = d.branchTarget();
                uint32_t want = 0, seg = 0;
                size_t colon = b.find(':');
                if (colon != std::string::npos) {
                    // A far pointer is compared in two halves; base 16 parsing accepts the "0x" in
                    // front of each.
                    seg = uint32_t(std::strtoul(b.substr(0, colon).c_str(), nullptr, 16));
                    want = uint32_t(std::strtoul(b.substr(colon + 1).c_str(), nullptr, 16));
                    match = t.segment == seg && t.offset == want;
                } else {
                    want = uint32_t(std::strtoull(b.c_str(), nullptr, 16));
                    uint32_t got = flatOf(t);
                    // objdump does not wrap 16-bit short branches; here they wrap as on the CPU.
                    if (code16 || got <= 0xFFFF) {
                        // Only the low 16 bits are compared in 16-bit code, and in 32-bit code
                        // when the decoder's target is that small, as after a branch with a 16-bit
                        // operand size.
                        got &= 0xFFFF;
                        want &= 0xFFFF;
                    }
                    match = got == want;
                }
                continue;
            }
            // Size words.
            size_t ptr = b.find(" ptr ");
            if (ptr != std::string::npos && a.find(" ptr ") == std::string::npos)
                b.erase(0, ptr + 5);
            // A segment prefix on a register operand is shown here as seg:reg.
            if (a.size() > 3 && a[2] == ':' && a.find('[') == std::string::npos &&
                a.find("0x") == std::string::npos)
                a.erase(0, 3);
            // objdump shows ds: on absolute operands and with a ds prefix; the default ds is
            // never shown here, nor the default ss of [bp+si] and [bp+di].
            auto erase = [](std::string& s, const std::string& what) {
                // Removes all occurrences; the search ends because each round shortens the string.
                for (size_t p; (p = s.find(what)) != std::string::npos;) s.erase(p, what.size());
            };
            erase(a, "ds:");
            // Has to precede the bracket rules below: "ds:0x1000" becomes "0x1000" here and
            // "[0x1000]" there.
            erase(b, "ds:");
            // With an explicit 36 prefix the ss: is kept, since objdump shows it then too.
            if (!has(prefixes, 0x36)) erase(a, "ss:");
            // Reserved control and test registers are marked with "?" here.
            if (!a.empty() && a.back() == '?' && a.find('[') == std::string::npos) a.pop_back();
            // objdump's absolute form seg:0xN is seg:[0xN] here; its eiz is no index, and
            // it writes a scale of 1.
            std::string size;
            ptr = b.find(" ptr ");
            if (ptr != std::string::npos) {
                // The size words are set aside so that the next rules see the operand from its
                // first character, and are put back afterwards.
                size = b.substr(0, ptr + 5);
                b.erase(0, ptr + 5);
            }
            size_t c = b.find(":0x");
            // Keeps the colon and puts brackets around the rest: "fs:0x1000" becomes
            // "fs:[0x1000]".
            if (c != std::string::npos && b.find('[') == std::string::npos)
                b = b.substr(0, c + 1) + "[" + b.substr(c + 1) + "]";
            if (b.rfind("0x", 0) == 0 && a.find('[') != std::string::npos) b = "[" + b + "]";
            b = size + b;
            // The forms with a plus come before the bare ones, or a stray plus would remain:
            // "[esp+eiz*1+0x4]" becomes "[esp+0x4]". The plain "*1" comes last and removes the
            // scale from real index registers.
            for (const char* e : {"+eiz*1", "+eiz*2", "+eiz*4", "+eiz*8", "eiz*1+", "eiz*2+",
                                  "eiz*4+", "eiz*8+", "eiz*1", "eiz*2", "eiz*4", "eiz*8", "*1"})
                erase(b, e);
            // A displacement that stands alone is an address: compared as 32 bits.
            for (std::string* t : {&a, &b}) {
                size_t open = t->find('['), close = t->find(']');
                if (open == std::string::npos || close == std::string::npos) continue;
                std::string in = t->substr(open + 1, close - open - 1);
                bool neg = in.rfind("-0x", 0) == 0;
                if (!neg && in.rfind("0x", 0) != 0) continue;
                // A further plus or star means that a register takes part, so the number is a
                // displacement and is left alone.
                if (in.find_first_of("+*", 1) != std::string::npos) continue;
                uint32_t v = uint32_t(std::strtoull(in.c_str() + (neg ? 1 : 0), nullptr, 16));
                // Unsigned negation gives the address modulo 2^32: "[-0x10]" becomes
                // "[0xfffffff0]".
                if (neg) v = 0u - v;
                char hexv[16];
                std::snprintf(hexv, sizeof hexv, "0x%x", unsigned(v));
                *t = t->substr(0, open + 1) + hexv + t->substr(close);
            }
            // A sign-and-magnitude byte immediate is sign-extended by objdump.
            if (a.rfind("-0x", 0) == 0 && a.find('[') == std::string::npos) {
                uint32_t mag = uint32_t(std::strtoul(a.c_str() + 3, nullptr, 16));
                uint32_t v = uint32_t(std::strtoull(b.c_str(), nullptr, 16));
                // For "-0x05" objdump may print 0xfffffffb or, with a 16-bit operand, 0xfffb;
                // either is accepted.
                match = v == uint32_t(0u - mag) || v == ((0u - mag) & 0xFFFF);
                continue;
            }
            // Last step for ordinary operands: zero padding, which the decoder writes and objdump
            // does not, is removed before the strings are compared.
            match = canonNumbers(a) == canonNumbers(b);
        }
        if (!match) {
            ADD_FAILURE() << hex << ": here [" << pbuf << "|" << mbuf << "|" << obuf
                          << "], objdump [" << ref.text << "]";
            failures++;
        }
    }
    std::printf("%s: %d compared, %d undefined in both, %d outside the set, %d whitelisted\n",
                code16 ? "16-bit" : "32-bit", st.compared, st.undefinedBoth, st.outsideSet,
                st.whitelisted);
    // Guards the test itself: if the vocabulary check or the divergence list swallowed too many
    // samples, agreement on the rest would prove little. More than half must reach the comparison.
    EXPECT_GT(st.compared, kSamples / 2);
}

// Runs the same test once for each mode, with names that tell the two apart in the test output.
INSTANTIATE_TEST_SUITE_P(Modes, ObjdumpCompare, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Code16" : "Code32"; });

}  // namespace
