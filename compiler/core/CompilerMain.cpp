// CompilerMain: the option walk in its fixed order, usage text, compile, totals and exit status.
#include "CompilerMain.h"

#include <chrono>
#include <exception>
#include <memory>

#include "ClassFileManager.h"
#include "CompileDriver.h"
#include "CompilerContext.h"
#include "Console.h"
#include "ErrorReporter.h"
#include "FileEntry.h"
#include "HostSystem.h"
#include "Name.h"
#include "RunEndFault.h"
#include "RuntimeProperties.h"
#include "SourceEncoding.h"
#include "StoreView.h"
#include "ZipStore.h"

namespace kavo {

const char* const CompilerMain::kBanner = "Tessaly Compiler 1.1 for Java";
const char* const CompilerMain::kNotice =
    "This compiler is provided as is, without warranty of any kind.";
// Names only part of what run accepts; -native, -printtree and -exclude, for example, work without
// being listed.
const char* const CompilerMain::kUsage =
    "Usage: kavo [-g][-verbose][-quiet][-nowarn][-obfuscate][-encoding name][-d dir][-classpath "
    "path] {file.java}";

bool CompilerMain::wildcardsEnabled = false;

namespace {

// The expanded arguments: capacity 4 at first, doubled whenever full.
std::vector<std::string> expanded;
// The number of slots of expanded in use; the strings past it are spare room and must not be read
// as arguments.
size_t expandedCount = 0;

std::vector<StoreRef> splitClassPath(const std::string& path) {
    return ClassFileManager::splitClassPath(path);
}

// Changes ASCII letters only ('a' is 97 and becomes 65, 'A'); other bytes stay as they are and so
// must match exactly.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace

// Must run before expandWildcards: addExpanded grows the array by doubling, and doubling an empty
// array gives no room.
void CompilerMain::initStatics() {
    wildcardsEnabled = HostSystem::fileSeparator == '\\';
    expanded.assign(4, std::string());
}

StoreRef CompilerMain::newStoreView(const StoreRef& entry) {
    return StoreView::make(entry);
}

// Keeps the order of the entries, because the first class path entry that has a class wins.
std::vector<StoreRef> CompilerMain::wrapClassPath(const std::vector<StoreRef>& entries) {
    std::vector<StoreRef> wrapped;
    wrapped.reserve(entries.size());
    for (const StoreRef& e : entries) wrapped.push_back(newStoreView(e));
    return wrapped;
}

void (*CompilerMain::beforeFailure)() = nullptr;

// No exception leaves this method. A RunEndFault is caught first, so that it ends the run with its
// own text and status rather than as an internal error.
int CompilerMain::main(const std::vector<std::string>& args) {
    try {
        return run(args);
    } catch (const RunEndFault& e) {
        Console::flush();
        if (beforeFailure != nullptr) beforeFailure();
        Console::println(e.what());
        Console::flush();
        return e.status;
    } catch (const std::exception& e) {
        return internalErrorHandler(e.what());
    } catch (...) {
        return internalErrorHandler("");
    }
}

// A null or empty text prints the heading alone, which is what the catch-all in main relies on.
int CompilerMain::internalErrorHandler(const char* text) {
    Console::flush();
    if (beforeFailure != nullptr) beforeFailure();
    Console::println("\n\nCompiler internal error.");
    if (text != nullptr && text[0] != 0) Console::println(text);
    Console::flush();
    return kInternalErrorStatus;
}

void CompilerMain::printUsage() {
    Console::println(kBanner);
    Console::println(kNotice);
    Console::println(kUsage);
    Console::flush();
}

// Walks the options first and compiles only when the whole command line is good, so a bad one
// never changes the driver's class path or source root.
int CompilerMain::run(const std::vector<std::string>& originalArgs) {
    auto started = std::chrono::steady_clock::now();
    std::vector<std::string> args = wildcardsEnabled ? expandWildcards(originalArgs) : originalArgs;

    CompilerContext& context = CompilerContext::instance();
    Options& options = context.options;
    CompileDriver driver;
    std::vector<StoreRef> rememberedClassPath = driver.getClassPath();
    StoreRef rememberedSourceRoot = driver.getSourceRoot();
    std::vector<StoreRef> classPath = rememberedClassPath;
    bool classPathGiven = false;
    StoreRef outputDirectory;
    std::vector<StoreRef> sources;
    bool badCommandLine = false;

    struct Flag {
        const char* name;
        bool* field;
    };
    // Each of these options can only switch its field on. The fields are in the shared context, or
    // in ErrorReporter for -prompt, so they stay set after run returns.
    const Flag flags[] = {
        {"-verbose", &options.verbose},   {"-quiet", &options.quiet},
        {"-nowarn", &options.nowarn},     {"-obfuscate", &options.obfuscate},
        {"-native", &options.native},     {"-unsafe", &options.unsafe},
        {"-g", &options.debugInfo},       {"-printtree", &options.printTree},
        {"-checkvmt", &options.checkVmt}, {"-printsearch", &options.printSearch},
        {"-O", &options.optimize},        {"-prompt", &ErrorReporter::promptEnabled},
    };

    for (size_t i = 0; i < args.size() && !badCommandLine; ++i) {
        const std::string& arg = args[i];
        // The next argument is taken as the value whatever it looks like: "-d -g" names a
        // directory "-g" and does not turn on debug information. As the last argument, such an
        // option makes the command line bad.
        bool takesValue =
            arg == "-classpath" || arg == "-encoding" || arg == "-d" || arg == "-exclude";
        if (takesValue) {
            if (i + 1 >= args.size()) {
                badCommandLine = true;
                break;
            }
            const std::string& value = args[++i];
            if (arg == "-classpath") {
                // A later -classpath replaces an earlier one; the paths are not joined.
                classPath = splitClassPath(value);
                classPathGiven = true;
            } else if (arg == "-encoding") {
                context.sourceEncoding = SourceEncoding::resolve(value);
            } else if (arg == "-d") {
                if (HostSystem::fileKind(value) == HostSystem::FileKind::Missing) {
                    HostSystem::makeDirectory(value);  // a failure shows when a class is written
                }
                outputDirectory = FileEntry::make(value);
            } else {
                options.excludeName = Name::internByteArray(std::string_view(value));
            }
            continue;
        }
        bool matched = false;
        for (const Flag& flag : flags) {
            if (arg == flag.name) {
                *flag.field = true;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // Comes after both option tests, so only unknown names starting with '-' get here.
        // Everything else is taken as a source file.
        if (!arg.empty() && arg[0] == '-') {
            Console::println("unrecognized option: " + arg);
            badCommandLine = true;
            break;
        }
        auto source = std::make_shared<FileEntry>(arg);
        if (!source->exists()) {
            Console::println("Source " + arg + " does not exist.");
            badCommandLine = true;
            break;
        }
        sources.push_back(source);
    }

    // Options alone, such as "-verbose", print the usage and answer 0.
    if (badCommandLine || sources.empty()) {
        printUsage();
        // A command line that names nothing to compile is not an error; a bad one is.
        return badCommandLine ? kErrorStatus : 0;
    }
    if (!classPathGiven) {
        classPath =
            splitClassPath(RuntimeProperties::systemProperty(u"java.class.path").value_or(""));
    }

    // Points at a local variable, so it is set just before the views are made and cleared before
    // run returns.
    StoreView::compileDriver = &driver;
    driver.setClassPath(wrapClassPath(classPath));
    driver.setSourceRoot(newStoreView(rememberedSourceRoot));
    // Made only after the option walk, so that it gets the encoding chosen by -encoding.
    ErrorReporter reporter(context.sourceEncoding);
    driver.compile(sources, outputDirectory, &reporter);
    // Puts back the entries the driver started with, in place of the views made for this compile.
    driver.setClassPath(rememberedClassPath);
    driver.setSourceRoot(rememberedSourceRoot);
    StoreView::compileDriver = nullptr;

    if (options.verbose) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - started)
                      .count();
        Console::println("[total " + std::to_string(ms) + "ms]");
    }
    printCount("error", reporter.errorCount());
    printCount("warning", reporter.warningCount());
    Console::flush();
    // Warnings alone leave the status at 0.
    return reporter.errorCount() > 0 ? kErrorStatus : 0;
}

void CompilerMain::printCount(const std::string& label, int32_t count) {
    if (count == 0) return;
    Console::println(std::to_string(count) + " " + label + (count == 1 ? "" : "s"));
}

// Resets only the count, so the array keeps the size it grew to. A pattern that matches nothing
// adds nothing; if no other source is given, run then prints the usage.
std::vector<std::string> CompilerMain::expandWildcards(const std::vector<std::string>& args) {
    expandedCount = 0;
    for (const std::string& arg : args) {
        if (hasWildcard(arg)) {
            expandWildcard(arg);
        } else {
            addExpanded(arg);
        }
    }
    return trimmed(expanded, expandedCount);
}

bool CompilerMain::hasWildcard(const std::string& arg) {
    return !arg.empty() && arg[0] != '-' && arg.find_first_of("*?") != std::string::npos;
}

// Only the last component is a pattern: "src\*.java" lists "src" and adds names such as
// "src\A.java". Without a parent the current directory "." is listed, or the root when the
// argument starts with a backslash. A directory that cannot be listed adds nothing.
void CompilerMain::expandWildcard(const std::string& arg) {
    const std::string separator(1, HostSystem::fileSeparator);
    std::string normal = FileEntry::normalize(arg);
    std::string pattern = FileEntry::lastComponent(normal);
    std::optional<std::string> parent = FileEntry::parentOf(normal);
    std::string dir = parent ? *parent : (!arg.empty() && arg[0] == '\\' ? "" : ".");
    auto names = HostSystem::listDirectory(dir + separator);
    if (!names) return;
    for (const std::string& name : *names) {
        if (matchWildcard(name, 0, pattern, 0)) addExpanded(dir + separator + name);
    }
}

// Matches the whole name, ignoring ASCII case; '?' takes exactly one character. For "A.java"
// against "*.java", the '*' first tries to take nothing, which fails on 'A' against '.'; it then
// takes the 'A', and the rest matches. A dot is an ordinary character, so "*.*" does not match
// "Makefile".
bool CompilerMain::matchWildcard(const std::string& name, size_t namePos,
                                 const std::string& pattern, size_t patternPos) {
    for (;;) {
        if (patternPos >= pattern.size()) return namePos >= name.size();
        char p = pattern[patternPos];
        if (p == '*') {
            // Tries the rest of the pattern at the current position first, so '*' may match
            // nothing: "A*" matches "A".
            if (matchWildcard(name, namePos, pattern, patternPos + 1)) return true;
            if (namePos >= name.size()) return false;
            ++namePos;  // the '*' takes one more name character
            continue;
        }
        if (namePos >= name.size()) return false;
        if (p != '?' && upper(p) != upper(name[namePos])) return false;
        ++namePos;
        ++patternPos;
    }
}

// The fifth argument finds the four slots full and doubles them to eight.
void CompilerMain::addExpanded(const std::string& arg) {
    if (expandedCount == expanded.size()) expanded.resize(expanded.size() * 2);
    expanded[expandedCount++] = arg;
}

// Drops the spare slots: five arguments in an array of eight come back as five, without the empty
// strings that run would take for source names.
std::vector<std::string> CompilerMain::trimmed(const std::vector<std::string>& array,
                                               size_t count) {
    return std::vector<std::string>(array.begin(), array.begin() + static_cast<ptrdiff_t>(count));
}

}  // namespace kavo
