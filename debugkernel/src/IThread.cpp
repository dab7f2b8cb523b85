// Operations every thread shares: description, suspend settings, its process and disassembler.
#include "IThread.h"

#include "DbkClntOps.h"
#include "IDbk.h"
#include "IDisasm.h"
#include "IProc.h"
#include "ISymTab.h"
#include "ITContext.h"

namespace dbk {

// Implements the thread state that concrete threads share: a number drawn from the kernel at
// construction, a bounded description, a disassembler made on first use, and a suspend setting
// that also drives the run state and stop reasons.
IThread::IThread(IDbk* k, IProc* p) : dbk(k), proc(p), number(k->nextThreadNo()) {}

IThread::~IThread() {
    delete disasmObj;
}

void IThread::destroy(uint32_t flags) {
    // Bit 0 set frees the storage too; otherwise only the destructor runs and the memory stays
    // with the caller.
    if (flags & 1)
        delete this;
    else
        this->~IThread();
}

int32_t IThread::getName(char* buf, int32_t len) {
    return copyText(description, buf, len);
}

DbkProc* IThread::getProc() {
    return proc;
}

TContext* IThread::getRegContext() {
    return regContext();
}

DbkDisasm* IThread::getDisasm() {
    // Made on first request and kept, so later calls answer the same object until the destructor
    // deletes it.
    if (!disasmObj) disasmObj = new IDisasm(proc, this);
    return disasmObj;
}

void IThread::setDescription(const char* text) {
    size_t i = 0;
    for (; text && text[i] && i < sizeof description - 1; ++i) description[i] = text[i];
    description[i] = 0;
}

void IThread::changeSuspendSetting(int32_t s) {
    suspendSetting = s;
    if (s == NOT_SUSPENDED) {
        runState = RUNNABLE;
        stopReasons = NOT_STOPPED;
        description[0] = 0;
        // Only a stop marked as reported is followed by a run-again event; the mark is cleared
        // even when no sink could receive it.
        if (stopReported) {
            if (proc && proc->sink && sink) sink->threadEvent(TE_RUNS_AGAIN);
            stopReported = 0;
        }
    } else {
        runState = STOPPED;
        stopReasons = UNKNOWN;
    }
}

}  // namespace dbk
