// The hook procedures' forwarding of a message to the kernel's window.
#include "HookForwarder.h"

namespace dbk {

void HookForwarder::report(HookForwarderOps& ops, uint32_t pid, uint32_t tid, uint32_t hwnd,
                           bool sent, uint32_t msg, uint32_t wParam, uint32_t lParam) {
    if (!window_) {
        window_ = ops.findKernelWindow();
        forwarding_ = true;
    }
    if (!window_ || hwnd == window_ || !forwarding_) return;
    rec_ = DbkHookMsg{pid, tid, hwnd, sent ? 1u : 0u, msg, wParam, lParam};
    switch (ops.send(window_, rec_)) {
        case HookSendResult::Answered0:
            forwarding_ = false;
            break;
        case HookSendResult::Answered1:
        case HookSendResult::NoAnswer:
            break;
        case HookSendResult::WindowGone:
            // A kernel started later makes a new window: look for it again at the next message.
            window_ = 0;
            break;
    }
}

}  // namespace dbk
