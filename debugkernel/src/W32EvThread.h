// The "ev32" event thread: polls Win32 debug events and hands them to the IDE's thread.
#pragma once
#include "DbgEvThread.h"
#include "SegArray.h"

namespace dbk {

class W32EvThread : public DbgEvThread {
  public:
    struct PidToIgnore {
        uint32_t pid;
        int32_t key() const { return int32_t(pid); }
    };
    static constexpr DWORD kBusyTimeout = 30;
    static constexpr DWORD kIdleTimeout = 200;

    explicit W32EvThread(IDbk* dbk);
    ~W32EvThread() override;

    // Waits up to ms for a debug event; answers 1 when one waits for the IDE's thread.
    int poll(DWORD ms);
    // Called with the continue queue's lock held.
    void ignorePid(uint32_t pid);
    bool isIgnored(uint32_t pid);

  protected:
    DWORD run() override;

  private:
    void postEvent(bool blocked, bool& ownStart);
    SegArrayOf<PidToIgnore> ignore_{true, 4};
    uint32_t misses_ = 0;
    // Debuggees whose last debug event has not been continued yet.
    int32_t held_ = 0;
    uint32_t spare_ = 0;
};

}  // namespace dbk
