// What a hook procedure does with one message inside a hooked process: find the kernel's
// window, send it the message's record, and stop for good when the kernel answers that it does
// not debug this process.
#pragma once
#include <cstdint>

#include "HookMsgRecord.h"

namespace dbk {

enum class HookSendResult {
    Answered0,   // the kernel does not debug this process
    Answered1,   // logged
    NoAnswer,    // timed out or the kernel's thread is busy: keep forwarding
    WindowGone,  // the kernel's window no longer exists
};

class HookForwarderOps {
  public:
    virtual uint32_t findKernelWindow() = 0;  // 0 when not found
    virtual HookSendResult send(uint32_t kernelWindow, const DbkHookMsg& rec) = 0;

  protected:
    ~HookForwarderOps() = default;
};

class HookForwarder {
  public:
    // Reports one message to the kernel when wanted; pid and tid are the sender's.
    void report(HookForwarderOps& ops, uint32_t pid, uint32_t tid, uint32_t hwnd, bool sent,
                uint32_t msg, uint32_t wParam, uint32_t lParam);

    uint32_t kernelWindow() const { return window_; }
    bool forwarding() const { return forwarding_; }

  private:
    uint32_t window_ = 0;
    bool forwarding_ = false;
    DbkHookMsg rec_{};
};

}  // namespace dbk
