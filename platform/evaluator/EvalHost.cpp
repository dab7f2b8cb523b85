// EvalHost: plays the IDE's part towards kavo's compiler service: compiles a debugger expression
// at a line of a source into a class file, or names the symbol at a source position.
//
//   kavo_evalhost [-classpath path] source line expression class-file
//       compiles the expression as if it stood at the line into the class
//       tessaly.compiler.loader.<name of class-file without .class>, written to class-file;
//       prints the service's error text and exits 1 when it answers one.
//   kavo_evalhost [-classpath path] -symbol source line column
//       compiles the source for evaluation and prints the symbol named at line and column.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "ClassFileManager.h"
#include "CompileDriver.h"
#include "CompilerContext.h"
#include "CompilerMain.h"
#include "CompilerStartup.h"
#include "Console.h"
#include "FileEntry.h"
#include "RuntimeProperties.h"
#include "SourcePosition.h"
#include "StoreView.h"
#include "Symbol.h"

namespace {

constexpr const char* kSupportPackage = "tessaly.compiler.loader";

int usage() {
    std::fputs(
        "usage: kavo_evalhost [-classpath path] source line expression class-file\n"
        "       kavo_evalhost [-classpath path] -symbol source line column\n",
        stderr);
    return 2;
}

bool toInt(const std::string& text, int& value) {
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size() && value > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// The class name is the output file's name without its directory and ".class".
std::string classNameOf(const std::string& path) {
    size_t start = path.find_last_of("/\\");
    std::string name = start == std::string::npos ? path : path.substr(start + 1);
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".class") == 0)
        name.resize(name.size() - 6);
    return name;
}

int run(std::vector<std::string> args) {
    using namespace kavo;
    std::string classPath;
    if (args.size() >= 2 && args[0] == "-classpath") {
        classPath = args[1];
        args.erase(args.begin(), args.begin() + 2);
    } else {
        classPath = RuntimeProperties::systemProperty(u"java.class.path").value_or("");
    }
    bool symbolMode = !args.empty() && args[0] == "-symbol";
    if (symbolMode) args.erase(args.begin());
    int line = 0;
    if (args.size() != (symbolMode ? 3u : 4u) || !toInt(args[1], line)) return usage();

    // The IDE shows only the service's answers, not the compiler's progress lines.
    CompilerContext::instance().options.quiet = true;
    CompileDriver driver;
    StoreView::compileDriver = &driver;
    driver.setClassPath(CompilerMain::wrapClassPath(ClassFileManager::splitClassPath(classPath)));
    driver.setSourceRoot(CompilerMain::newStoreView(driver.getSourceRoot()));
    StoreRef source = FileEntry::make(args[0]);

    if (symbolMode) {
        int column = 0;
        if (!toInt(args[2], column)) return usage();
        Symbol* s = driver.compileForEvaluation(source, SourcePosition::make(line, column));
        Console::println(s ? Console::toBytes(s->toString()) : std::string("none"));
        Console::flush();
        StoreView::compileDriver = nullptr;
        return 0;
    }
    StoreRef output = FileEntry::make(args[3]);
    std::optional<std::string> error = driver.evaluateExpression(
        kSupportPackage, classNameOf(args[3]), args[2], source, line, output);
    StoreView::compileDriver = nullptr;
    Console::flush();
    if (error) {
        Console::println(*error);
        Console::flush();
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    kavo::CompilerStartup::initStatics();
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavo_evalhost: internal error: %s\n", e.what());
        return 3;
    }
}
