// KovalCtl.cpp: the control library stand-in: LinkCTRL records the block it receives, and, while
// recording, the JIT's after-compile calls, in the file named by KOVALCTL_RECORD.
#include <javavm/VmRecords.h>
#include <windows.h>

#include <cstdio>

namespace {

// The JIT's control block: three hook words, then four callbacks.
struct ControlBlock {
    // The address of a hook word, not the hook itself: a function is installed by storing through
    // it.
    void** afterCompileHook;
    void** classLinkedHook;
    void** classFreeHook;
    VmClassHandle** (*getClassTable)();
    uint32_t (*getClassCount)();
    int (*setJitInvokersLocked)(VmMethodRecord*);
    const char* (*installCompiledCode)(VmMethodRecord*, void*, void*);
    int (*resetMethod)(VmMethodRecord*, int);
};

// Set by LinkCTRL and read by OpenRecord on each call; an empty string means that nothing is
// recorded.
char recordPath[MAX_PATH];

FILE* OpenRecord() {
    return recordPath[0] ? std::fopen(recordPath, "a") : nullptr;
}

// A null message is logged as "installed"; other texts are logged as they come.
void AfterCompile(VmMethodRecord* method, const char* message, int*) {
    if (FILE* f = OpenRecord()) {
        std::fprintf(f, "after-compile %s.%s%s: %s\n",
                     static_cast<VmClassRecord*>(method->clazz->data)->name, method->name,
                     method->signature, message ? message : "installed");
        std::fclose(f);
    }
}

}  // namespace

extern "C" __declspec(dllexport) void LinkCTRL(ControlBlock* block) {
    DWORD n = GetEnvironmentVariableA("KOVALCTL_RECORD", recordPath, sizeof recordPath);
    // The call answers 0 for an unset variable and the needed size when the buffer is too small;
    // both turn recording off and leave the hook alone.
    if (n == 0 || n >= sizeof recordPath) {
        recordPath[0] = 0;
        return;
    }
    FILE* f = OpenRecord();
    if (!f) return;
    // The pointers are tested before the words behind them are read, so a null one yields "bad".
    bool hooksEmpty = block->afterCompileHook && block->classLinkedHook && block->classFreeHook &&
                      !*block->afterCompileHook && !*block->classLinkedHook &&
                      !*block->classFreeHook;
    bool callbacks = block->getClassTable && block->getClassCount && block->setJitInvokersLocked &&
                     block->installCompiledCode && block->resetMethod;
    uint32_t count = block->getClassCount ? block->getClassCount() : 0;
    VmClassHandle** table = block->getClassTable ? block->getClassTable() : nullptr;
    std::fprintf(f, "LinkCTRL hooks %s, callbacks %s, classes %s\n", hooksEmpty ? "empty" : "bad",
                 callbacks ? "set" : "missing", count > 0 && table ? "listed" : "none");
    // Closed before the hook goes in, as AfterCompile opens the same file itself for each line.
    std::fclose(f);
    *block->afterCompileHook = reinterpret_cast<void*>(AfterCompile);
}
