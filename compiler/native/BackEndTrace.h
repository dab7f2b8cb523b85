// BackEndTrace: the -printtree trace of the back-end calls: "dump.xxx" in the current directory,
// written through a buffer, or standard output when that file cannot be made.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kavo {

// Lines are buffered and written in large pieces (traces run to millions of lines); the buffer
// is written at each endCompilation and before the run ends in a failure, so the lines that
// explain a failure are never lost. On standard output each line goes out at once, in order
// with the compiler's own output.
class BackEndTrace {
  public:
    // Makes or replaces "dump.xxx" in the current directory (a trace open from an earlier run is
    // written and closed first). When it cannot be made, the trace is standard output and one
    // "warning: " line says so.
    static void open();
    // Appends one line (a line feed is added).
    static void writeLine(std::string_view text);
    // Writes out what the buffer holds.
    static void flush();
    // Writes out and closes the file (the next open makes a new one).
    static void close();
    // True while the trace is standard output.
    static bool toConsole();

    static constexpr const char* kFileName = "dump.xxx";

  private:
    static std::FILE* file;
    static std::string buffer;
    static bool console;
};

}  // namespace kavo
