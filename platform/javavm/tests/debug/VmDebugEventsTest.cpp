// JAVAI.DLL's debug events seen by a fake debugger inside the test process: the hook's nop is
// replaced by int3 and a vectored exception handler plays the debugger (reads the record,
// answers, steps past the int3), as the debug kernel does from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Laid over the record exported by the DLL, so order and sizes must match it: present at 0, hook
// at 4, kind at 8, then A to D at 12 to 24. The words are volatile because both sides change them
// while the other is running.
struct Record {
    volatile uint32_t present;
    uint8_t hook[4];
    volatile uint32_t kind, a, b, c, d;
};

// Reads a value at a raw 32-bit address of the VM's memory. The copy avoids any demand on
// alignment; the address itself must be readable.
template <class T>
T at(uint32_t address) {
    T v;
    std::memcpy(&v, reinterpret_cast<const void*>(uintptr_t(address)), sizeof v);
    return v;
}

// Gathers what the events show while Java code runs, for the test to check after java_main has
// returned. The numeric offsets used here are those of the VM's 32-bit records and must follow any
// change to them.
struct Debugger {
    Record* rec = nullptr;
    std::vector<uint32_t> kinds;
    uint32_t stepEnable = 0, mainThread = 0;
    uint32_t targetClass = 0, workCode = 0, bkpt = 0;
    uint8_t saved = 0;
    int hits = 0, steps = 0, badSteps = 0, frameMismatch = 0, flagLost = 0, threadStarts = 0;
    int arrayClasses = 0;
    bool stepping = false;
    uint32_t caughtAt = 0, uncaught = 0, exceptionObject = 0;
    std::string out, err, secondThreadName;

    // The line-table entry whose line is line, in the method record m.
    static uint32_t lineStart(uint32_t m, uint32_t line) {
        // A method record keeps its line table's address at 32 and the number of entries at 48; an
        // entry is 8 bytes, the pc followed by the line.
        uint32_t table = at<uint32_t>(m + 32), count = at<uint32_t>(m + 48);
        for (uint32_t i = 0; i < count; ++i)
            if (at<uint32_t>(table + 8 * i + 4) == line) return at<uint32_t>(table + 8 * i);
        return 0xFFFFFFFF;
    }
    static bool startsLine(uint32_t m, uint32_t offset) {
        uint32_t table = at<uint32_t>(m + 32), count = at<uint32_t>(m + 48);
        for (uint32_t i = 0; i < count; ++i)
            if (at<uint32_t>(table + 8 * i) == offset) return true;
        // The start of a method counts as a place to stop even when the table does not list offset
        // 0.
        return offset == 0;
    }
    // The thread object's storage of the calling thread, from the ready event's list.
    uint32_t currentThreadBlock() const {
        // Follows the list by the link at 44 and compares the thread id at 8. The limit of 64 ends
        // the walk if the list is damaged or runs in a circle.
        for (uint32_t r = mainThread, n = 0; r && n < 64; r = at<uint32_t>(r + 44), ++n)
            if (at<uint32_t>(r + 8) == GetCurrentThreadId()) return at<uint32_t>(r);
        return 0;
    }

    // Handles one event in the thread that raised it. The kinds used are 0 ready, 1 thread start,
    // 2 class load, 3 breakpoint, 4 step, 5 exception and 7 output.
    void event() {
        kinds.push_back(uint32_t(rec->kind));
        switch (rec->kind) {
            case 0:
                stepEnable = rec->a;
                mainThread = rec->d;
                break;
            case 1: {
                ++threadStarts;
                uint32_t block = at<uint32_t>(rec->b);
                uint32_t name = at<uint32_t>(block + 0);  // a char[] handle
                // The name is an array handle: data address first, then the word with the length
                // above 5 type bits. For "second" that length is 6, read as 16-bit characters.
                uint32_t chars = at<uint32_t>(name), length = at<uint32_t>(name + 4) >> 5;
                for (uint32_t i = 0; i < length && i < 64; ++i)
                    secondThreadName += char(at<uint16_t>(chars + 2 * i));
                // The new thread is linked into the list the ready event named.
                break;
            }
            case 2: {
                const char* name = reinterpret_cast<const char*>(uintptr_t(at<uint32_t>(rec->b + 4)));
                if (name[0] == '[') ++arrayClasses;
                if (std::strcmp(name, "DebugTarget") != 0) break;
                // Keeps the class and sets bit 0x80 in its flag word; later breakpoints check that
                // the VM's own updates of that word have not wiped it out.
                targetClass = rec->b;
                *reinterpret_cast<uint16_t*>(uintptr_t(rec->b + 88)) |= 0x80;
                // The method records start at the address in word 36, their 16-bit count is at 74,
                // and each takes 100 bytes.
                uint32_t methods = at<uint32_t>(rec->b + 36);
                for (uint32_t i = 0; i < at<uint16_t>(rec->b + 74); ++i) {
                    uint32_t m = methods + 100 * i;
                    if (std::strcmp(reinterpret_cast<const char*>(uintptr_t(at<uint32_t>(m + 8))), "work"))
                        continue;
                    workCode = at<uint32_t>(m + 24);
                    bkpt = workCode + lineStart(m, 6);
                    auto* p = reinterpret_cast<uint8_t*>(uintptr_t(bkpt));
                    // The original opcode has to be saved before 202 replaces it, as it is the
                    // answer to each later hit.
                    saved = *p;
                    *p = 202;
                }
                break;
            }
            case 3: {
                if (rec->a != bkpt) break;
                // Answers with the original opcode, so the VM goes on while 202 stays in the code
                // and is hit again on the next pass.
                rec->b = saved;
                ++hits;
                uint32_t block = currentThreadBlock();
                // The thread's storage holds the current frame at 16, and the frame its bytecode
                // address at 24, which must be the breakpoint's.
                uint32_t frame = block ? at<uint32_t>(block + 16) : 0;
                if (!frame || at<uint32_t>(frame + 24) != bkpt) ++frameMismatch;
                if ((at<uint16_t>(targetClass + 88) & 0x81) != 0x81) ++flagLost;
                // Stepping needs two words: the thread's control word at 20, where 1 means step
                // into, and the global enable word named by the ready event.
                if (hits == 5) {  // step into from the last hit until main runs again
                    *reinterpret_cast<uint32_t*>(uintptr_t(block + 20)) = 1;
                    *reinterpret_cast<uint32_t*>(uintptr_t(stepEnable)) = 1;
                    stepping = true;
                }
                break;
            }
            case 4: {
                ++steps;
                uint32_t block = currentThreadBlock();
                uint32_t frame = at<uint32_t>(block + 16);
                uint32_t pc = at<uint32_t>(frame + 24), m = at<uint32_t>(frame + 28);
                const char* name = reinterpret_cast<const char*>(uintptr_t(at<uint32_t>(m + 8)));
                uint32_t offset = pc - at<uint32_t>(m + 24);
                // A step ends at a line start, a method's start or just after a return (in main
                // after work returned).
                if (!startsLine(m, offset) && std::strcmp(name, "main") != 0) ++badSteps;
                // Stops once main is running again, or after 100 steps so that a fault cannot step
                // on forever. Both words are cleared together.
                if (!std::strcmp(name, "main") || steps > 100) {
                    *reinterpret_cast<uint32_t*>(uintptr_t(block + 20)) = 0;
                    *reinterpret_cast<uint32_t*>(uintptr_t(stepEnable)) = 0;
                    stepping = false;
                }
                break;
            }
            case 5:
                // B is the address of the handler that will catch the exception, or 0 if there is
                // none.
                if (rec->b)
                    caughtAt = rec->b;
                else
                    ++uncaught;
                exceptionObject = rec->c;
                break;
            case 7: {
                const char* t = reinterpret_cast<const char*>(uintptr_t(rec->b));
                (rec->a ? err : out).append(t, std::strlen(t));
                break;
            }
        }
    }
};

// Global because a vectored handler receives no argument of the test's own.
Debugger dbg;

LONG CALLBACK onException(EXCEPTION_POINTERS* ep) {
    // Only the int3 placed in the hook is handled; any other exception is passed on to the
    // handlers behind this one.
    if (ep->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT ||
        ep->ExceptionRecord->ExceptionAddress != static_cast<void*>(dbg.rec->hook))
        return EXCEPTION_CONTINUE_SEARCH;
    // The handler runs on the thread that raised the event, which is what lets currentThreadBlock
    // compare thread ids.
    dbg.event();
    ep->ContextRecord->Eip = reinterpret_cast<DWORD>(dbg.rec->hook) + 1;  // past the int3: ret
    return EXCEPTION_CONTINUE_EXECUTION;
}

TEST(VmDebugEvents, AFakeDebuggerSeesEveryKindAndAnswersBreakpoints) {
    HMODULE vm = LoadLibraryA("JAVAI.DLL");
    ASSERT_NE(vm, nullptr);
    dbg.rec = reinterpret_cast<Record*>(GetProcAddress(vm, "JVM_DEBUG_EVENT"));
    auto javaMain = reinterpret_cast<int (*)(int, char**)>(
        reinterpret_cast<void*>(GetProcAddress(vm, "java_main")));
    ASSERT_TRUE(dbg.rec && javaMain);
    // The hook must be a nop and a ret: the handler overwrites the first with int3 and resumes at
    // the second.
    ASSERT_EQ(dbg.rec->hook[0], 0x90);
    ASSERT_EQ(dbg.rec->hook[1], 0xC3);
    // Installed, first in line, before the int3 is written and the debugger announced; otherwise
    // the first event would hit a breakpoint that nobody handles.
    AddVectoredExceptionHandler(1, onException);
    dbg.rec->hook[0] = 0xCC;  // the section is writable: no VirtualProtect needed
    dbg.rec->present = 1;
    char a0[] = "qesdbkjv", a1[] = "-classpath", a2[] = JAVAVM_DEBUG_CLASSES, a3[] = "DebugTarget";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    // Returns when the Java program has ended, so the checks below read finished results.
    EXPECT_EQ(javaMain(4, argv), 0);

    ASSERT_FALSE(dbg.kinds.empty());
    EXPECT_EQ(dbg.kinds[0], 0u) << "the ready event comes first";
    EXPECT_NE(dbg.stepEnable, 0u);
    EXPECT_NE(dbg.mainThread, 0u);
    EXPECT_NE(dbg.targetClass, 0u);
    EXPECT_EQ(dbg.arrayClasses, 0);
    EXPECT_EQ(dbg.hits, 5);
    EXPECT_EQ(dbg.frameMismatch, 0) << "the current frame (word 16) shows the breakpoint's bytecode";
    EXPECT_EQ(dbg.flagLost, 0) << "the VM ORs its state bits into the class flag word";
    EXPECT_GT(dbg.steps, 0);
    EXPECT_EQ(dbg.badSteps, 0);
    EXPECT_FALSE(dbg.stepping);
    // Only the second thread has a start event; the main thread is made known by the ready event.
    EXPECT_EQ(dbg.threadStarts, 1);
    // Names are appended one after another, so a further thread's name would show up here as well.
    EXPECT_EQ(dbg.secondThreadName, "second");
    EXPECT_NE(dbg.caughtAt, 0u);
    EXPECT_NE(dbg.exceptionObject, 0u);
    EXPECT_EQ(dbg.uncaught, 0);
    EXPECT_EQ(dbg.out, "sum 10\ncaught\nended\n");
    EXPECT_EQ(dbg.err, "in thread\n");
}

}  // namespace
