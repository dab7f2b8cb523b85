// The session-script interpreter over a fake backend: commands reach the backend with their
// arguments, markers become line numbers from the source, and expectations fail with the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SessionScript.h"

namespace {

// Tests the script interpreter without a debugger: a fake backend writes each command it receives
// into a list and answers with fixed text. The fixture writes a small source file with markers and
// loads it into a marker table, then each test runs a script and compares the recorded calls, the
// transcript or the failure message. The answers are constants that the scripts repeat in their
// expect lines, so a change to one has to be made in both places. The wildcard matcher and the
// marker table are also tested directly.
class FakeBackend : public ide::SessionBackend {
  public:
    bool start(const std::string& p, std::string& out) override { return say("start " + p, out); }
    bool breakAt(const std::string& f, int line, std::string& out) override {
        calls.push_back("break " + f + ":" + std::to_string(line));
        out = line == 99 ? "invalid" : "set";
        return true;
    }
    bool run(std::string& out) override { return say("run", out, "stopped at lines.c:14"); }
    bool reg(const std::string& r, std::string& out) override {
        return say("reg " + r, out, "0x0040150a");
    }
    bool memory(const std::string& a, uint32_t n, std::string& out) override {
        return say("mem " + a + " " + std::to_string(n), out, "28 00 00 00");
    }
    bool evaluate(const std::string& e, std::string& out) override {
        // The one expression that fails, so that a test can see the backend's reason carried into
        // the result's message.
        if (e == "nosuch") {
            out = "unknown symbol nosuch";
            return false;
        }
        return say("eval " + e, out, "5");
    }
    bool modify(const std::string& e, std::string& out) override {
        return say("modify " + e, out, "40");
    }
    bool inspect(const std::string& e, std::string& out) override {
        return say("inspect " + e, out, "2 members: x = 1, y = 2");
    }
    bool callStack(uint32_t max, std::string& out) override {
        return say("stack " + std::to_string(max), out, "add (lines.c:14) | main (lines.c:30)");
    }
    bool terminate(std::string& out) override { return say("terminate", out, "ended"); }
    bool exceptionRanges(const std::vector<std::pair<uint32_t, uint32_t>>& r,
                         std::string& out) override {
        // With no ranges the recorded call is the bare word exceptions, which shows that an empty
        // list arrived.
        std::string call = "exceptions";
        for (auto [low, high] : r) {
            char text[32];
            // Both bounds are written in hexadecimal whatever form the script used. The longest
            // text, a blank, eight digits, a dash and eight digits, is 18 characters and fits the
            // buffer.
            std::snprintf(text, sizeof text, " %x-%x", unsigned(low), unsigned(high));
            call += text;
        }
        return say(call, out, std::to_string(r.size()) + " ranges");
    }
    bool exceptionEvents(std::string& out) override { return say("xevbreak", out, "set"); }
    bool exceptionReport(const std::string& e, std::string& out) override {
        // Without an expression e is empty and the recorded call is "xev " with its blank at the
        // end; the expected list has to spell it that way.
        return say("xev " + e, out, "3 demo::Oops");
    }
    bool restart(std::string& out) override {
        return say("restart", out, "process 1 at image start");
    }
    bool version(std::string& out) override { return say("version", out, "windows 95"); }
    bool runToSource(std::string& out) override {
        return say("run to source", out, "stopped at lines.c:30");
    }
    bool step(ide::StepKind how, std::string& out) override {
        // Indexed by the enum's value, so the order must be that of StepKind's enumerators.
        static const char* const names[] = {"statement into", "statement over",
                                            "instruction into", "instruction over"};
        return say(std::string("step ") + names[int(how)], out, "stopped at lines.c:2");
    }
    bool stepOut(std::string& out) override { return say("step out", out, "stopped at lines.c:31"); }
    bool watch(ide::WatchKind kind, const std::string& a, uint32_t n, std::string& out) override {
        // The order follows WatchKind's values: Access is 0, Write 1 and Code 2.
        static const char* const names[] = {"access", "write", "code"};
        // Counted before the answer is built, so the first watch is number 1. Removing a watch
        // does not lower the count.
        ++watches;
        return say(std::string("watch ") + names[int(kind)] + " [" + a + "] " + std::to_string(n),
                   out, "watch " + std::to_string(watches) + " set");
    }
    bool unwatch(int number, std::string& out) override {
        return say("unwatch " + std::to_string(number), out, "removed");
    }
    bool events(std::vector<ide::LoggedEvent>& records, std::string& out) override {
        calls.push_back("events");
        // Hands the records over and empties the log, so a second events command in the same
        // script finds none. out is left empty because the interpreter builds the listing from the
        // records.
        records = log;
        log.clear();
        out.clear();
        return true;
    }
    bool clearEvents(std::string& out) override { return say("clear events", out, "cleared"); }
    bool disasm(const std::string& a, uint32_t n, std::string& out) override {
        return say("disasm [" + a + "] " + std::to_string(n), out,
                   "0x00401000 push ebp | 0x00401001 mov ebp,esp");
    }
    bool memoryChecker(std::string& out) override { return say("checker", out, "set"); }
    bool stopReasons(std::string& out) override { return say("reasons", out, "RK_EVENT"); }

    // Records the call and gives the answer in one step, and reports success. Methods that need to
    // fail or to answer without it, like evaluate for nosuch, do so themselves.
    bool say(const std::string& call, std::string& out, const std::string& text = "ok") {
        calls.push_back(call);
        out = text;
        return true;
    }
    bool kernelOption(uint32_t option, uint32_t value, std::string& out) override {
        return say("kernel option " + std::to_string(option) + " " + std::to_string(value), out,
                   "set");
    }
    bool adopted(std::string& out) override { return say("adopted", out, "adopted 1"); }

    // The calls in the order they came, with their arguments as text; the tests compare the whole
    // list, so an extra or missing call shows too.
    std::vector<std::string> calls;
    // Filled by a test before the script runs and drained by events.
    std::vector<ide::LoggedEvent> log;
    int watches = 0;
};

// GoogleTest builds a new fixture object for each test, so the backend's calls, log and watch
// count start empty every time.
class SessionScript : public ::testing::Test {
  protected:
    void SetUp() override {
        // One file per test: CTest runs the tests of this fixture as parallel processes, and
        // one test's TearDown must not remove the file another has just written.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = ::testing::TempDir() + "/session-script-" + test;
        std::filesystem::create_directories(dir);
        // The capital L matters: the scripts write lines.c or LINES.C, so the lookups work only if
        // case is ignored.
        source = dir + "/Lines.c";
        std::ofstream(source) << "int add(int a, int b) {\n"
                                 "    return a + b; /* LINE:add_body */\n"
                                 "}\n"
                                 "/* LINE:two LINE:three */\n";
        // A fatal assertion, since without the markers the tests that use them would fail for a
        // misleading reason.
        ASSERT_TRUE(markers.addFile(source));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
    std::string source;
    ide::MarkerTable markers;
    FakeBackend backend;
};

TEST_F(SessionScript, CommandsReachTheBackendWithTheirArguments) {
    const char* script =
        "# a session\n"
        "start lines.exe\n"
        "break LINES.C:@add_body\n"
        "expect set\n"
        "break lines.c:99\n"
        "expect invalid\n"
        "run\n"
        "expect stopped at lines.c:1{lines.c:three}\n"
        "reg eip\n"
        "mem &b 4\n"
        "expect 28 00 00 00\n"
        "  eval add(2, 3)  \n"
        "expect 5\n"
        "modify b = 40\n"
        "inspect origin\n"
        "expect 2 members: x = 1, y = 2\n"
        "stack 2\n"
        "expect add (lines.c:14) | main (lines.c:30)\n"
        "restart\n"
        "expect process 1 at image start\n"
        "version\n"
        "expect windows 95\n"
        "checker\n"
        "expect set\n"
        "reasons\n"
        "expect RK_EVENT\n"
        "terminate\n";
    ide::SessionResult r = ide::runSession(script, backend, markers);
    EXPECT_TRUE(r.ok) << r.message;
    // The break call keeps the script's spelling LINES.C while its marker has become 2:
    // lower-casing is for the lookup only and does not change what the backend gets.
    EXPECT_EQ(backend.calls,
              (std::vector<std::string>{"start lines.exe", "break LINES.C:2", "break lines.c:99",
                                        "run", "reg eip", "mem &b 4", "eval add(2, 3)",
                                        "modify b = 40", "inspect origin", "stack 2",
                                        "restart", "version", "checker", "reasons",
                                        "terminate"}));
    // One entry for each of the 15 commands; expect lines and the comment add none.
    EXPECT_EQ(r.transcript.size(), 15u);
    // Index 6 is the seventh command. The entry shows the line without its outer blanks.
    EXPECT_EQ(r.transcript[6], "eval add(2, 3) => 5");
}

TEST_F(SessionScript, FailuresNameTheirLine) {
    // Each script fails at the given line with exactly this message. The rows cover failed
    // expectations, arguments refused by the interpreter, a command the backend refuses, and known
    // commands with a wrong argument, which are reported as unknown.
    const struct {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"run\nexpect stopped at lines.c:15\n", 2,
         "line 2: expected \"stopped at lines.c:15\", got \"stopped at lines.c:14\""},
        {"expect 5\n", 1, "line 1: expect without a command before it"},
        {"\n\nstep\n", 3, "line 3: unknown command: step"},
        {"break lines.c:@nosuch\n", 1, "line 1: no line @nosuch in lines.c"},
        {"break other.c:@add_body\n", 1, "line 1: no line @add_body in other.c"},
        {"break lines.c\n", 1, "line 1: break needs FILE:LINE"},
        {"mem &b\n", 1, "line 1: mem needs ADDRESS COUNT (1-4096)"},
        {"mem &b 0\n", 1, "line 1: mem needs ADDRESS COUNT (1-4096)"},
        {"eval 1\neval nosuch\nexpect 5\n", 2, "line 2: eval failed: unknown symbol nosuch"},
        {"run extra\n", 1, "line 1: unknown command: run extra"},
        {"stack all\n", 1, "line 1: stack takes a frame count"},
        {"restart lines.exe\n", 1, "line 1: unknown command: restart lines.exe"},
        {"run\nexpect stopped at {lines.c:nosuch}\n", 2, "line 2: no marker nosuch in lines.c"},
        {"run\nmatch stopped at *:15\n", 2,
         "line 2: expected \"stopped at *:15\", got \"stopped at lines.c:14\""},
        {"match *\n", 1, "line 1: match without a command before it"},
        {"step\n", 1, "line 1: unknown command: step"},
        {"stepi out\n", 1, "line 1: unknown command: stepi out"},
        {"run to source\n", 1, "line 1: unknown command: run to source"},
        {"watch write &b\n", 1,
         "line 1: watch needs write|access ADDRESS LENGTH (1-4096) or code ADDRESS"},
        {"watch write &b 4097\n", 1,
         "line 1: watch needs write|access ADDRESS LENGTH (1-4096) or code ADDRESS"},
        {"watch read &b 4\n", 1,
         "line 1: watch needs write|access ADDRESS LENGTH (1-4096) or code ADDRESS"},
        {"watch code\n", 1,
         "line 1: watch needs write|access ADDRESS LENGTH (1-4096) or code ADDRESS"},
        {"unwatch first\n", 1, "line 1: unwatch needs a watch number"},
        {"events all\n", 1, "line 1: unknown command: events all"},
        {"disasm main\n", 1, "line 1: disasm needs ADDRESS COUNT (1-256)"},
        {"disasm main 257\n", 1, "line 1: disasm needs ADDRESS COUNT (1-256)"},
        {"kernel option 1\n", 1, "line 1: kernel needs option N VALUE"},
        {"kernel option one 1\n", 1, "line 1: kernel needs option N VALUE"},
        {"kernel opt 1 1\n", 1, "line 1: kernel needs option N VALUE"},
        {"kernel option 1 -1\n", 1, "line 1: kernel needs option N VALUE"},
        {"adopted 2\n", 1, "line 1: unknown command: adopted 2"},
    };
    for (auto c : cases) {
        // A new backend for each row keeps one script's calls out of the next.
        FakeBackend b;
        ide::SessionResult r = ide::runSession(c.script, b, markers);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.failedLine, c.line) << c.script;
        EXPECT_EQ(r.message, c.message) << c.script;
    }
}

TEST_F(SessionScript, ExceptionCommandsAndTheirRanges) {
    // The first line mixes a range, a single code and a range whose low bound is decimal:
    // 3221225477 is 0xC0000005. The bare exceptions command must succeed with no ranges, and
    // 0-0xFFFFFFFF takes in both ends of 32 bits.
    const char* script =
        "exceptions 0xC0000094-0xC0000094 0xE0000001 3221225477-0xC0000005\n"
        "expect 3 ranges\n"
        "exceptions\n"
        "expect 0 ranges\n"
        "exceptions 0-0xFFFFFFFF\n"
        "xevbreak\n"
        "expect set\n"
        "xev\n"
        "xev thrown_at\n"
        "expect 3 demo::Oops\n";
    ide::SessionResult r = ide::runSession(script, backend, markers);
    EXPECT_TRUE(r.ok) << r.message;
    // The single code 0xE0000001 arrives as a range with equal bounds, and the decimal bound as
    // c0000005, so all three show up as low-high pairs.
    EXPECT_EQ(backend.calls,
              (std::vector<std::string>{"exceptions c0000094-c0000094 e0000001-e0000001 "
                                        "c0000005-c0000005",
                                        "exceptions", "exceptions 0-ffffffff", "xevbreak",
                                        "xev ", "xev thrown_at"}));
    // Each entry breaks a different check. 0x100000000 has eleven characters and fails on length,
    // -5 has an empty text before its dash, and 0x12z leaves a z unread after the number.
    const char* bad[] = {
        "exceptions 0xC0000005-0xC0000004",  // low above high
        "exceptions 0x100000000",           // past 32 bits
        "exceptions -5",                    // no low bound
        "exceptions 0xC0000094-",           // no high bound
        "exceptions div0",                  // not a number
        "exceptions 0x12z",
    };
    for (const char* line : bad) {
        FakeBackend b;
        ide::SessionResult f = ide::runSession(line, b, markers);
        EXPECT_FALSE(f.ok) << line;
        EXPECT_EQ(f.message, "line 1: exceptions takes LOW-HIGH ranges or codes (low <= high)")
            << line;
        // The ranges are parsed in full before the backend is called, so a bad list must leave no
        // call behind.
        EXPECT_TRUE(b.calls.empty()) << line;
    }
    // Reusing the fixture's backend does no harm here, because the command is refused for its
    // argument before a backend call.
    ide::SessionResult f = ide::runSession("xevbreak now\n", backend, markers);
    EXPECT_EQ(f.message, "line 1: unknown command: xevbreak now");
}

TEST_F(SessionScript, RunControlWatchesEventsAndDisassemblyReachTheBackend) {
    // The numbers begin at 7 to show that a listing need not start at 1.
    backend.log = {{7, "process started C:\\lines.exe"}, {8, "module loaded lines.exe"}};
    // The expect and the match after the first events command test the same answer, as
    // expectations do not replace it. The second events command finds the log drained. The texts
    // that begin with #7 show that a # inside an argument is not a comment.
    const char* script =
        "run source\n"
        "expect stopped at lines.c:30\n"
        "step into\n"
        "step over\n"
        "stepi into\n"
        "stepi over\n"
        "step out\n"
        "expect stopped at lines.c:31\n"
        "watch write &counter 4\n"
        "expect watch 1 set\n"
        "watch access counter + {lines.c:two} 8\n"
        "expect watch 2 set\n"
        "watch code  add \n"
        "unwatch 2\n"
        "expect removed\n"
        "events\n"
        "expect #7 process started C:\\lines.exe | #8 module loaded lines.exe\n"
        "match #7 process started *lines.exe | #8 *\n"
        "events\n"
        "expect no events\n"
        "clear events\n"
        "disasm main {lines.c:add_body}\n"
        "match 0x00401000 push ebp | *\n"
        "kernel option 1 0\n"
        "expect set\n"
        "kernel option 1 1\n"
        "adopted\n"
        "expect adopted 1\n";
    ide::SessionResult r = ide::runSession(script, backend, markers);
    EXPECT_TRUE(r.ok) << r.message;
    // In watch access the marker two becomes 4, giving the address counter + 4, and the last word
    // 8 is the length. The watch code line loses its extra blanks and gets length 1. run source
    // and step out each reach a method of their own, not run or step.
    EXPECT_EQ(backend.calls,
              (std::vector<std::string>{
                  "run to source", "step statement into", "step statement over",
                  "step instruction into", "step instruction over", "step out",
                  "watch write [&counter] 4", "watch access [counter + 4] 8", "watch code [add] 1",
                  "unwatch 2", "events", "events", "clear events", "disasm [main] 2",
                  "kernel option 1 0", "kernel option 1 1", "adopted"}));
}

// The log's numbers run on by one within a listing; a gap fails the command with both numbers.
TEST_F(SessionScript, EventNumbersFollowEachOther) {
    // A listing may start at any number, here 3, but each later one must be one higher. A repeated
    // number fails just as a gap does.
    const struct {
        std::vector<ide::LoggedEvent> log;
        bool ok;
        const char* text;
    } cases[] = {
        {{}, true, "no events"},
        {{{1, "process started a.exe"}}, true, "#1 process started a.exe"},
        {{{3, "debug string hi"}, {4, "module unloaded b.dll"}, {5, "process ended a.exe"}},
         true, "#3 debug string hi | #4 module unloaded b.dll | #5 process ended a.exe"},
        {{{1, "a"}, {3, "b"}}, false, "events failed: event numbers not consecutive: 3 after 1"},
        {{{2, "a"}, {2, "b"}}, false, "events failed: event numbers not consecutive: 2 after 2"},
    };
    for (const auto& c : cases) {
        FakeBackend b;
        // The log is set directly on the fake, so the numbers reach the interpreter unchanged, the
        // faulty ones included.
        b.log = c.log;
        ide::SessionResult r = ide::runSession("events\n", b, markers);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        if (c.ok) {
            // Fatal, because the next line reads the first element and must not do so on an empty
            // transcript.
            ASSERT_EQ(r.transcript.size(), 1u);
            EXPECT_EQ(r.transcript[0], std::string("events => ") + c.text);
        } else {
            // The rows hold the text from "events failed" on; the interpreter puts the script line
            // in front.
            EXPECT_EQ(r.message, std::string("line 1: ") + c.text);
        }
    }
}

TEST(WildcardMatch, StarsStandForAnyRun) {
    // The rows with several stars make the matcher go back. For *a*a*a on aa, both characters are
    // used up by the first two a's and the third is left over, so it fails; aaa gives each its
    // own. For **x on yx, the second star takes the y.
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"", "", true},
        {"*", "", true},
        {"*", "anything | at all", true},
        {"abc", "abc", true},
        {"abc", "abcd", false},
        {"a*c", "abbbc", true},
        {"a*c", "abbbcd", false},
        {"a*c*", "abbbcd", true},
        {"#1 * | #2 *dll", "#1 started x.exe | #2 loaded b.dll", true},
        {"#1 * | #2 *dll", "#1 started x.exe | #2 loaded b.dll | #3 x", false},
        {"*a*a*a", "aaa", true},
        {"*a*a*a", "aa", false},
        {"**x", "yx", true},
    };
    // Pattern and text are both printed, since the row alone would not be known from a failed
    // comparison.
    for (auto c : cases)
        EXPECT_EQ(ide::wildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST_F(SessionScript, MarkersOfASourceFile) {
    EXPECT_EQ(markers.line("lines.c", "add_body"), 2);
    // A full path with backslashes and capitals finds the markers of Lines.c, as only the
    // lower-cased base name counts. two and three both give 4, because they stand on the same
    // line.
    EXPECT_EQ(markers.line("C:\\src\\LINES.C", "two"), 4);
    EXPECT_EQ(markers.line("lines.c", "three"), 4);
    // Names are matched whole: add is the start of add_body and also a word in the source, but no
    // marker has that name, so the answer is 0.
    EXPECT_EQ(markers.line("lines.c", "add"), 0);
    EXPECT_FALSE(markers.addFile(source + ".missing"));
}

}  // namespace
