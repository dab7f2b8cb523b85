// Java programs compiled by kavo -g debugged as the IDE does it, through zuvdbk32.dll and the
// IDE stand-in: the stop at main's first line, a breakpoint in a class loaded later, steps over
// and into, locals and evaluation, changed values, the second thread, the exit code and output,
// exceptions, a class without main, a class named like an option, and an applet's init.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Dbk.h"
#include "DbkBkPt.h"
#include "DbkProc.h"
#include "DbkThread.h"
#include "IdeHost.h"
#include "IdeJava.h"
#include "TContext.h"

using namespace dbk;

namespace {

std::string winPath(std::string p) {
    if (!p.empty() && p[0] == '/') p = "Z:" + p;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

const std::string kSources = JAVA_FIXTURES;    // the .java files and the page
const std::string kWork = JAVA_SESSION_WORK;  // classes and the page's folder

// The line of a marker comment ("// @name") in a fixture source.
int32_t markerLine(const std::string& file, const std::string& name) {
    std::ifstream in(kSources + "/" + file);
    std::string line;
    for (int32_t n = 1; std::getline(in, line); ++n)
        if (line.find("// @" + name) != std::string::npos &&
            line.find("// @" + name + "-") == std::string::npos)
            return n;
    ADD_FAILURE() << "no marker " << name << " in " << file;
    return 0;
}

std::string withoutCR(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

// Runs a program and waits for it; answers its exit code.
DWORD runProgram(const std::string& cmd, const std::string& dir) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si,
                        &pi))
        return DWORD(-1);
    WaitForSingleObject(pi.hProcess, 300000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

class Sink : public ide::IdeProcSink {
  public:
    std::vector<int32_t> exitedThreads;
    void threadExited(int32_t no) override { exitedThreads.push_back(no); }
};

class JavaSession : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        CreateDirectoryA(winPath(kWork).c_str(), nullptr);
        classes_ = winPath(kWork + "/classes");
        CreateDirectoryA(classes_.c_str(), nullptr);
        SetEnvironmentVariableA("JAVA_HOME", winPath(KAVO_SDK).c_str());
        std::string cmd = "\"" + winPath(KAVO_EXE) + "\" -g -quiet -d \"" + classes_ +
                          "\" JavaSession.java Worker.java Uncaught.java NoMain.java "
                          "DemoApplet.java sun\\applet\\AppletViewer.java";
        compiled_ = runProgram(cmd, winPath(kSources)) == 0;
        // A class whose name reads as an option of the virtual machine.
        std::string odd = classes_ + "\\-x.class";
        CopyFileA((classes_ + "\\NoMain.class").c_str(), odd.c_str(), FALSE);
        // The page in a folder whose name has a blank.
        std::string pageDir = winPath(kWork + "/page folder");
        CreateDirectoryA(pageDir.c_str(), nullptr);
        CopyFileA(winPath(kSources + "/demo.html").c_str(), (pageDir + "\\demo.html").c_str(),
                  FALSE);
    }

    void SetUp() override {
        ASSERT_TRUE(compiled_) << "kavo did not compile the fixtures";
        ASSERT_TRUE(host_.load(ZUVDBK32_DLL));
        d_ = host_.init(&client_, 0x20010);
        ASSERT_NE(d_, nullptr);
        std::string option = "-classpath " + classes_;
        DbkOption o = {DbkOption::kTag, 2, uint32_t(option.size() + 1),
                       uint32_t(uintptr_t(option.c_str())), 0};
        d_->setOption(&o);
        sink_.breakpointClasses = {"JavaSession", "Worker", "Uncaught", "DemoApplet"};
    }

    void TearDown() override {
        if (p_ && p_->isActive()) {
            p_->terminate();
            for (int i = 0; i < 100 && d_->getProc(no_); ++i) d_->waitEvents(100);
        }
        if (d_) d_->destroy(1);
        if (process_) CloseHandle(process_);
    }

    DbkResult start(const std::string& target) {
        DbkResult r(d_->newProcess(&no_, &sink_, target.c_str(), "", nullptr, nullptr));
        p_ = r.isOk() || r.isDeferred() ? d_->getProc(no_) : nullptr;
        void* h = nullptr;
        uint32_t pid = 0, base = 0;
        if (p_ && DbkResult(p_->getOsHandles(&h, &pid, &base)).isOk())
            DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &process_, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
        return r;
    }

    // Waits for the debuggee's end; its exit code goes to exitCode_.
    void waitEnd() {
        for (int i = 0; i < 300 && p_->isActive(); ++i) d_->waitEvents(100);
        if (process_) {
            WaitForSingleObject(process_, 10000);
            GetExitCodeProcess(process_, &exitCode_);
        }
    }

    bool waitStop() {
        for (int i = 0; i < 300; ++i)
            if (d_->waitEvents(100)) return true;
        return false;
    }

    // The Java threads of the process, in the order of their native threads.
    std::vector<DbkThread*> javaThreads() {
        std::vector<DbkThread*> out;
        int32_t ids[32] = {}, total = 0;
        p_->getThreadIds(ids, 32, &total);
        for (int32_t i = 0; i < total && i < 32; ++i)
            if (DbkThread* t = p_->getThread(ids[i]))
                if (DbkThread* j = t->getJavaThread()) out.push_back(j);
        return out;
    }

    // The Java thread stopped at the last event (a breakpoint, a step or a fault).
    DbkThread* stopped() {
        for (DbkThread* j : javaThreads())
            if (j->getThreadState() == STOPPED && (j->hasStopReason(AT_BP) || j->hasStopReason(FAULT)))
                return j;
        return nullptr;
    }

    static std::string header(DbkThread* t, int32_t frame = 1) {
        char buf[256] = {};
        t->getCallHeader(uint32_t(frame), uint32_t(uintptr_t(buf)), sizeof buf);
        return buf;
    }

    static int32_t line(DbkThread* t) {
        return int32_t(t->getRegContext()->currAddr() & 0xFFFF);
    }

    static DbkResult eval(DbkThread* t, const char* e, std::string& out, uint32_t& flags,
                          uint32_t& column) {
        char buf[256] = {};
        DbkResult r(t->evaluate(e, buf, sizeof buf, &flags, 0, 0, 32000,
                                uint32_t(uintptr_t(&ide::IdeEvalTable::evaluate)), 0, &column, 0,
                                nullptr, nullptr));
        out = buf;
        return r;
    }

    bool stepOver(DbkThread* t) { return DbkResult(t->stmtStepOver(0)).isDeferred() && waitStop(); }
    bool stepInto(DbkThread* t) { return DbkResult(t->stmtStep(0)).isDeferred() && waitStop(); }

    static std::string classes_;
    static bool compiled_;
    ide::IdeHost host_;
    ide::IdeClient client_;
    Sink sink_;
    Dbk* d_ = nullptr;
    DbkProc* p_ = nullptr;
    int32_t no_ = 0;
    HANDLE process_ = nullptr;
    DWORD exitCode_ = 0;
};

std::string JavaSession::classes_;
bool JavaSession::compiled_ = false;

TEST_F(JavaSession, BreakpointsStepsValuesThreadsAndTheEnd) {
    ide::IdeLineBkPt inBusy("Worker.java", markerLine("Worker.java", "busy-first"));
    ASSERT_TRUE(start(classes_ + "\\JavaSession.class").isOk());
    DbkSrcBkPt* bp = p_->newSrcBkPt(&inBusy, 1);
    ASSERT_NE(bp, nullptr);

    // The first stop: main's first line, with no breakpoint of the IDE's.
    ASSERT_TRUE(waitStop());
    ASSERT_FALSE(sink_.javaEnteredAt.empty());
    DbkThread* t = stopped();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getVmThread(), 2u);
    int32_t first = markerLine("JavaSession.java", "first");
    EXPECT_EQ(header(t), "main() : " + std::to_string(first) + ", JavaSession, JavaSession.java");
    EXPECT_EQ(t->getRegContext()->currAddr() & 0x80000000u, 0x80000000u);

    // Step over line by line, over a call running 100,000 bytecodes, down to the next call.
    ASSERT_TRUE(stepOver(t));
    EXPECT_EQ(line(t), markerLine("JavaSession.java", "byte"));
    ASSERT_TRUE(stepOver(t));
    ASSERT_TRUE(stepOver(t));
    ASSERT_TRUE(stepOver(t));
    EXPECT_EQ(line(t), markerLine("JavaSession.java", "spin"));
    ASSERT_TRUE(stepOver(t));
    EXPECT_EQ(line(t), markerLine("JavaSession.java", "call"));

    // Values of locals and fields, plain names and operators.
    std::string v;
    uint32_t flags = 0, column = 0;
    struct Case {
        const char* expr;
        const char* value;
    } cases[] = {{"n", "5"}, {"b", "-1"}, {"s.x", "3"}, {"counter", "7"},
                 {"text", "\"tab\\there \xc3\xa9\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_TRUE(eval(t, c.expr, v, flags, column).isOk());
        EXPECT_EQ(v, c.value);
    }
    ide::IdeEvalTable::table()["n+1"] = "6";
    EXPECT_TRUE(eval(t, "n+1", v, flags, column).isOk());
    EXPECT_EQ(v, "6");
    EXPECT_EQ(DbkResult(eval(t, "n*", v, flags, column)).errCode(), ERR_EVAL);
    EXPECT_EQ(column, 1u);

    // Into the call: the breakpoint in the class loaded meanwhile.
    ASSERT_TRUE(stepInto(t));
    DbkThread* w = stopped();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(line(w), markerLine("Worker.java", "busy-first"));
    EXPECT_EQ(header(w, 2).rfind("main() : ", 0), 0u);
    // Over the loop and off the method's last line into the caller.
    ASSERT_TRUE(stepOver(w));
    EXPECT_EQ(line(w), markerLine("Worker.java", "busy-loop"));
    ASSERT_TRUE(stepOver(w));
    EXPECT_EQ(line(w), markerLine("Worker.java", "busy-last"));
    ASSERT_TRUE(stepOver(w));
    EXPECT_EQ(line(w), markerLine("JavaSession.java", "call"));

    // Back in main after the call: changed values reach the program's output.
    char buf[64] = {};
    uint32_t out = 0;
    ASSERT_TRUE(eval(w, "n", v, flags, column).isOk());
    EXPECT_EQ(flags, 1u);
    EXPECT_TRUE(DbkResult(w->modify("6", buf, 0, sizeof buf, &out)).isOk());
    EXPECT_STREQ(buf, "6");
    ASSERT_TRUE(eval(w, "b", v, flags, column).isOk());
    EXPECT_TRUE(DbkResult(w->modify("5", buf, 0, sizeof buf, &out)).isOk());
    EXPECT_TRUE(DbkResult(w->modify("300", buf, 0, sizeof buf, &out)).isErr());  // not a byte

    // The second thread, by name, while it runs its line.
    ide::IdeLineBkPt inRun("Worker.java", markerLine("Worker.java", "run"));
    p_->newSrcBkPt(&inRun, 1);
    EXPECT_FALSE(DbkResult(p_->run()).isErr());
    ASSERT_TRUE(waitStop());
    ASSERT_EQ(inRun.hits.size(), 1u);
    bool second = false;
    for (DbkThread* j : javaThreads()) {
        uint32_t info[40] = {};
        if (!DbkResult(j->getThreadInfo(info)).isOk()) continue;
        const char* name = reinterpret_cast<const char*>(uintptr_t(info[25]));
        const char* group = reinterpret_cast<const char*>(uintptr_t(info[26]));
        if (name && std::string(name) == "second") {
            second = true;
            EXPECT_STREQ(group, "main");
            EXPECT_EQ(header(j).rfind("run() : ", 0), 0u);
        }
    }
    EXPECT_TRUE(second);

    // To the end: System.exit's value, and the output as the installed JVM prints it.
    EXPECT_FALSE(DbkResult(p_->run()).isErr());
    waitEnd();
    std::vector<ide::IdeEventRec> log = ide::readEventLog(p_);
    // The installed JVM's output of the unchanged program, with the two changed values.
    std::ifstream expected(kWork + "/expected.txt");
    std::stringstream read;
    read << expected.rdbuf();
    std::string want = withoutCR(read.str());
    size_t at = want.find("n=5 b=-1 ");
    ASSERT_NE(at, std::string::npos) << want;
    want.replace(at, 9, "n=6 b=5 ");
    EXPECT_EQ(withoutCR(ide::javaOutput(log, 0x8000)), want);
    EXPECT_EQ(exitCode_, 6u);
}

TEST_F(JavaSession, ExceptionsStopOnlyWhenUncaught) {
    ASSERT_TRUE(start(classes_ + "\\UNCAUGHT.CLASS").isOk());
    ASSERT_TRUE(waitStop());
    EXPECT_FALSE(DbkResult(p_->run()).isErr());
    ASSERT_TRUE(waitStop());
    DbkThread* t = stopped();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hasStopReason(FAULT), 1);  // the caught one went by without a stop
    EXPECT_EQ(line(t), markerLine("Uncaught.java", "uncaught"));
}

// With the exception-event breakpoint set, the caught exception stops too: XEV on the Java
// thread, reported with code 10 and its class; the uncaught one with code 9.
TEST_F(JavaSession, TheExceptionEventBreakpointReportsCaughtAndUncaughtExceptions) {
    struct AlwaysStop : DbkXEvBkPtClntOps {
        int32_t hit(uint32_t, DbkThread*) override { return ++hits, 1; }
        void changed(int32_t, int32_t) override {}
        int hits = 0;
    } client;
    ASSERT_TRUE(start(classes_ + "\\Uncaught.class").isOk());
    ASSERT_TRUE(waitStop());
    DbkXEvBkPt* x = p_->setXEvBkPt(&client);
    ASSERT_NE(x, nullptr);
    const struct {
        const char* marker;
        int32_t code;
        const char* cls;
    } cases[] = {{"caught", 10, "java.lang.IllegalStateException"},
                 {"uncaught", 9, "java.lang.ArrayIndexOutOfBoundsException"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        EXPECT_FALSE(DbkResult(p_->run()).isErr());
        ASSERT_TRUE(waitStop());
        DbkThread* t = nullptr;
        for (DbkThread* j : javaThreads())
            if (j->getThreadState() == STOPPED && j->hasStopReason(XEV)) t = j;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getVmThread(), 2u);
        EXPECT_EQ(line(t), markerLine("Uncaught.java", c.marker));
        uint8_t report[268] = {};
        ASSERT_EQ(x->getReport(t, report), 1);
        int32_t code = 0;
        std::memcpy(&code, report, 4);
        EXPECT_EQ(code, c.code);
        EXPECT_STREQ(reinterpret_cast<const char*>(report + 4), c.cls);
        // The native thread under it stopped for the virtual machine's event, not with XEV.
        EXPECT_EQ(x->getReport(t->getNativeThread(), report), 0);
    }
    EXPECT_EQ(client.hits, 2);
}

TEST_F(JavaSession, RefusedClasses) {
    EXPECT_EQ(start(classes_ + "\\NoMain.class").errCode(), ERR_NO_MAIN);
    EXPECT_EQ(start(classes_ + "\\-x.class").errCode(), ERR_NO_MAIN);
}

TEST_F(JavaSession, AnAppletStopsAtItsInit) {
    ASSERT_TRUE(start(winPath(kWork + "/page folder/demo.html")).isOk());
    ASSERT_TRUE(waitStop());
    DbkThread* t = stopped();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(header(t), "init() : " + std::to_string(markerLine("DemoApplet.java", "init")) +
                             ", DemoApplet, DemoApplet.java");
}

// A program whose stand-in JAVAI.DLL sends crafted events: every one is answered (or left
// unanswered when it must be), the kernel survives, and the program runs to its end.
TEST(JavaCrafted, EveryEventIsAnsweredAndTheProgramEnds) {
    ide::IdeHost host;
    ASSERT_TRUE(host.load(ZUVDBK32_DLL));
    ide::IdeClient client;
    Sink sink;
    Dbk* d = host.init(&client, 0x20010);
    ASSERT_NE(d, nullptr);
    int32_t no = 0;
    ASSERT_TRUE(
        DbkResult(d->newProcess(&no, &sink, winPath(CRAFTED_EXE).c_str(), "", nullptr, nullptr))
            .isOk());
    DbkProc* p = d->getProc(no);
    ASSERT_NE(p, nullptr);
    void* h = nullptr;
    uint32_t pid = 0, base = 0;
    HANDLE process = nullptr;
    ASSERT_TRUE(DbkResult(p->getOsHandles(&h, &pid, &base)).isOk());
    DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &process, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    // Stops (the image start) are run on until the program ends, within a bounded wait.
    for (int i = 0; i < 600 && d->getProc(no) && p->isActive(); ++i)
        if (d->waitEvents(100) && p->isActive()) p->run();
    ASSERT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    EXPECT_EQ(code, 0u);
    // The Java symbol table came with the module load.
    bool javaTable = false;
    for (int32_t e : sink.symTabEvents) javaTable |= e == 32000;
    EXPECT_TRUE(javaTable);
    d->destroy(1);
}

}  // namespace
