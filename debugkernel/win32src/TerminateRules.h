// What terminate and restart decide apart from the operating system: the refusals, the system
// version, the frame that sends a stopped thread into ExitThread on Windows 95, and the count
// that tells when every thread of a process being terminated is accounted for.
#pragma once
#include <cstdint>

namespace dbk {

// GetVersion's word: the top bit is set on Windows 95 and its successors, clear on Windows NT.
inline bool versionIsNT(uint32_t getVersionWord) {
    return (getVersionWord & 0x80000000u) == 0;
}

// The error a terminate (restart false) or a restart is refused with; 0 when it may go on.
uint32_t terminateRefusal(bool active, bool restart, bool hasProgramPath, bool anotherPending);

// How a stopped thread is sent into ExitThread(exitCode): the registers it gets and the stack
// words written below its stack pointer. Through the call stub (stub non-zero) the stub calls
// ExitThread with one argument word; without it the thread enters ExitThread directly as if
// called, with a return address of 0 that is never used.
struct ExitThreadFrame {
    uint32_t eip = 0, esp = 0, ebx = 0, esi = 0, edi = 0, ebp = 0;
    uint32_t wordAt[2] = {};  // where each stack word goes
    uint32_t word[2] = {};
    int words = 0;
};
ExitThreadFrame exitThreadFrame(uint32_t esp, uint32_t exitThread, uint32_t stub,
                                uint32_t returnTo, uint32_t exitCode);

// The Windows 95 terminate's thread accounting. Windows 95 reports threads late, so the process
// is terminated after a continue only once a thread snapshot finds no thread the kernel has
// not seen.
struct ThreadAccounting {
    int32_t requested = 0;     // a terminate was asked for
    int32_t allAccounted = 0;  // every thread of the process is known

    // Before each Win32 event. snapshotCount answers the threads a snapshot finds owned by the
    // process, or a negative number without ToolHelp; known is the kernel's thread count.
    template <class Snapshot>
    void beforeEvent(bool nt, int32_t known, Snapshot snapshotCount) {
        if (nt || !requested || allAccounted) return;
        allAccounted = 1;
        int32_t found = snapshotCount();
        if (found >= 0 && found != known) allAccounted = 0;
    }
    // At each CREATE_THREAD event.
    void threadCreated(bool nt) {
        if (!nt && !allAccounted) allAccounted = 1;
    }
    // Whether the process is terminated after a debug event was continued.
    bool terminateAfterContinue(bool nt) const { return !nt && requested && allAccounted; }
};

}  // namespace dbk
