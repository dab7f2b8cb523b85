// Session scripts: one debugger command a line, with `expect` lines that compare the text the
// previous command showed. The commands act through a SessionBackend, so that the interpreter
// runs against the kernel under Windows and against a fake in the native tests.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ide {

enum class StepKind { StatementInto, StatementOver, InstructionInto, InstructionOver };
// The kernel's watch kinds: any access, writes only, execution of the address.
enum class WatchKind { Access = 0, Write = 1, Code = 2 };

// One record of the event log: its number and its text ("process started PATH", ...).
struct LoggedEvent {
    int32_t number = 0;
    std::string text;
};

// What the commands do to the debugged program. Each answers the text the command shows, or
// false with the reason in out.
class SessionBackend {
  public:
    virtual ~SessionBackend() = default;
    virtual bool start(const std::string& program, std::string& out) = 0;
    // A breakpoint on a source line: "set", "pending" (no module has the file yet) or "invalid".
    virtual bool breakAt(const std::string& file, int line, std::string& out) = 0;
    // Runs to the next stop: "stopped at FILE:LINE" (the base name), or "ended".
    virtual bool run(std::string& out) = 0;
    // One register ("eax" .. "eip") as 0x%08x.
    virtual bool reg(const std::string& name, std::string& out) = 0;
    // count bytes at the address an expression gives, as two-digit hex bytes with spaces.
    virtual bool memory(const std::string& address, uint32_t count, std::string& out) = 0;
    // The value text of an expression, a deferred one after its function call finished.
    virtual bool evaluate(const std::string& expr, std::string& out) = 0;
    virtual bool modify(const std::string& assignment, std::string& out) = 0;
    // "N members: name = value, ..." of an inspected value.
    virtual bool inspect(const std::string& expr, std::string& out) = 0;
    // The frames from the innermost (at most max, 0 all), one header each, separated by " | ".
    virtual bool callStack(uint32_t max, std::string& out) = 0;
    // Ends the program: "ended: " and the callbacks that told the end, in order.
    virtual bool terminate(std::string& out) = 0;
    // Process option 5: first-chance exceptions with a code in one of these (low, high) ranges
    // stop; "N ranges" as the kernel holds them afterwards.
    virtual bool exceptionRanges(const std::vector<std::pair<uint32_t, uint32_t>>& ranges,
                                 std::string& out) = 0;
    // The exception-event breakpoint: "set" or "pending".
    virtual bool exceptionEvents(std::string& out) = 0;
    // The exception-event report of the stopped thread: "CODE" and, where the report has one,
    // " TEXT"; with an expression, ", value = EXPR" when the report's value is the expression's.
    virtual bool exceptionReport(const std::string& expr, std::string& out) = 0;
    // Starts the program again and waits for its stop: "process N at image start".
    virtual bool restart(std::string& out) = 0;
    // The system version the driver runs under: "windows 95" or "windows nt".
    virtual bool version(std::string& out) = 0;
    // Runs to the first statement that has source; answers as run.
    virtual bool runToSource(std::string& out) = 0;
    // One step of the stopped thread; answers as run.
    virtual bool step(StepKind how, std::string& out) = 0;
    // Runs until the current function has returned to its caller; answers as run.
    virtual bool stepOut(std::string& out) = 0;
    // Watches memory at the address an expression gives: "watch N set", "watch N pending" or
    // "invalid"; N numbers the session's watches from 1.
    virtual bool watch(WatchKind kind, const std::string& address, uint32_t length,
                       std::string& out) = 0;
    virtual bool unwatch(int number, std::string& out) = 0;
    // Takes every record out of the process's event log, oldest first.
    virtual bool events(std::vector<LoggedEvent>& records, std::string& out) = 0;
    virtual bool clearEvents(std::string& out) = 0;
    // count instructions from the address an expression gives, one "0x%08x TEXT" each,
    // separated by " | ".
    virtual bool disasm(const std::string& address, uint32_t count, std::string& out) = 0;
    // Sets one of the kernel's options (1: adopt child processes): "set".
    virtual bool kernelOption(uint32_t option, uint32_t value, std::string& out) = 0;
    // "adopted N": how many child processes the kernel handed to the session so far.
    virtual bool adopted(std::string& out) = 0;
    // Arms the memory checker (RK32.DLL) of the process: "set", or "pending" without it.
    virtual bool memoryChecker(std::string& out) = 0;
    // The stopped thread's stop reasons, by name, separated by blanks ("RK_EVENT", "AT_BP").
    virtual bool stopReasons(std::string& out) = 0;
};

// Line numbers of "LINE:name" markers in source files: name -> line, per base file name.
class MarkerTable {
  public:
    // Reads the markers of a source file; false when it cannot be read.
    bool addFile(const std::string& path);
    // The line of marker name in file (a base name); 0 when unknown.
    int line(const std::string& file, const std::string& name) const;

  private:
    std::map<std::string, std::map<std::string, int>> lines_;
};

struct SessionResult {
    bool ok = true;
    int failedLine = 0;  // the script line that failed, from 1
    std::string message;
    std::vector<std::string> transcript;  // each command with what it showed
};

// Whether text matches pattern, where * stands for any run of characters (none included).
bool wildcardMatch(const std::string& pattern, const std::string& text);

// Runs the script (the commands are listed in README.md); expect TEXT compares the last
// command's text, match PATTERN the same with * standing for any run of characters; # starts a
// comment. {FILE:marker} anywhere in an argument becomes the marker's line. The first failing
// command or expectation ends the run.
SessionResult runSession(const std::string& script, SessionBackend& backend,
                         const MarkerTable& markers);

}  // namespace ide
