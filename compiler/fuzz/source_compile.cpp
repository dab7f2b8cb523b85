// Fuzz target: whole compiles of arbitrary source text against the generated class library, one
// after another through one compile driver as an IDE keeps it: parsing, declaration, checking,
// inner-class flattening and code generation into an in-memory output folder, then native lowering
// of the inputs that compile clean.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BackEndNatives.h"
#include "ByteArrayStore.h"
#include "CompileDriver.h"
#include "CompilerStartup.h"
#include "FileEntry.h"
#include "RecordingBackEnd.h"
#include "StoreView.h"
#include "tests/CompilerWorld.h"

#ifndef KAVO_RUNTIME_CLASSES
#define KAVO_RUNTIME_CLASSES ""  // no runtime class: compiles are not lowered
#endif

namespace {

struct Service {
    kavo::CompileDriver driver;
    std::unique_ptr<kavo::test::CompilerWorld> world;
};

Service* service() {
    static Service* s = [] {
        kavo::CompilerStartup::initStatics();
        auto* made = new Service();
        made->world = std::make_unique<kavo::test::CompilerWorld>();
        kavo::test::CompilerWorld::context().options.quiet = true;
        kavo::StoreView::compileDriver = &made->driver;
        made->driver.setClassPath(kavo::test::CompilerWorld::libraryPath());
        return made;
    }();
    return s;
}

// A token with the blanks after it, as [begin, end) offsets: names and numbers, string and
// character literals, comments, and single other characters.
struct Token {
    size_t begin;
    size_t end;
};

bool isWordByte(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

bool isBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::vector<Token> tokenize(const uint8_t* data, size_t size) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < size && isBlank(data[i])) ++i;
    while (i < size) {
        const size_t begin = i;
        const uint8_t c = data[i++];
        if (isWordByte(c)) {
            while (i < size && isWordByte(data[i])) ++i;
        } else if (c == '"' || c == '\'') {
            while (i < size && data[i] != c && data[i] != '\n') i += data[i] == '\\' ? 2 : 1;
            i = std::min(size, i + 1);
        } else if (c == '/' && i < size && data[i] == '/') {
            while (i < size && data[i] != '\n') ++i;
        } else if (c == '/' && i < size && data[i] == '*') {
            ++i;
            while (i + 1 < size && !(data[i] == '*' && data[i + 1] == '/')) ++i;
            i = std::min(size, i + 2);
        }
        while (i < size && isBlank(data[i])) ++i;
        tokens.push_back({begin, i});
    }
    return tokens;
}

// Words a token may become, separated by '#': keywords, operators, statement pieces and names
// the class library knows.
const char kWordList[] =
    "class #interface #extends #implements #static #final #abstract #public #private #"
    "protected #synchronized #native #transient #volatile #void #int #long #char #byte #"
    "short #boolean #float #double #if #else #for #while #do #switch #case 1: #default: #"
    "break #continue #return #throw #try { #} catch (Exception e) { #} finally { #new #"
    "this #super #null #true #false #instanceof #import #package #throws #Object #"
    "String #Throwable #RuntimeException #System.out.println(#0 #1L #2.5 #'c' #\"s\" #"
    "x #y #{ #} #( #) #[ #] #; #, #. #= #+ #- #* #/ #% #== #!= #< #> #&& #|| #! #~ #? #"
    ": #++ #-- #+= #<< #>>> #& #| #^ #l: #int[] #length ";

std::vector<std::string> words() {
    std::vector<std::string> list;
    std::string all(kWordList);
    for (size_t start = 0, sep; start <= all.size(); start = sep + 1) {
        sep = all.find('#', start);
        if (sep == std::string::npos) sep = all.size();
        list.push_back(all.substr(start, sep - start));
    }
    return list;
}

// Declarations put where a statement goes: after "{", ";", ")", ":" and the keywords that take
// a statement, so that labels, if, loops and braceless try, catch and finally bodies get them.
const char* const kDeclarations[] = {
    "class K { } ",
    "class K extends Object { int f() { return 1; } } ",
    "interface J { } ",
    "abstract class A2 implements Runnable { } ",
    "final class F2 { static int s; } ",
    "int v = 1; ",
    "class Object implements Runnable { } ",
    "l2: class L2 { } ",
};

// Qualifiers put before "new" and "this" (and before any name): null, primitive values, class
// names, calls, array elements and other objects as outer instances and qualifiers.
const char* const kQualifiers[] = {
    "null.", "5 .", "x.", "this.", "Object.", "super.", "new Object().", "(\"s\").",
    "y[0].", "f().", "Fuzz.", "Fuzz.this.", "((Object) null).", "'c'.",
};

bool startsWith(const std::string& text, size_t at, const char* word) {
    const size_t n = std::strlen(word);
    if (text.compare(at, n, word) != 0) return false;
    return at + n >= text.size() || !isWordByte(static_cast<uint8_t>(text[at + n]));
}

// The token boundaries after which a statement may start.
bool beforeStatement(const std::string& in, const Token& t) {
    const char c = in[t.begin];
    return c == '{' || c == ';' || c == ')' || c == ':' || startsWith(in, t.begin, "else") ||
           startsWith(in, t.begin, "try") || startsWith(in, t.begin, "finally") ||
           startsWith(in, t.begin, "do");
}

}  // namespace

// Most byte-level mutations of a source break its syntax, and the compile then ends in the
// parser. Token-level mutations (a span of tokens deleted, copied elsewhere or swapped with
// another, a declaration put where a statement goes, a qualifier put before new, this or a name,
// a token replaced by a keyword, an operator or a name) keep most inputs parsable, so checking
// and code generation see unusual but well-formed programs; a third of the mutations stay
// libFuzzer's own.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    std::minstd_rand rng(seed);
    std::vector<Token> tokens = tokenize(data, size);
    if (tokens.size() < 2 || rng() % 3 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::string in(reinterpret_cast<const char*>(data), size);
    auto text = [&](size_t from, size_t to) {  // tokens [from, to)
        if (from >= to) return std::string();
        return in.substr(tokens[from].begin, tokens[to - 1].end - tokens[from].begin);
    };
    const size_t n = tokens.size();
    const size_t at = rng() % n;
    const size_t span = 1 + rng() % std::min<size_t>(16, n - at);
    std::string out;
    // A random one of the tokens that pass the test, or none.
    auto pick = [&](auto test) -> size_t {
        std::vector<size_t> found;
        for (size_t i = 0; i < n; ++i)
            if (test(tokens[i])) found.push_back(i);
        return found.empty() ? n : found[rng() % found.size()];
    };
    switch (rng() % 6) {
        case 0:  // delete a span
            out = text(0, at) + text(at + span, n);
            break;
        case 1: {  // copy a span to another token boundary
            const size_t to = rng() % (n + 1);
            out = text(0, to) + text(at, at + span) + text(to, n);
            break;
        }
        case 2: {  // swap a span with a later one
            const size_t second = at + span + (at + span < n ? rng() % (n - at - span) : 0);
            if (second >= n) return LLVMFuzzerMutate(data, size, maxSize);
            const size_t span2 = 1 + rng() % std::min<size_t>(16, n - second);
            out = text(0, at) + text(second, second + span2) + text(at + span, second) +
                  text(at, at + span) + text(second + span2, n);
            break;
        }
        case 3: {  // a declaration where a statement goes
            const size_t after = pick([&](const Token& t) { return beforeStatement(in, t); });
            const size_t to = after < n ? after + 1 : rng() % (n + 1);
            out = text(0, to) + kDeclarations[rng() % std::size(kDeclarations)] + text(to, n);
            break;
        }
        case 4: {  // a qualifier before new or this, sometimes before any name
            const bool anyName = rng() % 4 == 0;
            size_t before = pick([&](const Token& t) {
                if (anyName) return isWordByte(static_cast<uint8_t>(in[t.begin]));
                return startsWith(in, t.begin, "new") || startsWith(in, t.begin, "this");
            });
            if (before == n) before = at;
            out = text(0, before) + kQualifiers[rng() % std::size(kQualifiers)] + text(before, n);
            break;
        }
        default:  // replace a token by a word
            static const std::vector<std::string> replacements = words();
            out = text(0, at) + replacements[rng() % replacements.size()] + text(at + 1, n);
            break;
    }
    const size_t length = std::min(out.size(), maxSize);
    std::memcpy(data, out.data(), length);
    return length;
}

// Crossing two sources: a prefix of one, a span of tokens of the other, the rest of the first.
extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1,
                                            const uint8_t* data2, size_t size2, uint8_t* out,
                                            size_t maxOutSize, unsigned int seed) {
    std::minstd_rand rng(seed);
    std::vector<Token> t1 = tokenize(data1, size1);
    std::vector<Token> t2 = tokenize(data2, size2);
    if (t1.empty() || t2.empty()) return 0;
    const size_t cut = rng() % (t1.size() + 1);
    const size_t resume = cut + rng() % (t1.size() - cut + 1);
    const size_t from = rng() % t2.size();
    const size_t to = from + 1 + rng() % (t2.size() - from);
    std::string result;
    auto add = [&](const uint8_t* d, const std::vector<Token>& t, size_t a, size_t b) {
        if (a < b)
            result.append(reinterpret_cast<const char*>(d) + t[a].begin, t[b - 1].end - t[a].begin);
    };
    add(data1, t1, 0, cut);
    add(data2, t2, from, to);
    add(data1, t1, resume, t1.size());
    const size_t length = std::min(result.size(), maxOutSize);
    std::memcpy(out, result.data(), length);
    return length;
}

// Symbols and types live in the run arena until the process ends and each compile's trees are
// given back when it ends, so a leak check after every input finds nothing and would take most of
// the fuzzing time: it is off unless the command line asks for it (a later -detect_leaks wins).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    static char noLeakCheck[] = "-detect_leaks=0";
    args.insert(args.begin() + 1, noLeakCheck);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!kavo::test::CompilerWorld::haveLibrary()) return 0;
    Service* s = service();
    auto sources = kavo::ByteArrayStore::make(nullptr, "src");
    sources->makeDirectory();
    auto file = kavo::ByteArrayStore::make(sources, "Fuzz.java");
    file->write(std::span<const uint8_t>(data, size));
    auto out = kavo::ByteArrayStore::make(nullptr, "out");
    out->makeDirectory();
    kavo::test::MarkingReporter reporter;
    // With the runtime class on the class path, every input that compiles without errors is also
    // lowered to native code (-native, the stand-in code generator, no -printtree).
    static const bool lowering = [s] {
        if (std::string(KAVO_RUNTIME_CLASSES).empty()) return false;
        kavo::BackEndNatives::install(&kavo::RecordingBackEnd::instance());
        kavo::test::CompilerWorld::context().options.native = true;
        std::vector<kavo::StoreRef> path{
            kavo::StoreView::make(kavo::FileEntry::make(KAVO_RUNTIME_CLASSES))};
        for (kavo::StoreRef p : kavo::test::CompilerWorld::libraryPath()) path.push_back(p);
        s->driver.setClassPath(path);
        return true;
    }();
    (void)lowering;
    // Errors in the source are reported; an internal fault escapes as an exception and ends the
    // run as a finding.
    s->driver.compile({file}, out, &reporter);
    return 0;
}
