// Register loading, storing and the trace flag of a Win32 thread.
#include "W32TContext.h"

#include <cstring>

#include "W32Thread.h"

namespace dbk {

void contextToRegs(const CONTEXT& c, DbkRegs& r) {
    r.eax = c.Eax;
    r.ebx = c.Ebx;
    r.ecx = c.Ecx;
    r.edx = c.Edx;
    r.esi = c.Esi;
    r.edi = c.Edi;
    r.ebp = c.Ebp;
    r.esp = c.Esp;
    r.eip = c.Eip;
    r.eflags = c.EFlags;
    // CONTEXT keeps selectors in 32-bit fields; the block holds their 16 bits.
    r.cs = uint16_t(c.SegCs);
    r.ds = uint16_t(c.SegDs);
    r.ss = uint16_t(c.SegSs);
    r.es = uint16_t(c.SegEs);
    r.fs = uint16_t(c.SegFs);
    r.gs = uint16_t(c.SegGs);
    static_assert(sizeof(c.FloatSave) == sizeof(r.floatSave), "FLOATING_SAVE_AREA is 112 bytes");
    std::memcpy(r.floatSave, &c.FloatSave, sizeof r.floatSave);
    std::memcpy(r.st0, c.FloatSave.RegisterArea, sizeof r.st0);
}

void regsToContext(const DbkRegs& r, CONTEXT& c) {
    c.Eax = r.eax;
    c.Ebx = r.ebx;
    c.Ecx = r.ecx;
    c.Edx = r.edx;
    c.Esi = r.esi;
    c.Edi = r.edi;
    c.Ebp = r.ebp;
    c.Esp = r.esp;
    c.Eip = r.eip;
    c.EFlags = r.eflags;
    c.SegCs = r.cs;
    c.SegDs = r.ds;
    c.SegSs = r.ss;
    c.SegEs = r.es;
    c.SegFs = r.fs;
    c.SegGs = r.gs;
    std::memcpy(&c.FloatSave, r.floatSave, sizeof r.floatSave);
    // The block holds the floating-point registers twice. Copying st0 last makes an edit there win
    // over the same bytes in floatSave.
    std::memcpy(c.FloatSave.RegisterArea, r.st0, sizeof r.st0);
}

W32TContext::W32TContext(W32Thread* t) : ITContext(t), thread(t) {
    context.ContextFlags = kFlags;
}

void W32TContext::sync(int toBlock) {
    if (toBlock)
        contextToRegs(context, regsBlock);
    else
        regsToContext(regsBlock, context);
}

// On failure the previous register values remain, and loadFailed keeps store from writing them to
// the thread.
int32_t W32TContext::load() {
    context.ContextFlags = kFlags;
    if (GetThreadContext(thread->handle, &context)) {
        loadFailed = 0;
        sync(1);
    } else {
        loadFailed = 1;
    }
    loaded = 1;
    // store compares against this copy to see whether anything was changed.
    loadedCopy = context;
    return loadFailed ? 0 : 1;
}

// A stopped thread is loaded once and then answered from the block. For a running thread loaded is
// reset, so edits to its block are not written by store. In other states, unless already loaded,
// the answer is null.
DbkRegs* W32TContext::regs() {
    if (loaded) return &regsBlock;
    if (thread->runState == RUNNABLE) {
        load();
        loaded = 0;  // a running thread's registers are read afresh every time
        return &regsBlock;
    }
    if (thread->runState == STOPPED) {
        load();
        return &regsBlock;
    }
    return nullptr;
}

// Unlike regs, this loads whatever the run state and leaves the registers loaded.
uint32_t W32TContext::currAddr() {
    if (!loaded) load();
    return regsBlock.eip;
}

// Writes only when something differs from the loaded copy. The registers count as unloaded
// afterwards, even if the write failed; with nothing to write the answer is 1.
int32_t W32TContext::store() {
    int32_t ok = 1;
    if (loaded) {
        if (!loadFailed) {
            sync(0);
            if (std::memcmp(&context, &loadedCopy, sizeof context) != 0) {
                context.ContextFlags = kFlags;
                ok = SetThreadContext(thread->handle, &context) ? 1 : 0;
            }
        }
        loaded = 0;
    }
    return ok;
}

// Reads the CONTEXT, not the block that setTraceFlag edits.
int32_t W32TContext::getTraceFlag() {
    return loaded ? (context.EFlags & kTraceFlag ? 1 : 0) : 0;
}

void W32TContext::setTraceFlag(int32_t on) {
    DbkRegs* r = regs();
    if (!r) return;
    if (on)
        r->eflags |= kTraceFlag;
    else
        r->eflags &= ~kTraceFlag;
}

// A breakpoint instruction is one byte, so after a hit at 0x401000 eip is 0x401001. Block and
// CONTEXT move together, while loadedCopy keeps the old value and store sees the change.
void W32TContext::backUpIP() {
    if (!loaded) return;
    --regsBlock.eip;
    --context.Eip;
}

// There is one level of saving: a second save before the restore is ignored and the first values
// stay. loadedCopy is left alone, so store still writes restored registers that differ from it.
void W32TContext::saveRegs(int32_t save) {
    if (save) {
        if (saved) return;
        savedContext = context;
        savedRegs = regsBlock;
        saved = 1;
    } else if (saved) {
        context = savedContext;
        regsBlock = savedRegs;
        saved = 0;
    }
}

}  // namespace dbk
