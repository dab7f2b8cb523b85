// Tests of the parser: expression shapes, statements and declarations, the facts of the last node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "CompileArena.h"
#include "FrontFixture.h"
#include "ParserTestSupport.h"

using namespace kavo;
using namespace kavo::test;

namespace {

// Feeds Java source to the parser and compares the printed trees and the recorded messages with
// expected text. Shape cases stand in tables here, while error cases are read from a data file
// that marks positions with carets. ParseRun does one parse with its own recorder, and its reports
// are complete once unit() or expression() has run. The deferred-body tests parse a text twice,
// with and without deferral, and expect equal results; the last one drives the parser directly to
// measure arena use between the steps.
struct ShapeCase {
    const char* source;
    const char* dump;
};

}  // namespace

// Precedence and associativity of every operator level, casts against parentheses, postfix
// parts, creations and literals.
TEST(ParserTest, ExpressionShapes) {
    FrontFixture::get();
    // Dumps are in prefix form, so nesting shows what binds tighter. Unary signs print as neg and
    // pos to keep them apart from the binary ones, and post++ differs from ++. Integer literals
    // print as their 32-bit value: 0xffffffff is -1, 037 is 3 * 8 + 7 = 31, and 2147483648 after a
    // minus has already wrapped to -2147483648. A parenthesized name before + or - is an operand,
    // while a primitive type there is a cast.
    const ShapeCase cases[] = {
        {"a + b * c - d", "(- (+ a (* b c)) d)"},
        {"a = b = c", "(= a (= b c))"},
        {"a - b - c", "(- (- a b) c)"},
        {"a * b / c % d", "(% (/ (* a b) c) d)"},
        {"a || b && c | d ^ e & f == g < h << i + j * k",
         "(|| a (&& b (| c (^ d (& e (== f (< g (<< h (+ i (* j k))))))))))"},
        {"a * b + c << d < e == f & g ^ h | i && j || k",
         "(|| (&& (| (^ (& (== (< (<< (+ (* a b) c) d) e) f) g) h) i) j) k)"},
        {"a != b == c", "(== (!= a b) c)"},
        {"a >>> b >> c << d", "(<< (>> (>>> a b) c) d)"},
        {"a <= b >= c > d", "(> (>= (<= a b) c) d)"},
        // instanceof binds like the relational operators, looser than + and shifts.
        {"\"a\" + o instanceof String", "(instanceof (+ \"a\" o) String)"},
        {"a + b instanceof C", "(instanceof (+ a b) C)"},
        {"a << b instanceof C", "(instanceof (<< a b) C)"},
        {"a < b instanceof C", "(instanceof (< a b) C)"},
        {"x instanceof C == y", "(== (instanceof x C) y)"},
        {"x instanceof C && y instanceof D", "(&& (instanceof x C) (instanceof y D))"},
        {"x instanceof java.lang.String[]", "(instanceof x (. (. java lang) String)[])"},
        {"!x instanceof C", "(instanceof (! x) C)"},
        {"(C) x instanceof D", "(instanceof (cast C x) D)"},
        {"a ? b : c ? d : e", "(? a b (? c d e))"},
        {"a || b ? c = d : e", "(? (|| a b) (= c d) e)"},
        {"a = b ? c : d", "(= a (? b c d))"},
        {"a += b -= c", "(+= a (-= b c))"},
        {"a >>>= b <<= c %= d", "(>>>= a (<<= b (%= c d)))"},
        {"a |= b ^= c &= d", "(|= a (^= b (&= c d)))"},
        {"-a * b", "(* (neg a) b)"},
        {"- -a", "(neg (neg a))"},
        {"!~+a", "(! (~ (pos a)))"},
        {"++a + b--", "(+ (++ a) (post-- b))"},
        {"a++ + ++b", "(+ (post++ a) (++ b))"},
        {"a - -1", "(- a (neg 1))"},
        {"-2147483648", "(neg -2147483648)"},
        {"-9223372036854775808L", "(neg -9223372036854775808L)"},
        // Parentheses make no node; the token after ")" decides a cast.
        {"(a) + b", "(+ a b)"},
        {"(a) - b", "(- a b)"},
        {"(int) +b", "(cast int (pos b))"},
        {"(int) -1", "(cast int (neg 1))"},
        {"(a) b", "(cast a b)"},
        {"(a.b[]) c", "(cast (. a b)[] c)"},
        {"(int[][]) o", "(cast int[][] o)"},
        {"(a) (b)", "(cast a b)"},
        {"(a) !b", "(cast a (! b))"},
        {"(a) ~b", "(cast a (~ b))"},
        {"(a) this", "(cast a this)"},
        {"(a) new b()", "(cast a (new b))"},
        {"(a) \"s\"", "(cast a \"s\")"},
        {"(a) null", "(cast a null)"},
        {"(String) o.f(1)", "(cast String (call (. o f) 1))"},
        {"(a + b) * c", "(* (+ a b) c)"},
        {"(a)[0]", "([] a 0)"},
        {"(a).b", "(. a b)"},
        {"(a)++", "(post++ a)"},
        {"(byte) ++b", "(cast byte (++ b))"},
        // Postfix parts.
        {"a.b.c(d, e)[f].g", "(. ([] (call (. (. a b) c) d e) f) g)"},
        {"f()()", "(call (call f))"},
        {"a[b][c]", "([] ([] a b) c)"},
        {"a[b = c]", "([] a (= b c))"},
        {"this.x", "(. this x)"},
        {"super.f()", "(call (. super f))"},
        {"Outer.this.x", "(. (this Outer) x)"},
        {"a.b.this", "(this (. a b))"},
        {"o.super(1)", "(call (super o) 1)"},
        // Class literals.
        {"String.class", "(. String class)"},
        {"int.class", "(. int class)"},
        {"void.class", "(. void class)"},
        {"int[][].class", "(. int[][] class)"},
        {"a.B[].class.getName()", "(call (. (. (. a B)[] class) getName))"},
        // Creations.
        {"new A()", "(new A)"},
        {"new a.B(1, 2)", "(new (. a B) 1 2)"},
        {"new A() { }", "(new A (class #400000 -))"},
        {"new int[3]", "(new-array int 3)"},
        {"new int[3][4][]", "(new-array int[] 3 4)"},
        {"new String[n][]", "(new-array String[] n)"},
        {"new int[] { 1, 2, }", "(array-init int[] (1 2))"},
        {"new int[][] { { 1 }, { } }", "(array-init int[][] ((array-init (1)) (array-init ())))"},
        {"new int[] { , }", "(array-init int[] ())"},
        {"new int[3].length", "(. (new-array int 3) length)"},
        {"o.new Inner(1)", "(new outer=o Inner 1)"},
        {"a.b.new Inner()", "(new outer=(. a b) Inner)"},
        {"f().new Inner() { }", "(new outer=(call f) Inner (class #400000 -))"},
        {"new A().b", "(. (new A) b)"},
        // Literals.
        {"'c' + \"str\" + 1 + 2L + 1.5f + 2.5 + 1e3",
         "(+ (+ (+ (+ (+ (+ 'c' \"str\") 1) 2L) 1.5F) 2.5D) 1000.0D)"},
        {"true || false || null", "(|| (|| true false) null)"},
        {"0x7fffffff + 0xffffffff + 037", "(+ (+ 2147483647 -1) 31)"},
    };
    for (const ShapeCase& c : cases) {
        ParseRun run(c.source);
        // expression() does the parse, so it must come before reports(). It adds " <rest>" when
        // tokens remain, so a parse that stops early does not match.
        EXPECT_EQ(run.expression(), c.dump) << c.source;
        // A right tree is not enough: a message given along the way fails the case too.
        EXPECT_EQ(describe(run.reports()), "none") << c.source;
    }
}

// Declarations and statements: modifiers, members, local and anonymous classes, each statement.
TEST(ParserTest, UnitShapes) {
    FrontFixture::get();
    // Each top-level definition prints on a line of its own. A number after # holds the modifier
    // bits in hex, such as #401 for public (1) with abstract (400), and "-" stands for an absent
    // part, such as a constructor's result type or an abstract method's body. Each declarator gets
    // its own var node, and brackets after a name or a parameter list are moved into the type:
    // "int y[]" prints as "y int[]".
    const ShapeCase cases[] = {
        {"package a.b; import java.util.*; import java.io.File; ; class A {}",
         "(package (. a b))\n(import (. (. java util) *))\n(import (. (. java io) File))\n"
         "(class A)\n"},
        {"public abstract class A extends B implements C, D {\n"
         "  int x = 1, y[];\n"
         "  static { } { } ;\n"
         "  A(int a) throws E, F { super(a); }\n"
         "  protected abstract int f(final String[] s, int t[])[];\n"
         "  static class In { }\n"
         "}",
         "(class #401 A extends B implements (C D) (var x int 1) (var y int[]) (static-block) "
         "(block) (method <init> - ((var a int)) throws (E F) (block (exec (call super a)))) "
         "(method #404 f int[] ((var #10 s String[]) (var t int[])) -) (class #8 In))\n"},
        {"interface I extends J, K { int X = 1, Y[] = { 2 }; public void f() throws E; }",
         "(interface #200 I implements (J K) (var X int 1) (var Y int[] (array-init (2))) "
         "(method #1 f void () throws (E) -))\n"},
        {"final class A { A() { } void A() { } }",
         "(class #10 A (method <init> - () (block)) (method A void () (block)))\n"},
        {"/** @deprecated */ public class A { /** text\n * @deprecated */ int x; }",
         "(class #20001 A (var #20000 x int))\n"},
        // Local classes carry the local flag; member classes of a local class do not.
        {"class A { void f() { class L { class M { } } abstract class N { } "
         "final class O { } } }",
         "(class A (method f void () (block (class #400000 L (class M)) "
         "(class #400400 N) (class #400010 O))))\n"},
        {"class A { Object o = new Object() { int x; }; }",
         "(class A (var o Object (new Object (class #400000 - (var x int)))))\n"},
        // Statements.
        {"class A { void f() {\n"
         "  int a = 1, b[] = { 1 }, c[][];\n"
         "  final int d = 2;\n"
         "  String[] e; a.b.C[] g; int[] h[];\n"
         "  a = b; a++; --a; f(); new A(); a.b().c = 1;\n"
         "  if (a) b(); else if (c) { d(); } else ;\n"
         "  if (a) int x = 1;\n"
         "  while (a) { }\n"
         "  do a(); while (b);\n"
         "  for (int i = 0, j; i < n; i++, j--) s();\n"
         "  for (i = 0, j = 1; ; ) { }\n"
         "  for (final int i = 0; ; ) ;\n"
         "  for (;;) break;\n"
         "  outer: inner: for (;;) { break outer; continue inner; }\n"
         "  switch (a) { case 1: case 2: b(); break; default: c(); }\n"
         "  switch (a) { }\n"
         "  try { a(); } catch (E e) { } catch (final F[] f) { } finally { b(); }\n"
         "  try { } finally { }\n"
         "  synchronized (this) { a(); }\n"
         "  return; \n"
         "  return a + 1;\n"
         "  throw new E();\n"
         "} }",
         "(class A (method f void () (block "
         "(var a int 1) (var b int[] (array-init (1))) (var c int[][]) "
         "(var #10 d int 2) "
         "(var e String[]) (var g (. (. a b) C)[]) (var h int[][]) "
         "(exec (= a b)) (exec (post++ a)) (exec (-- a)) (exec (call f)) (exec (new A)) "
         "(exec (= (. (call (. a b)) c) 1)) "
         "(if a (exec (call b)) (if c (block (exec (call d))) (block))) "
         "(if a (block (var x int 1))) "
         "(while a (block)) "
         "(do (exec (call a)) b) "
         "(for ((var i int 0) (var j int)) (< i n) ((exec (post++ i)) (exec (post-- j))) "
         "(exec (call s))) "
         "(for ((exec (= i 0)) (exec (= j 1))) - () (block)) "
         "(for ((var #10 i int 0)) - () (block)) "
         "(for () - () (break)) "
         "(label outer (label inner (for () - () (block (break outer) (continue inner))))) "
         "(switch a (case 1) (case 2 (exec (call b)) (break)) (default (exec (call c)))) "
         "(switch a) "
         "(try (block (exec (call a))) (catch ((var e E)) (block)) "
         "(catch ((var #10 f F[])) (block)) (finally (block (exec (call b))))) "
         "(try (block) (finally (block))) "
         "(synchronized this (block (exec (call a)))) "
         "(return) (return (+ a 1)) (throw (new E)))))\n"},
        // A labelled statement takes one statement as it is; a loop body of two declarators is
        // a block.
        {"class A { void f() { l: int x, y; while (a) int p, q; } }",
         "(class A (method f void () (block (label l (block (var x int) (var y int))) "
         "(while a (block (var p int) (var q int))))))\n"},
    };
    for (const ShapeCase& c : cases) {
        ParseRun run(c.source);
        EXPECT_EQ(run.unit(), c.dump) << c.source;
        EXPECT_EQ(describe(run.reports()), "none") << c.source;
    }
}

namespace {

// One case of the error table. The expected reports are compared in order, because describe joins
// them as they come.
struct ErrorCase {
    std::string name;
    std::string source;
    std::vector<Report> expected;
    int javac = -1;  // 1 accepts, 0 rejects, -1 as the expected errors say
};

// Reads the "////" cases with their caret lines.
std::vector<ErrorCase> readErrorCases(const std::string& path) {
    // A file that cannot be opened gives an empty list, not a failure, so callers have to check
    // the count.
    std::ifstream in(path);
    std::vector<ErrorCase> cases;
    std::string line;
    // Counts caret lines as well, since they stay in the source and the scanner counts them too.
    int lineInCase = 0;
    int sourceLine = 0;  // the last line that is no caret line
    while (std::getline(in, line)) {
        if (line.rfind("////", 0) == 0) {
            // The name starts after "//// ", so a header needs at least five characters; substr
            // throws beyond the end.
            cases.push_back({line.substr(5), "", {}, -1});
            lineInCase = 0;
            continue;
        }
        // Text before the first header belongs to no case and is skipped.
        if (cases.empty()) continue;
        ErrorCase& c = cases.back();
        // Caret lines are kept as well: to the parser they are ordinary comments, and dropping
        // them would shift the lines below.
        c.source += line + "\n";
        ++lineInCase;
        size_t caret = line.find('^');
        // A caret line has "//" at its start and nothing but spaces up to the caret. The slashes
        // take the first two columns, so the leftmost column that can be marked is 3.
        if (line.rfind("//", 0) == 0 && caret != std::string::npos &&
            line.find_first_not_of(' ', 2) == caret) {
            std::istringstream spec(line.substr(caret + 1));
            std::string word;
            spec >> word;
            bool error = word != "warning";
            // "^ 12" expects error 12, "^ warning 7" expects warning 7. Other text after the caret
            // makes stoi throw.
            int number = error ? std::stoi(word) : (spec >> number, number);
            // The caret at index 6 means column 7. Several caret lines in a row all refer to the
            // same source line, because sourceLine does not move on them.
            c.expected.push_back({error, number, sourceLine, static_cast<int>(caret) + 1});
            continue;
        }
        sourceLine = lineInCase;
        // The whole line must match. It remains part of the source and counts as a line like any
        // other.
        if (line == "// javac: accepts") c.javac = 1;
        if (line == "// javac: rejects") c.javac = 0;
    }
    return cases;
}

}  // namespace

// Each case gives exactly its expected messages at their positions, one report per position.
TEST(ParserTest, SyntaxErrorTable) {
    FrontFixture::get();
    auto cases = readErrorCases(KAVO_TEST_DATA "/parser/syntax_errors.txt");
    // Without this check a missing data file would give no cases and the test would pass.
    ASSERT_GT(cases.size(), 40u);
    for (const ErrorCase& c : cases) {
        ParseRun run(c.source);
        // The dump is dropped, but building it also shows that trees left by an error can be
        // printed.
        run.unit();
        EXPECT_EQ(describe(run.reports()), describe(c.expected)) << c.name;
    }
}

namespace {

std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(KAVO_TEST_DATA "/parser/corpus"))
        if (e.path().extension() == ".java") files.push_back(e.path().string());
    // The directory iterator has no set order; sorting makes the runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(const std::string& path) {
    // Binary mode keeps CR LF line ends as they are in the file, so the scanner sees the real
    // bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Real Java 1.1 programs (they compile and run with javac and ecj -1.3) parse without a report.
TEST(ParserTest, CorpusParsesClean) {
    FrontFixture::get();
    auto files = corpusFiles();
    // Guards against an empty corpus, for which the loop would check nothing.
    ASSERT_GE(files.size(), 5u);
    for (const std::string& path : files) {
        std::string text = readFile(path);
        ParseRun run(text);
        std::string trees = run.unit();
        EXPECT_EQ(describe(run.reports()), "none") << path;
        // An empty result would also have no reports, so at least one class must show up in the
        // trees.
        EXPECT_NE(trees.find("(class "), std::string::npos) << path;
    }
}

#ifndef _WIN32
// javac's parser gives the same verdict on every case, except where a case names the
// difference, and accepts the corpus.
TEST(ParserTest, JavacAgrees) {
    FrontFixture::get();
    // The shell gives 0 only if java can be started; machines without it skip the comparison.
    if (std::system("java -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no java";
    std::string data = KAVO_TEST_DATA "/parser";
    // The java launcher compiles and runs a single source file given by its path, so no build step
    // is needed.
    std::string command = "java " + data + "/ParseCheck.java " + data + "/syntax_errors.txt";
    for (const std::string& f : corpusFiles()) command += " " + f;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Keyed by kind and name with a tab between, such as "case\tmissing brace" or "file\tA.java".
    std::map<std::string, std::string> verdicts;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        while (!line.empty() && line.back() == '\n') line.pop_back();
        // A verdict line has at least two tabs: the text up to the last one is the key, the rest
        // the verdict. Lines with no tab or a single one are other output and are ignored.
        size_t a = line.find('\t'), b = line.rfind('\t');
        if (a == std::string::npos || a == b) continue;
        verdicts[line.substr(0, b)] = line.substr(b + 1);
    }
    // The exit status is known only after the output has been read to its end; a checker that
    // failed halfway must not count as a result.
    ASSERT_EQ(pclose(p), 0);
    auto cases = readErrorCases(data + "/syntax_errors.txt");
    for (const ErrorCase& c : cases) {
        bool errors = false;
        for (const Report& r : c.expected) errors |= r.error;
        // A "javac:" line in the case decides. Otherwise an expected error means rejection, while
        // a case with warnings alone is accepted.
        bool javacAccepts = c.javac >= 0 ? c.javac == 1 : !errors;
        // A case without a verdict yields an empty string from the map, which equals neither word,
        // so it fails instead of being passed over.
        EXPECT_EQ(verdicts["case\t" + c.name], javacAccepts ? "accepts" : "rejects") << c.name;
    }
    for (const std::string& f : corpusFiles()) {
        // The verdicts for files are looked up by the bare file name, not by the path given on the
        // command line.
        std::string base = std::filesystem::path(f).filename().string();
        EXPECT_EQ(verdicts["file\t" + base], "accepts") << base;
    }
}
#endif

// ---- Deferred bodies: read once for the reports, again when the unit is checked ----

namespace {

// A compile-arena region over one parse, given back (with the parser's pooled lists) at its end.
struct ParseRegion {
    // Opened when the object is made, so a ParseRegion has to be declared before the parse whose
    // memory it covers.
    CompileArena::Mark start = CompileArena::open();
    ~ParseRegion() {
        CompileArena::close();
        // The pool is emptied before the release, so that no pooled list is handed out again after
        // its memory is given back.
        ObjectBuffer::clearPool();
        CompileArena::release(start);
    }
};

// The text parsed with every body in the tree and with bodies deferred and read again: the same
// trees and the same reports. Answers the number of bodies deferred.
size_t expectSameTreesDeferred(const std::string& text, const std::string& what) {
    // Strings outside the block: they hold the results after the first region, with all its trees,
    // has been released.
    std::string eagerTrees, eagerReports;
    {
        // Region before run: locals are destroyed in reverse order, so the run ends and restores
        // the reporter before the arena memory goes.
        ParseRegion region;
        ParseRun eager(text);
        eagerTrees = eager.unit();
        eagerReports = describe(eager.reports());
    }
    ParseRegion region;
    ParseRun deferring(text, true);
    // With deferral on, unit() loads the bodies before it prints, so the dump contains them as in
    // the eager parse.
    EXPECT_EQ(deferring.unit(), eagerTrees) << what;
    // Taken after the second reading, so a message given again while a body is reread would show
    // up as a duplicate.
    EXPECT_EQ(describe(deferring.reports()), eagerReports) << what;
    return deferring.deferred()->size();
}

}  // namespace

TEST(ParserTest, DeferredBodiesReadTheSameTwiceOverTheCorpusAndTheErrorTable) {
    FrontFixture::get();
    // Equal trees would prove nothing if no body were deferred, so every corpus file must defer at
    // least four.
    for (const std::string& path : corpusFiles())
        EXPECT_GT(expectSameTreesDeferred(readFile(path), path), 3u) << path;
    // The count is ignored here, since a case with errors may have no body left to defer.
    for (const ErrorCase& c : readErrorCases(KAVO_TEST_DATA "/parser/syntax_errors.txt"))
        expectSameTreesDeferred(c.source, c.name);
}

// Which bodies are deferred: those of methods, constructors and initializers of top-level and
// member classes that report nothing. Every other body (one that reports an error or a warning,
// a method of a local or anonymous class, which goes with the body around it) keeps its trees.
TEST(ParserTest, DeferredBodiesAreThoseThatReportNothing) {
    FrontFixture::get();
    struct Case {
        const char* what;
        std::string text;
        // The exact number of bodies put off, which shows that the parser chose the right ones and
        // not merely that the trees agree.
        size_t deferred;
    };
    // In class A the five are both initializers, both constructors and f; g and h have no body. In
    // class B they are m, the constructor of Inner, and f: toString belongs to a field
    // initializer, and v and run lie inside f. In class C only good and also remain. In class H
    // they are f, the static block and t of the member class Q.
    const Case cases[] = {
        {"methods, constructors and both kinds of initializer",
         "class A {\n"
         "    static int s; int i;\n"
         "    static { s = 1; }\n"
         "    { i = 2; }\n"
         "    A() { this(3); }\n"
         "    A(int x) { i = x; }\n"
         "    int f(int a) { return a + i * 2; }\n"
         "    abstract void g();\n"
         "    native void h();\n"
         "}\n",
         5},
        {"local, anonymous and member classes",
         "class B {\n"
         "    Object o = new Object() { public String toString() { return \"o\"; } };\n"
         "    class Inner { void m() { int k = 0; k++; } Inner() { super(); } }\n"
         "    void f() {\n"
         "        class Local { int v() { return 1; } }\n"
         "        Runnable r = new Runnable() { public void run() { f(); } };\n"
         "        final int k = 2;\n"
         "    }\n"
         "    interface I { void x(); }\n"
         "}\n"
         "interface J { int K = 1; void y(); }\n",
         3},
        // (the recovery after "worse(" reads on to the class's closing brace)
        {"a syntax error and its recovery keep the first trees of that body only",
         "class C {\n"
         "    void bad() { int x = 1 x++; g(; if (x) { } else }\n"
         "    void good() { int y = 2; y += 3; }\n"
         "    void also() { while (true) { break; } }\n"
         "    void worse( { }\n"
         "    void swallowed() { }\n"
         "}\n",
         2},
        {"a warning keeps its body",
         "class D { void f() { try g(); catch (E e) h(); } void k() { g(); } }\n", 1},
        {"escapes, an escaped brace, CR LF line ends, tabs and a column past 1023",
         "class E {\r\n\tvoid f() \\u007b int \\u0061 = 1; String s = \"\\u0041\\n\"; }\r\n"
         "\tvoid g() " + std::string(1100, ' ') + "{ char c = '\\u0062'; long l = 1L; }\r\n"
         "\tvoid h() { double d = 1.5e3; int m = -2147483648; }\r\n}\r\n",
         3},
        {"deprecating doc comments before and inside bodies",
         "class F {\n"
         "    void f() /** @deprecated */ { /** @deprecated */ class L { } }\n"
         "    /** @deprecated */ void g() { /** @deprecated */ }\n"
         "    void h() { }\n"
         "}\n",
         3},
        {"member classes of local and anonymous classes go with the member around them",
         "class H {\n"
         "    Object o = new Object() { class M { void m() { } } };\n"
         "    void f() {\n"
         "        Object p = new Object() { class L { public String toString() { return \"L\"; } }\n"
         "                                  public String toString() { return new L() + \"\"; } };\n"
         "        class K { class N { void n() { } } K() { } }\n"
         "    }\n"
         "    static { new Object() { class P { void q() { } } }; }\n"
         "    class Q { Object r = new Object() { class S { void s() { } } }; void t() { } }\n"
         "}\n",
         3},
        {"blocks nested in blocks",
         "class G { void f() { {{{{{{{{ int q; }}}}}}}} switch (1) { case 1: { } default: } } }\n",
         1},
    };
    for (const Case& c : cases) EXPECT_EQ(expectSameTreesDeferred(c.text, c.what), c.deferred) << c.what;
}

// A deferred body costs the compile arena nothing until its unit is checked, and its trees are
// given back once unloaded.
TEST(ParserTest, DeferredBodiesKeepNoTreesUntilLoaded) {
    FrontFixture::get();
    std::string text = "class Big {\n";
    // 400 methods with one body each, large enough that the trees of the bodies outweigh those of
    // the declarations.
    for (int i = 0; i < 400; ++i)
        text += "    int m" + std::to_string(i) + "(int a) { int b = a * " + std::to_string(i) +
                "; if (b > 3) { b = b - a + 1; } else { b = -b; }\n"
                "        for (int i = 0; i < b; i++) { a += i * (b - 1) / 2; g(a, b, i); }\n"
                "        return b + m0(b) + a; }\n";
    text += "}\n";
    size_t eagerBytes, deferredBytes, loadedBytes;
    {
        ParseRegion region;
        // Only differences from this mark are compared, so memory in use before the parse does not
        // matter.
        size_t before = CompileArena::bytesInUse();
        ParseRun eager(text);
        eager.unit();
        // Read while the region is open; its end gives the memory back.
        eagerBytes = CompileArena::bytesInUse() - before;
    }
    ParseRegion region;
    size_t before = CompileArena::bytesInUse();
    // Declared outside the block below because it has to outlive the scanner and the parser, and
    // after the region so that it is destroyed first.
    DeferredBodies deferred;
    {
        // The parse is set up by hand because ParseRun::unit() loads deferred bodies at once,
        // which would leave no moment to measure them unloaded.
        ParseRecorder recorder;
        IErrorReporter* previous = Diagnostics::reporter();
        Diagnostics::setReporter(&recorder);
        SourceScanner scanner(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                              std::nullopt);
        TreeBuildingActions actions;
        SourceParser parser(&scanner, &actions);
        // Has to be set before parsing starts, since bodies are put aside while they are being
        // read.
        parser.deferred = &deferred;
        parser.parseCompilationUnit();
        // The bodies are read again from this text after the scanner is gone, so it is handed over
        // while the scanner still exists.
        deferred.keepText(scanner.text());
        // The recorder ends with this block; left installed, Diagnostics would keep a pointer to a
        // dead object.
        Diagnostics::setReporter(previous);
        EXPECT_EQ(describe(recorder.reports), "none");
    }
    deferredBytes = CompileArena::bytesInUse() - before;
    // One entry per method; with fewer, the comparisons of memory below would mean little, so the
    // test stops here.
    ASSERT_EQ(deferred.size(), 400u);
    // Deferred use must be under half of the eager use. Doubling one side avoids the rounding of a
    // division.
    EXPECT_LT(deferredBytes * 2, eagerBytes) << deferredBytes << " " << eagerBytes;
    deferred.load();
    loadedBytes = CompileArena::bytesInUse() - before;
    // Loading has to bring the trees back: more than half of the eager use, where the unloaded
    // state stayed below half.
    EXPECT_GT(loadedBytes * 2, eagerBytes) << loadedBytes << " " << eagerBytes;
    deferred.unload();
    // Exact equality: whatever load() took from the arena is returned, down to the last byte.
    EXPECT_EQ(CompileArena::bytesInUse() - before, deferredBytes);
}
