// Tests of the scanner: token tables, positions, comments, literals against javac, a real corpus.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "CompilerMessage.h"
#include "Diagnostics.h"
#include "FileEntry.h"
#include "FrontFixture.h"
#include "IErrorReporter.h"
#include "JavaNumbers.h"
#include "SourceScanner.h"

using namespace kavo;
using namespace kavo::test;

namespace {

// Runs SourceScanner over source texts and compares tokens, errors and positions with tables, a
// fixture of literals and real JDK sources. A Recording puts a ScanRecorder in place of the global
// reporter, and it has to exist before the scanner, whose constructor already reads the first
// token and may report an error. In the table tests scanAll steps the scanner to the end, spells
// each token through describe and weaves in the errors where they arose. The other tests drive the
// scanner themselves, because they need its flags, its raw values or another source of bytes.
class ScanRecorder : public IErrorReporter {
  public:
    std::vector<std::pair<int, int>> errors;  // position, message number
    void print(std::string_view) override {}
    void println(std::string_view) override {}
    void error(const StoreRef&, int32_t position, const CompilerMessage& m) override {
        errors.push_back({position, m.getNumber()});
    }
    void warning(const StoreRef&, int32_t, const CompilerMessage&) override {}
    int32_t errorCount() override { return static_cast<int32_t>(errors.size()); }
    int32_t warningCount() override { return 0; }
};

// Installs a recording reporter for one test and puts the previous one back.
struct Recording {
    // Diagnostics holds the address of this member, so a Recording must stay where it was built
    // until its destructor runs.
    ScanRecorder recorder;
    IErrorReporter* previous;
    // The old reporter is read here, before the body replaces it. Declared ahead of the scanner, a
    // Recording is also destroyed after it, so the recorder outlives the scan.
    Recording() : previous(Diagnostics::reporter()) {
        FrontFixture::get();
        Diagnostics::setReporter(&recorder);
    }
    ~Recording() { Diagnostics::setReporter(previous); }
};

// Keeps the low byte of each unit, so 0xE9 becomes one byte and not UTF-8. Identifiers go through
// Name::str instead, which is why the tables spell the same letter \xe9 in a string but \xc3\xa9
// in an identifier.
std::string ascii(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

// The line sits above ten bits of column: 1025 is 1 * 1024 + 1 and gives "1.1".
std::string where(int position) {
    return std::to_string(position >> 10) + "." + std::to_string(position & 1023);
}

// One token as the tables below spell it.
std::string describe(SourceScanner& s) {
    switch (s.token) {
        case Tokens::kIdentifier:
            return "id:" + s.name->str();
        case Tokens::kCharLiteral:
            return "char:" + std::to_string(s.longValue);
        case Tokens::kStringLiteral:
            return "str:" + ascii(s.stringValue);
        case Tokens::kIntLiteral:
            return "int:" + std::to_string(s.longValue);
        case Tokens::kLongLiteral:
            return "long:" + std::to_string(s.longValue);
        case Tokens::kFloatLiteral:
            // The scanner hands over a float in doubleValue; narrowing it first gives the digits
            // of a float, not those of a double.
            return "float:" + JavaNumbers::floatAscii(static_cast<float>(s.doubleValue));
        case Tokens::kDoubleLiteral:
            return "double:" + JavaNumbers::doubleAscii(s.doubleValue);
        case Tokens::kBadSymbol:
            return "BAD";
        case Tokens::kEndOfInput:
            return "EOF";
        default: {
            std::string text = ascii(s.tokenName(s.token));
            // The codes below kFirstOperator that get this far are separators, whose names carry
            // quotes; the middle character is taken. Operators and keywords have no quotes and
            // stay whole.
            return s.token < Tokens::kFirstOperator ? text.substr(1, 1) : text;  // '(' as (
        }
    }
}

// Every token up to the end, with "!number@line.column" for each error reported meanwhile;
// a "-" sets the parser's unary-minus flag before the next token, as the parser does.
std::string scanAll(const std::string& source, bool withPositions = false) {
    Recording r;
    SourceScanner s(reinterpret_cast<const uint8_t*>(source.data()), source.size(), std::nullopt);
    std::string out;
    size_t reported = 0;
    // The bound stops a scan that never reaches the end; its text then lacks EOF and the
    // comparison fails.
    for (int guard = 0; guard < 1000; ++guard) {
        for (; reported < r.recorder.errors.size(); ++reported) {
            out += '!';
            out += std::to_string(r.recorder.errors[reported].second);
            out += '@';
            out += where(r.recorder.errors[reported].first);
            out += ' ';
        }
        out += describe(s);
        if (withPositions) {
            out += '@';
            out += where(s.pos);
        }
        // Leaves only after the errors and the end token are written, so an error met on the way
        // to the end is not lost.
        if (s.token == Tokens::kEndOfInput) break;
        out += " ";
        // Has to be set before nextToken, which checks the range of a literal: 2147483648 is
        // accepted after a minus and is error 104 otherwise. Assigning it on each turn also clears
        // it again after another token.
        s.afterUnaryMinus = s.token == Tokens::kMinus;
        s.nextToken();
    }
    return out;
}

}  // namespace

TEST(SourceScannerTest, EmptyFileGivesEndAt1025) {
    Recording r;
    SourceScanner s(nullptr, 0, std::nullopt);
    EXPECT_EQ(s.token, Tokens::kEndOfInput);
    EXPECT_EQ(s.pos, 1025);
    // Reading on at the end keeps giving the end token, without an error.
    EXPECT_EQ(s.nextToken(), Tokens::kEndOfInput);
    EXPECT_TRUE(r.recorder.errors.empty());
}

TEST(SourceScannerTest, TokenTable) {
    // Number rows worth knowing: decimal literals stop at the signed limit, while hexadecimal ones
    // may fill all bits, so 0xFFFFFFFF is -1. "09" is error 103 but "09.5" is 9.5, so a bad octal
    // digit can be judged only once the whole literal is read. 1e-50f is error 109 because it
    // vanishes to zero, whereas 0.0e-50f really is zero.
    struct Case {
        // A plain C string, so a row cannot contain a NUL byte.
        const char* source;
        const char* tokens;
    } cases[] = {
        {"a.b", "id:a . id:b EOF"},
        {"(a,b);[c]{}", "( id:a , id:b ) ; [ id:c ] { } EOF"},
        {"x>>>=y=>z", "id:x >>>= id:y = > id:z EOF"},
        {"a>>>b>>c<<=d", "id:a >>> id:b >> id:c <<= id:d EOF"},
        {"a/=b/c", "id:a /= id:b / id:c EOF"},
        {"i++ + ++j--", "id:i ++ + ++ id:j -- EOF"},
        {"!a&&b||~c^d%e", "! id:a && id:b || ~ id:c ^ id:d % id:e EOF"},
        {"a?b:c!=d==e", "id:a ? id:b : id:c != id:d == id:e EOF"},
        {"class Foo extends Bar implements Baz",
         "class id:Foo extends id:Bar implements id:Baz EOF"},
        {"const goto true false null instanceof", "const goto true false null instanceof EOF"},
        {"$x _y x$1 classy", "id:$x id:_y id:x$1 id:classy EOF"},
        {"\\u0041", "id:A EOF"},
        {"\\uuuu0041b \\u0062c", "id:Ab id:bc EOF"},
        {"\\u0063lass", "class EOF"},
        {"a\\u002eb", "id:a . id:b EOF"},
        {"\\u00e9t\\u00e9", "id:\xc3\xa9t\xc3\xa9 EOF"},
        {"\xe9t\xe9", "id:\xc3\xa9t\xc3\xa9 EOF"},
        {"a\\u004g", "!101@1.7 BAD EOF"},
        {"a\\b", "id:a !101@1.2 BAD id:b EOF"},
        {"a # b", "id:a !100@1.3 BAD id:b EOF"},
        {"\x80", "!100@1.1 BAD EOF"},
        {"a/**/b", "id:a id:b EOF"},
        {"a/***/b/* * */c", "id:a id:b id:c EOF"},
        {"x // c \\ ( ) \ny", "id:x id:y EOF"},
        {"x // c\\u000ay", "id:x id:y EOF"},
        {"a /* open", "id:a !105@1.3 BAD EOF"},
        {"a\x1a b", "id:a EOF"},
        {"0x", "int:0 EOF"},
        {"0x1F 0XffL 017 0", "int:31 long:255 int:15 int:0 EOF"},
        {"09", "!103@1.1 BAD EOF"},
        {"09.5 1. .5 1e3 2f 3D",
         "double:9.5 double:1.0 double:0.5 double:1000.0 float:2.0 double:3.0 EOF"},
        {"2147483647 2147483648", "int:2147483647 !104@1.12 BAD EOF"},
        {"-2147483648", "- int:-2147483648 EOF"},
        {"- 9223372036854775808L", "- long:-9223372036854775808 EOF"},
        {"-0x80000000 -0x100000000", "- int:-2147483648 - !104@1.14 BAD EOF"},
        {"0xFFFFFFFF 0xFFFFFFFFFFFFFFFFL", "int:-1 long:-1 EOF"},
        {"1e+x", "!102@1.1 BAD + id:x EOF"},
        {"1e-50f 0.0e-50f 1e39f", "!109@1.1 BAD float:0.0 !108@1.17 BAD EOF"},
        {"1e-400 1e400", "!109@1.1 BAD !108@1.8 BAD EOF"},
        {"a.5", "id:a double:0.5 EOF"},
        {"'' x", "!110@1.1 BAD id:x EOF"},
        {"'ab'", "!106@1.1 BAD id:b !106@1.4 BAD EOF"},
        {"\"ab\ncd\"", "!106@1.1 BAD id:cd !106@2.3 BAD EOF"},
        {"\"a\\qb\" 1", "!101@1.4 BAD int:1 EOF"},
        {"'\\n' '\\'' '\\u0041' '\\101' 'x'", "char:10 char:39 char:65 char:65 char:120 EOF"},
        {"\"a\\tb\\\\\\\"c\"", "str:a\tb\\\"c EOF"},
        {"\"\\u0022\"", "str: !106@1.8 BAD EOF"},
        {"\"\\\\u0041\"", "str:\\u0041 EOF"},
    };
    for (const Case& c : cases) EXPECT_EQ(scanAll(c.source), c.tokens) << c.source;
}

TEST(SourceScannerTest, LinesAndColumns) {
    // CR LF is one line break, and a lone CR or a form feed is one as well. A tab counts as one
    // column. An escape counts as the six characters it is written with: in the last row it fills
    // columns 1 to 6, the blank is column 7 and b stands at 1.8.
    struct Case {
        const char* source;
        const char* tokens;
    } cases[] = {
        {"a\r\nb\rc\fd\ne", "id:a@1.1 id:b@2.1 id:c@3.1 id:d@4.1 id:e@5.1 EOF@5.2"},
        {"\tx  y", "id:x@1.2 id:y@1.5 EOF@1.6"},
        {"a\n\n\n  b", "id:a@1.1 id:b@4.3 EOF@4.4"},
        {"/* 1\n 2\r\n 3 */ x", "id:x@3.7 EOF@3.8"},
        {"\\u0041 b", "id:A@1.1 id:b@1.8 EOF@1.9"},
    };
    for (const Case& c : cases) EXPECT_EQ(scanAll(c.source, true), c.tokens) << c.source;
}

// A column beyond 1023 is clamped so that the line part of a position stays right.
TEST(SourceScannerTest, LongLinesKeepTheirLine) {
    std::string source = std::string(1500, ' ') + "x\ny " + std::string(2000, 'z');
    EXPECT_EQ(scanAll(source, true),
              "id:x@1.1023 id:y@2.1 id:" + std::string(2000, 'z') + "@2.3 EOF@2.1023");
}

TEST(SourceScannerTest, DeprecatedTag) {
    // The tag counts only in a comment opened with two stars, and only as the first word of its
    // line after blanks and stars. Text may follow it, but a word before it or a shorter spelling
    // does not count.
    struct Case {
        const char* source;
        bool seen;
    } cases[] = {
        {"/** @deprecated */ x", true},
        {"/**\n * Text.\n * @deprecated use y\n */ x", true},
        {"/**\n *   @deprecated\n */ x", true},
        {"/* @deprecated */ x", false},
        {"/** see @deprecated */ x", false},
        {"// @deprecated\n x", false},
        {"/**\n * x @deprecated\n */ x", false},
        {"/** @deprecate */ x", false},
    };
    for (const Case& c : cases) {
        Recording r;
        SourceScanner s(reinterpret_cast<const uint8_t*>(c.source), std::strlen(c.source),
                        std::nullopt);
        // The comment stands before the first token, so the constructor alone has to set the flag.
        EXPECT_EQ(s.deprecatedSeen, c.seen) << c.source;
        EXPECT_EQ(s.token, Tokens::kIdentifier);
    }
}

TEST(SourceScannerTest, TokenNames) {
    // Called directly because this test has no Recording to do it.
    FrontFixture::get();
    SourceScanner s(nullptr, 0, std::nullopt);
    struct Case {
        // Plain numbers instead of the Tokens constants: a shift of the codes fails here, where
        // constants would move along with it.
        int code;
        const char16_t* text;
    } cases[] = {{1, u"<identifier>"},
                 {5, u"<long integer>"},
                 {10, u"'.'"},
                 {18, u"'}'"},
                 {20, u"+"},
                 {29, u"/"},
                 {34, u"="},
                 {35, u"++"},
                 {54, u">>>="},
                 {55, u"||"},
                 {56, u"&&"},
                 {60, u"abstract"},
                 {64, u"class"},
                 {65, u"const"},
                 {89, u"this"},
                 {95, u"while"},
                 {96, u"instanceof"},
                 {105, u"void"},
                 {109, u"false"},
                 {110, u"<bad symbol>"},
                 {111, u"<end of input>"}};
    for (const Case& c : cases) EXPECT_EQ(ascii(s.tokenName(c.code)), ascii(c.text)) << c.code;
}

// Each literal's answer and value equal javac's and java's, except where this compiler's
// rules fix another answer: "0x" alone, and with a long suffix, is the number 0.
TEST(SourceScannerTest, LiteralsMatchJavac) {
    // These answers replace the fixture's for the two literals; their rows are still scanned,
    // compared and counted.
    const std::map<std::string, std::string> fixedAnswers = {{"0x", "int 0"}, {"0XL", "long 0"}};
    std::ifstream in(std::string(KAVO_TEST_DATA) + "/front/literals.txt");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        // The first tab ends the literal, so a row cannot hold a raw tab inside one. The answer is
        // a kind and a value, or "reject".
        std::string lit = line.substr(0, tab), expect = line.substr(tab + 1);
        if (fixedAnswers.count(lit)) expect = fixedAnswers.at(lit);
        Recording r;
        SourceScanner s(reinterpret_cast<const uint8_t*>(lit.data()), lit.size(), std::nullopt);
        bool negate = false;
        // A minus is a token of its own, so the flag is set by hand here before the literal behind
        // it is read.
        if (s.token == Tokens::kMinus) {
            negate = true;
            s.afterUnaryMinus = true;
            s.nextToken();
        }
        std::string got;
        int token = s.token;
        std::ostringstream v;
        switch (token) {
            case Tokens::kIntLiteral:
                // After a minus the scanner gives 2147483648 as -2147483648, already wrapped.
                // Negating that has to return the same value, as Java does, but would overflow
                // with C++'s own operator, so ineg does it.
                v << "int "
                  << (negate ? JavaNumbers::ineg(static_cast<int32_t>(s.longValue))
                             : static_cast<int32_t>(s.longValue));
                break;
            case Tokens::kLongLiteral:
                // The same holds for 9223372036854775808L at the long limit.
                v << "long " << (negate ? JavaNumbers::lneg(s.longValue) : s.longValue);
                break;
            case Tokens::kFloatLiteral:
                // Bits instead of digits, so that a difference in the last place of rounding
                // shows.
                v << "float " << std::hex
                  << JavaNumbers::floatBits(static_cast<float>(s.doubleValue));
                break;
            case Tokens::kDoubleLiteral:
                v << "double " << std::hex << JavaNumbers::doubleBits(s.doubleValue);
                break;
            case Tokens::kCharLiteral:
                v << "char " << s.longValue;
                break;
            case Tokens::kStringLiteral:
                v << "string";
                // Each unit as its number, so that control characters and escapes can be compared
                // and read.
                for (char16_t c : s.stringValue) v << ' ' << static_cast<int>(c);
                break;
        }
        // A literal is accepted only if nothing was reported and the end follows directly. The
        // value is already in v by now, because nextToken moves the scanner on.
        bool clean = r.recorder.errors.empty() && s.nextToken() == Tokens::kEndOfInput;
        got = clean ? v.str() : "reject";
        EXPECT_EQ(got, expect) << lit;
        ++rows;
    }
    EXPECT_GT(rows, 100);
}

// A file read through its store entry, raw or decoded: a non-ASCII letter reaches the scanner
// as itself or as an escape, and two-byte encodings keep a whole end mark after decoding.
TEST(SourceScannerTest, ReadsFilesThroughTheSourceEncoding) {
    struct Case {
        // A std::string because the two-byte rows contain NULs, which is also why they give their
        // length. Their literals are split before the digit 1, since \01 in one piece would be a
        // single octal escape: "a\0=\0" and "1\0;\0" make 8 bytes.
        std::string bytes;
        std::optional<std::string> encoding;
        const char* tokens;
    } cases[] = {
        {"class \xe9;", std::nullopt, "class id:\xc3\xa9 ; EOF"},
        {"class \xe9;", "8859_1", "class id:\xc3\xa9 ; EOF"},
        {"x \xc3\xa9 \"\xc3\xa9\"", "UTF8", "id:x id:\xc3\xa9 str:\xe9 EOF"},
        {std::string("a\0=\0"
                     "1\0;\0",
                     8),
         "UnicodeLittle", "id:a = int:1 ; EOF"},
        {std::string("\0a\0=\0"
                     "1",
                     6),
         "UnicodeBig", "id:a = int:1 EOF"},
        {std::string(70000, ' ') + "big", std::nullopt, "id:big EOF"},
    };
    std::string path = ::testing::TempDir() + "kavo_scanner_source.java";
    for (const Case& c : cases) {
        {
            // The inner block closes the stream, so all bytes are in the file before it is read.
            // Opening it again for the next row drops the old contents.
            std::ofstream out(path, std::ios::binary);
            out << c.bytes;
        }
        Recording r;
        StoreRef file = FileEntry::make(path);
        SourceScanner s(*file, c.encoding);
        std::string got;
        while (true) {
            got += describe(s);
            if (s.token == Tokens::kEndOfInput) break;
            got += " ";
            s.nextToken();
        }
        EXPECT_EQ(got, c.tokens) << (c.encoding ? *c.encoding : "raw");
        EXPECT_TRUE(r.recorder.errors.empty());
    }
    std::remove(path.c_str());
}

#ifndef _WIN32
namespace {

// Gives what the command wrote to standard output, or nothing if it could not be started. The exit
// status is dropped, so callers can judge only by the output.
std::string runCommand(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // Waits for the command to end, so the unpacked files are complete when the caller goes on.
    pclose(p);
    return out;
}

}  // namespace

// Real sources from an installed JDK's source archive scan without a diagnostic, except where
// they use what came after Java 1.1: the '@' of annotations. Files with text blocks or
// hexadecimal floating literals (later lexical forms that derail a Java 1.1 scan) are left out.
TEST(SourceScannerTest, JdkSourceCorpusScansClean) {
    // Where no JDK is installed the shell passes the pattern on unexpanded; the -r test refuses it
    // and the output stays empty, which skips the test.
    std::string zip = runCommand(
        "for z in /usr/lib/jvm/*/lib/src.zip; do [ -r \"$z\" ] && echo \"$z\" && break; done");
    while (!zip.empty() && zip.back() == '\n') zip.pop_back();
    if (zip.empty()) GTEST_SKIP() << "no readable JDK source archive under /usr/lib/jvm";
    // mkdtemp writes the folder's name over the X's, so this has to be a writable array.
    char dirTemplate[] = "/tmp/kavo-corpus-XXXXXX";
    std::string dir = mkdtemp(dirTemplate);
    // The pattern is quoted for unzip to match, not the shell. The -o keeps unzip from stopping to
    // ask before it overwrites.
    runCommand("unzip -q -o " + zip + " 'java.base/java/*' -d " + dir + " 2>/dev/null");
    std::string list = runCommand("cd " + dir + " && find java.base -name '*.java' | sort");
    std::istringstream names(list);
    std::string entry;
    // Matches, for example, 0x1.8p3; the exponent after p is what sets it apart from a hexadecimal
    // integer.
    const std::regex hexFloat("0[xX][0-9a-fA-F]*\\.?[0-9a-fA-F]*[pP][-+]?[0-9]");
    int files = 0, tokens = 0, skipped = 0;
    long bytes = 0;
    while (std::getline(names, entry)) {
        std::ifstream file(dir + "/" + entry, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Searches the raw text, so three quotes inside a comment leave the file out too.
        if (text.find("\"\"\"") != std::string::npos || std::regex_search(text, hexFloat)) {
            ++skipped;
            continue;
        }
        Recording r;
        SourceScanner s(reinterpret_cast<const uint8_t*>(text.data()), text.size(), std::nullopt);
        while (s.token != Tokens::kEndOfInput) {
            ++tokens;
            s.nextToken();
        }
        for (auto [position, number] : r.recorder.errors) {
            // Find the reported character: line and column count as the scanner counts them.
            int line = 1;
            size_t i = 0;
            // Stops with i at the first character of the reported line. A CR before LF is passed
            // over and the LF counted, so the pair is one break, as in LinesAndColumns.
            while (line < (position >> 10) && i < text.size()) {
                if (text[i] == '\n' || text[i] == '\f' ||
                    (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                    ++line;
                ++i;
            }
            size_t k = i + (position & 1023) - 1;
            // Error 100 alone is not enough, as other stray characters raise it too. The bound is
            // tested before text[k] because a position may lie at the very end.
            bool annotation = number == 100 && k < text.size() && text[k] == '@';
            EXPECT_TRUE(annotation) << entry << ": error " << number << " at " << where(position);
        }
        ++files;
        bytes += static_cast<long>(text.size());
    }
    // The loop uses EXPECT, so the folder is removed even after a mismatch.
    runCommand("rm -rf " + dir);
    // A failed unpacking gives an empty list and no turn of the loop; without this the test would
    // pass having scanned nothing.
    EXPECT_GT(files, 1000);
    std::printf("scanned %d files (%d left out), %ld bytes, %d tokens\n", files, skipped, bytes,
                tokens);
}
#endif
