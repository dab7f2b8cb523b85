// The register view of a Java thread: loaded from the virtual machine's frames while stopped.
#include "JavaTContext.h"

#include <cstring>

#include "DbkLock.h"
#include "JavaThread.h"
#include "JavaVmLayout.h"

namespace dbk {

JavaTContext::JavaTContext(JavaThread* t) : ITContext(t), thread(t) {}

int32_t JavaTContext::load() {
    if (loaded) return 1;
    if (thread->runState != STOPPED) return 0;
    JavaStack& s = thread->stack;
    // The execution block is read again: its current frame moved since the last stop.
    if (!s.refresh() || !s.blockWord(jvl::kBlockFrame)) return 0;
    thread->exprInspector.reset();
    loaded = 1;
    std::memset(&regsBlock, 0, sizeof regsBlock);
    regsBlock.eip = 0x80000000u;
    s.loadFrames();
    if (!s.frames.empty()) {
        regsBlock.eip = s.currentAddress();
        lastTopMethod = s.frames.front().method();
    }
    return 1;
}

void JavaTContext::unload() {
    if (!loaded) return;
    thread->stack.unloadFrames();
    ++thread->scope.generation;
    loaded = 0;
}

DbkRegs* JavaTContext::regs() {
    DbkLock lock(thread->dbk, "JavaTContext::regs()");
    if (thread->runState != STOPPED) return nullptr;
    load();
    return &regsBlock;
}

uint32_t JavaTContext::currAddr() {
    DbkLock lock(thread->dbk, "JavaTContext::currAddr()");
    load();
    return loaded ? regsBlock.eip : 0x80000000u;
}

}  // namespace dbk
