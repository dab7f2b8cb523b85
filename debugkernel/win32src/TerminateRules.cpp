// The terminate and restart decisions that need no operating system.
#include "TerminateRules.h"

#include "DbkResult.h"

namespace dbk {

uint32_t terminateRefusal(bool active, bool restart, bool hasProgramPath, bool anotherPending) {
    if (!active) return ERR_NOT_ACTIVE;
    if (restart && !hasProgramPath) return ERR_ATTACHED;
    if (anotherPending) return ERR_STATE;
    return 0;
}

ExitThreadFrame exitThreadFrame(uint32_t esp, uint32_t exitThread, uint32_t stub,
                                uint32_t returnTo, uint32_t exitCode) {
    ExitThreadFrame f;
    if (stub) {
        // The argument word sits above the new stack pointer, out of reach of the stub's pushes.
        f.esp = esp - 8;
        f.wordAt[0] = esp - 4;
        f.word[0] = exitCode;
        f.words = 1;
        f.eip = stub;
        f.ebx = exitThread;
        f.esi = 1;
        f.edi = esp - 4;
        f.ebp = returnTo;
    } else {
        f.esp = esp - 8;
        f.wordAt[0] = esp - 8;  // the return address
        f.word[0] = 0;
        f.wordAt[1] = esp - 4;  // the argument
        f.word[1] = exitCode;
        f.words = 2;
        f.eip = exitThread;
    }
    return f;
}

}  // namespace dbk
