// The users of the two window-message hooks (sent and posted messages): a hook is installed at
// its first user and removed when its last user is released.
#pragma once
#include <cstdint>

namespace dbk {

enum WMHookKind : int { WMHOOK_SENT = 0, WMHOOK_POSTED = 1 };

// The process option bits that ask for a process's messages.
constexpr uint32_t kWantSentMsgs = 0x4;
constexpr uint32_t kWantPostedMsgs = 0x8;

// Installing and removing a system-wide hook; null from install when it failed.
class WMHookOps {
  public:
    virtual void* install(WMHookKind kind) = 0;
    virtual void remove(void* hook) = 0;

  protected:
    ~WMHookOps() = default;
};

class WMHookUsers {
  public:
    explicit WMHookUsers(WMHookOps& ops) : ops_(ops) {}
    // Removes the hooks still installed.
    ~WMHookUsers();
    WMHookUsers(const WMHookUsers&) = delete;
    WMHookUsers& operator=(const WMHookUsers&) = delete;

    // Counts one more user and installs the hook when it is not; a failed install leaves the
    // hook empty (the next user tries again). The answer is the hook, null when none.
    void* addUser(WMHookKind kind);
    // Counts one user less; the last one removes the hook.
    void releaseUser(WMHookKind kind);

    // A thread's users as the process option bits want them: userBits holds the thread's own
    // kWantSentMsgs and kWantPostedMsgs bits and is brought in line with optionBits.
    void keepUsers(uint32_t optionBits, uint32_t& userBits);

    int32_t users(WMHookKind kind) const { return hooks_[kind].users; }
    void* hook(WMHookKind kind) const { return hooks_[kind].handle; }

  private:
    struct Hook {
        void* handle = nullptr;
        int32_t users = 0;
    };
    WMHookOps& ops_;
    Hook hooks_[2];
};

}  // namespace dbk
