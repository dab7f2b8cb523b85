// ServiceMemory: resident memory of one compile service over many compiles and debugger
// evaluations in one process, as an IDE keeps the service alive.
//
//   kavo_service_memory classes.zip evalsupport-dir work-dir [rounds] [warm-up]
//
// Each round compiles a small program (imports on demand and single-type, a member, a local and
// an anonymous class, library calls) into work-dir/out, then compiles a debugger expression at a
// line of it. Prints resident memory (and the compiler's arenas: run arena, compile arena, the
// declaration arenas not yet given back) after the warm-up and after
// every 1,000 rounds; exits 1 when a compile or an evaluation fails.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "ByteArrayStore.h"
#include "ClassFileManager.h"
#include "CompileArena.h"
#include "CompileDriver.h"
#include "CompilerContext.h"
#include "CompilerMain.h"
#include "CompilerStartup.h"
#include "DeclarationArena.h"
#include "Diagnostics.h"
#include "FileEntry.h"
#include "IErrorReporter.h"
#include "RunArena.h"
#include "StoreView.h"

namespace {

const char* const kProgram =
    "package bench;\n"
    "import java.util.*;\n"
    "import java.io.PrintStream;\n"
    "import java.util.Hashtable;\n"
    "public class Program {\n"
    "    static final int LIMIT = 10;\n"
    "    private Vector items = new Vector();\n"
    "    class Inner { int v = LIMIT; int twice() { return v * 2; } }\n"
    "    int run(String[] args) {\n"
    "        int count = args.length;\n"
    "        Hashtable seen = new Hashtable();\n"  // line 11: evaluations stand here
    "        Runnable r = new Runnable() { public void run() { items.addElement(\"r\"); } };\n"
    "        class Local { int k = LIMIT; }\n"
    "        for (int i = 0; i < LIMIT; i++) {\n"
    "            try { seen.put(\"\" + i, new Integer(i * count)); }\n"
    "            finally { r.run(); }\n"
    "        }\n"
    "        PrintStream out = System.out;\n"
    "        out.println(seen.size() + \" \" + new Inner().twice() + new Local().k);\n"
    "        return items.size();\n"
    "    }\n"
    "}\n";

// Counts diagnostics and prints nothing.
class QuietReporter : public kavo::IErrorReporter {
  public:
    void print(std::string_view) override {}
    void println(std::string_view) override {}
    void error(const kavo::StoreRef&, int32_t, const kavo::CompilerMessage&) override { ++errors; }
    void warning(const kavo::StoreRef&, int32_t, const kavo::CompilerMessage&) override {}
    int32_t errorCount() override { return errors; }
    int32_t warningCount() override { return 0; }
    int32_t errors = 0;
};

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void report(const char* when, long round, long baseKb) {
    long kb = residentKb();
    std::printf(
        "%-8s %6ld  rss %8ld KB  (%+.2f%%)  run arena %8zu KB  compile arena %6zu KB"
        "  declarations %6zu KB in %zu arenas\n",
        when, round, kb, baseKb ? 100.0 * (kb - baseKb) / baseKb : 0.0,
        kavo::RunArena::bytesInUse() / 1024, kavo::CompileArena::bytesInUse() / 1024,
        kavo::DeclarationArena::bytesInUse() / 1024, kavo::DeclarationArena::liveArenas());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kavo;
    if (argc < 4) {
        std::fputs("usage: kavo_service_memory classes.zip evalsupport-dir work-dir [rounds]"
                   " [warm-up]\n",
                   stderr);
        return 2;
    }
    const long rounds = argc > 4 ? std::atol(argv[4]) : 10000;
    const long warmUp = argc > 5 ? std::atol(argv[5]) : 200;
    const std::string work = argv[3];
    std::filesystem::create_directories(work + "/src/bench");
    std::filesystem::create_directories(work + "/out");
    const std::string sourcePath = work + "/src/bench/Program.java";
    std::ofstream(sourcePath, std::ios::binary) << kProgram;

    CompilerStartup::initStatics();
    CompilerContext::instance().options.quiet = true;
    CompileDriver driver;
    StoreView::compileDriver = &driver;
    driver.setClassPath(CompilerMain::wrapClassPath(
        {FileEntry::make(argv[2]), ClassFileManager::splitClassPath(argv[1])[0]}));
    StoreRef source = FileEntry::make(sourcePath);
    StoreRef out = FileEntry::make(work + "/out");

    long baseKb = 0;
    for (long round = 1; round <= rounds + warmUp; ++round) {
        QuietReporter reporter;
        driver.compile({source}, out, &reporter);
        if (reporter.errors != 0) {
            std::fprintf(stderr, "round %ld: the compile reported %d errors\n", round,
                         reporter.errors);
            return 1;
        }
        auto classFile = std::make_shared<ByteArrayStore>("Expr.class");
        auto error = driver.evaluateExpression("tessaly.compiler.loader", "Expr",
                                               "count + args.length * LIMIT", source, 11,
                                               classFile);
        if (error) {
            std::fprintf(stderr, "round %ld: the evaluation failed: %s\n", round, error->c_str());
            return 1;
        }
        if (round == warmUp) {
            baseKb = residentKb();
            report("warm-up", 0, baseKb);
        } else if (round > warmUp && (round - warmUp) % 1000 == 0) {
            report("after", round - warmUp, baseKb);
        }
    }
    StoreView::compileDriver = nullptr;
    return 0;
}
