// The session-script interpreter over a fake backend: commands reach the backend with their
// arguments, markers become line numbers from the source, and expectations fail with the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SessionScript.h"

namespace {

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
    bool memoryChecker(std::string& out) override { return say("checker", out, "set"); }
    bool stopReasons(std::string& out) override { return say("reasons", out, "RK_EVENT"); }

    bool say(const std::string& call, std::string& out, const std::string& text = "ok") {
        calls.push_back(call);
        out = text;
        return true;
    }
    std::vector<std::string> calls;
};

class SessionScript : public ::testing::Test {
  protected:
    void SetUp() override {
        // One file per test: CTest runs the tests of this fixture as parallel processes, and
        // one test's TearDown must not remove the file another has just written.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = ::testing::TempDir() + "/session-script-" + test;
        std::filesystem::create_directories(dir);
        source = dir + "/Lines.c";
        std::ofstream(source) << "int add(int a, int b) {\n"
                                 "    return a + b; /* LINE:add_body */\n"
                                 "}\n"
                                 "/* LINE:two LINE:three */\n";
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
        "checker\n"
        "expect set\n"
        "reasons\n"
        "expect RK_EVENT\n"
        "terminate\n";
    ide::SessionResult r = ide::runSession(script, backend, markers);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(backend.calls,
              (std::vector<std::string>{"start lines.exe", "break LINES.C:2", "break lines.c:99",
                                        "run", "reg eip", "mem &b 4", "eval add(2, 3)",
                                        "modify b = 40", "inspect origin", "stack 2",
                                        "checker", "reasons", "terminate"}));
    EXPECT_EQ(r.transcript.size(), 13u);
    EXPECT_EQ(r.transcript[6], "eval add(2, 3) => 5");
}

TEST_F(SessionScript, FailuresNameTheirLine) {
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
        {"run\nexpect stopped at {lines.c:nosuch}\n", 2, "line 2: no marker nosuch in lines.c"},
    };
    for (auto c : cases) {
        FakeBackend b;
        ide::SessionResult r = ide::runSession(c.script, b, markers);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.failedLine, c.line) << c.script;
        EXPECT_EQ(r.message, c.message) << c.script;
    }
}

TEST_F(SessionScript, MarkersOfASourceFile) {
    EXPECT_EQ(markers.line("lines.c", "add_body"), 2);
    EXPECT_EQ(markers.line("C:\\src\\LINES.C", "two"), 4);
    EXPECT_EQ(markers.line("lines.c", "three"), 4);
    EXPECT_EQ(markers.line("lines.c", "add"), 0);
    EXPECT_FALSE(markers.addFile(source + ".missing"));
}

}  // namespace
