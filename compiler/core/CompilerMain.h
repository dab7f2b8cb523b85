// CompilerMain: kavo's command line: wildcards, the option walk, the compile, totals and exit
// status.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kavo {

class IStoreEntry;
using StoreRef = std::shared_ptr<IStoreEntry>;

class CompilerMain {
  public:
    // The whole run; answers the process exit status: 0, or -1 after errors or a bad command
    // line, or kInternalErrorStatus after "Compiler internal error.", or a RunEndFault's status
    // after its text.
    static int main(const std::vector<std::string>& args);
    // Sets wildcardsEnabled and the expansion array. Called once at start-up.
    static void initStatics();
    // Flushes standard output, prints "\n\nCompiler internal error." and the fault's text;
    // answers kInternalErrorStatus.
    static int internalErrorHandler(const char* text);
    // Called before a run ends in an internal error or a RunEndFault, after standard output
    // was flushed (the native path writes out its trace); none when unset.
    static void (*beforeFailure)();

    static constexpr int kErrorStatus = -1;
    static constexpr int kInternalErrorStatus = 3;

    static const char* const kBanner;
    static const char* const kNotice;
    static const char* const kUsage;

    // True when the file separator is a backslash (the Win32 build).
    static bool wildcardsEnabled;
    static std::vector<std::string> expandWildcards(const std::vector<std::string>& args);
    static bool hasWildcard(const std::string& arg);
    static bool matchWildcard(const std::string& name, size_t namePos, const std::string& pattern,
                              size_t patternPos);
    // Each entry, or one entry, seen through a StoreView for the run.
    static std::vector<StoreRef> wrapClassPath(const std::vector<StoreRef>& entries);
    static StoreRef newStoreView(const StoreRef& entry);
    // "1 error", "2 warnings"; nothing for 0.
    static void printCount(const std::string& label, int32_t count);

  private:
    static int run(const std::vector<std::string>& args);
    static void expandWildcard(const std::string& arg);
    static void addExpanded(const std::string& arg);
    static std::vector<std::string> trimmed(const std::vector<std::string>& array, size_t count);
    static void printUsage();
};

}  // namespace kavo
