// EvalHost: plays the IDE's part towards kavo's compiler service: compiles a debugger expression
// at a line of a source into a class file, or names the symbol at a source position.
//
//   kavo_evalhost [-classpath path] source line expression class-file [line expr file...]
//       compiles the expression as if it stood at the line into the class
//       tessaly.compiler.loader.<name of class-file without .class>, written to class-file;
//       prints the service's error text and exits 1 when it answers one. Further triples are
//       evaluated in turn by the same compiler service, as one debugging session does; each
//       error text is printed on a line of its own, and the exit status is 1 when any failed.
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

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>
#endif

namespace {

constexpr const char* kSupportPackage = "tessaly.compiler.loader";

int usage() {
    std::fputs(
        "usage: kavo_evalhost [-classpath path] source line expression class-file"
        " [line expression class-file...]\n"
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

// The arguments as the service takes an expression's text: UTF-8. A Windows program's argv is
// in the ANSI code page, which cannot hold every character, so there they come from the wide
// command line; elsewhere argv is taken as it is.
std::vector<std::string> utf8Arguments(int argc, char** argv) {
    std::vector<std::string> out(argv + 1, argv + argc);
#ifdef _WIN32
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return out;
    if (count == argc) {
        for (int i = 1; i < count; ++i) {
            int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string text(length > 0 ? length - 1 : 0, '\0');
            if (length > 1)
                WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), length, nullptr, nullptr);
            out[i - 1] = text;
        }
    }
    LocalFree(wide);
#endif
    return out;
}

// args: the arguments as the file system takes them (paths); texts: the same in UTF-8.
int run(std::vector<std::string> args, std::vector<std::string> texts) {
    using namespace kavo;
    std::string classPath;
    if (args.size() >= 2 && args[0] == "-classpath") {
        classPath = args[1];
        args.erase(args.begin(), args.begin() + 2);
        texts.erase(texts.begin(), texts.begin() + 2);
    } else {
        classPath = RuntimeProperties::systemProperty(u"java.class.path").value_or("");
    }
    bool symbolMode = !args.empty() && args[0] == "-symbol";
    if (symbolMode) {
        args.erase(args.begin());
        texts.erase(texts.begin());
    }
    int line = 0;
    const bool shapeOk =
        symbolMode ? args.size() == 3 : args.size() >= 4 && (args.size() - 1) % 3 == 0;
    if (!shapeOk || !toInt(args[1], line)) return usage();
    for (size_t i = 4; i < args.size(); i += 3) {
        int further = 0;
        if (!toInt(args[i], further)) return usage();
    }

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
    int status = 0;
    for (size_t i = 1; i < args.size(); i += 3) {
        toInt(args[i], line);
        std::optional<std::string> error =
            driver.evaluateExpression(kSupportPackage, classNameOf(args[i + 2]), texts[i + 1],
                                      source, line, FileEntry::make(args[i + 2]));
        Console::flush();
        if (error) {
            Console::println(*error);
            Console::flush();
            status = 1;
        }
    }
    StoreView::compileDriver = nullptr;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    kavo::CompilerStartup::initStatics();
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc), utf8Arguments(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavo_evalhost: internal error: %s\n", e.what());
        return 3;
    }
}
