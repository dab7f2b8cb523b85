// Lets the IDE's thread take the next debug event directly while it is inside the kernel.
#pragma once
#include <windows.h>

#include <cstdint>

namespace dbk {

class ApiThreadBlocked {
  public:
    ApiThreadBlocked();
    ~ApiThreadBlocked();
    ApiThreadBlocked(const ApiThreadBlocked&) = delete;
    ApiThreadBlocked& operator=(const ApiThreadBlocked&) = delete;

    void enter() { EnterCriticalSection(&cs_); }
    void leave() { LeaveCriticalSection(&cs_); }
    // On the IDE's thread, with the section held (entered by doEvent): waits for the next
    // event when enabled and leaves the section; answers the event's process id or 0.
    uint32_t waitNext();
    // On the event thread: reads and clears the blocked flag under the section.
    bool takeBlocked();
    // On the event thread: ends the IDE thread's wait with this process id (0: none).
    void answer(uint32_t pid);

    HANDLE haveEvent() const { return have_; }
    volatile LONG enabled = 0;
    volatile LONG blocked = 0;

  private:
    HANDLE have_;  // auto-reset "haveDbgEvEv"
    volatile uint32_t result_ = 0;
    CRITICAL_SECTION cs_;
};

}  // namespace dbk
