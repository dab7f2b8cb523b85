// Counting the users of the window-message hooks.
#include "WMHookUsers.h"

namespace dbk {

// Counts the users of each hook and turns option bits into such users, with keepUsers calling
// addUser or releaseUser just where the wanted bits differ from the held ones.
WMHookUsers::~WMHookUsers() {
    for (Hook& h : hooks_) {
        if (h.handle) ops_.remove(h.handle);
        h.handle = nullptr;
    }
}

void* WMHookUsers::addUser(WMHookKind kind) {
    Hook& h = hooks_[kind];
    if (!h.handle) h.handle = ops_.install(kind);
    // Counted even after a failed install, so that the matching releaseUser still balances.
    ++h.users;
    return h.handle;
}

void WMHookUsers::releaseUser(WMHookKind kind) {
    Hook& h = hooks_[kind];
    // A release without a user is ignored, so the count stays at zero or above.
    if (h.users <= 0) return;
    if (--h.users == 0 && h.handle) {
        ops_.remove(h.handle);
        h.handle = nullptr;
    }
}

void WMHookUsers::keepUsers(uint32_t optionBits, uint32_t& userBits) {
    static constexpr struct {
        uint32_t bit;
        WMHookKind kind;
    } kBits[] = {{kWantSentMsgs, WMHOOK_SENT}, {kWantPostedMsgs, WMHOOK_POSTED}};
    for (const auto& b : kBits) {
        bool wanted = (optionBits & b.bit) != 0;
        bool isUser = (userBits & b.bit) != 0;
        if (wanted && !isUser) {
            addUser(b.kind);
            userBits |= b.bit;
        } else if (!wanted && isUser) {
            releaseUser(b.kind);
            userBits &= ~b.bit;
        }
    }
}

}  // namespace dbk
