// Runs qesdbkjv as a child process and checks what reaches java_main and the exit code it ends
// with.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {
// Starts a launcher with its standard output on a pipe and compares the collected text and the
// exit code with expected values. The probe launcher's java_main echoes its arguments and the x87
// control word, while the real one runs Java classes. Paths are first put in Windows form:
// /build/x becomes Z:\build\x, and a path without a leading slash only has its slashes turned.
std::string winPath(std::string p) {
    for (char& c : p)
        if (c == '/') c = '\\';
    return p[0] == '\\' ? std::string("Z:").append(p) : p;
}

struct Outcome {
    DWORD exitCode = 0;
    std::string out;
};

// Starts the launcher with the command line and collects its standard output.
Outcome launch(const std::string& exe, const std::string& args) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &sa, 0));
    // The child must inherit the write end only.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::string line(1, '"');
    line.append(winPath(exe)).append("\" ").append(args);
    Outcome r;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi)) {
        // Recorded as a failure because the returned exit code of 0 would otherwise look like
        // success.
        ADD_FAILURE() << "cannot start " << line;
        return r;
    }
    // While the parent holds a write end, the pipe never reports its end and the loop below would
    // hang.
    CloseHandle(writeEnd);
    char buf[4096];
    DWORD n;
    // Draining comes before the wait, since a child blocked on a full pipe would not exit.
    while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n)
        for (DWORD i = 0; i < n; ++i)
            if (buf[i] != '\r')  // the stand-in's C library writes text-mode line ends
                r.out += buf[i];
    WaitForSingleObject(pi.hProcess, 60000);
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(readEnd);
    return r;
}

// The 23f is what the launcher's 0x23F leaves under the mask 0xF3F. The result 300 shows that the
// code is not cut to 8 bits, which would give 44; -7 arrives as 4294967289.
TEST(Launcher, HandsOverTheArgumentsAndAnswersJavaMainsResult) {
    struct Case {
        const char* args;
        const char* out;
        DWORD exitCode;
    } cases[] = {
        {"-verbose demo.Hello a b",
         "argc=5\nargv[1]=-verbose\nargv[2]=demo.Hello\nargv[3]=a\nargv[4]=b\nx87=23f\n", 0},
        {"", "argc=1\nx87=23f\n", 0},
        {"ret=42", "argc=2\nargv[1]=ret=42\nx87=23f\n", 42},
        {"ret=-7 x", "argc=3\nargv[1]=ret=-7\nargv[2]=x\nx87=23f\n", DWORD(-7)},
        {"ret=300", "argc=2\nargv[1]=ret=300\nx87=23f\n", 300},
    };
    for (const Case& c : cases) {
        Outcome r = launch(PROBE_LAUNCHER, c.args);
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    }
}

TEST(Launcher, UncaughtExceptionGivesJavaMainsNonZeroResult) {
    Outcome ok =
        launch(REAL_LAUNCHER, std::string("-classpath ") + winPath(PROGRAM_CLASSES) + " Recursion");
    EXPECT_EQ(ok.exitCode, 0u);
    Outcome failed =
        launch(REAL_LAUNCHER, std::string("-classpath ") + winPath(PROGRAM_CLASSES) + " Uncaught");
    // Standard error is not piped, so only the program's own output is expected here.
    EXPECT_EQ(failed.out, "before\n");
    EXPECT_EQ(failed.exitCode, 1u);
    Outcome missing = launch(
        REAL_LAUNCHER, std::string("-classpath ") + winPath(PROGRAM_CLASSES) + " NoSuchClass");
    EXPECT_EQ(missing.exitCode, 1u);
    Outcome usage = launch(REAL_LAUNCHER, "");
    EXPECT_EQ(usage.exitCode, 1u);
    // The VM's own options come before the class name; a malformed one stops the launch.
    std::string cp = std::string(" -classpath ") + winPath(PROGRAM_CLASSES) + " Recursion";
    // The same class ends with 0 above, so a 1 here comes from the options.
    struct Case {
        const char* options;
        DWORD exitCode;
    } cases[] = {
        {"-mx8m -oss512k -ss4m -nojit", 0},
        {"-mxbad", 1},
        {"-mx0", 1},
        {"-unknown", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launch(REAL_LAUNCHER, std::string(c.options).append(cp)).exitCode, c.exitCode)
            << c.options;
}
}  // namespace
