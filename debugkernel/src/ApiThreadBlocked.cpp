// The direct hand-over of debug events to a waiting IDE thread ("haveDbgEvEv").
#include "ApiThreadBlocked.h"

#include <cstdio>

namespace dbk {

// The kernel's events are named per process, so that two IDEs never share them.
HANDLE makeKernelEvent(const char* name, BOOL manualReset) {
    char full[64];
    std::snprintf(full, sizeof full, "%s.%lu", name, GetCurrentProcessId());
    return CreateEventA(nullptr, manualReset, FALSE, full);
}

ApiThreadBlocked::ApiThreadBlocked() : have_(makeKernelEvent("haveDbgEvEv", FALSE)) {
    InitializeCriticalSection(&cs_);
}

ApiThreadBlocked::~ApiThreadBlocked() {
    DeleteCriticalSection(&cs_);
    CloseHandle(have_);
}

uint32_t ApiThreadBlocked::waitNext() {
    bool wait = enabled != 0;
    if (wait) blocked = 1;
    result_ = 0;
    leave();
    if (wait) WaitForSingleObject(have_, INFINITE);
    return result_;
}

bool ApiThreadBlocked::takeBlocked() {
    enter();
    bool was = InterlockedExchange(&blocked, 0) != 0;
    leave();
    return was;
}

void ApiThreadBlocked::answer(uint32_t pid) {
    result_ = pid;
    SetEvent(have_);
}

}  // namespace dbk
