// Address handlers: the int3 at one code address with the callbacks that want to know when it is
// reached, found through per-page summaries of the process.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "EvHndlr.h"

namespace dbk {

class W32Proc;
class W32Thread;

class AddrBreakHndlr : public EvHndlr {
  public:
    struct CallBack;
    // Answers non-zero to stop the thread.
    using Fn = int32_t (*)(uint32_t address, CallBack* cb, W32Proc* proc, W32Thread* thread);
    struct CallBack {
        Fn fn;
        void* user;
        W32Thread* thread;  // none: any thread
        int32_t visited;
    };
    static constexpr int kMaxRequesters = 4;

    AddrBreakHndlr(W32Proc* proc, uint32_t address);

    int handleEvent() override;
    void cancel() override {}
    int start(DbkResult* result) override;

    // Writes the int3 (on) or the original byte (off); a failed memory access changes nothing.
    bool plant(bool on);
    // Asks for a REDUCE with value to target once the running callback returned.
    void leaveTarget(EvHndlr* target, int32_t value) {
        pendingTarget = target;
        pendingValue = value;
    }
    W32Proc* w32proc() const;

    int32_t createdAt;
    int32_t lastReduce = 0;
    std::vector<CallBack> callbacks;
    int32_t removed = 0;
    EvHndlr* pendingTarget = nullptr;
    int32_t pendingValue = 0;
    uint8_t original = 0;
    int32_t planted = 0;
    uint32_t address;
    EvHndlr* requesters[kMaxRequesters] = {};
    int32_t requesterCount = 0;
};

// The handlers of one 4,096-byte page, sorted by code address.
struct AddrBreakPgSummary {
    uint32_t page = 0;
    int32_t added = 0;
    int32_t removedCount = 0;
    std::vector<AddrBreakHndlr*> owned;   // every handler made on the page
    std::vector<AddrBreakHndlr*> lookup;  // the live ones, sorted by address
    ~AddrBreakPgSummary();
};

struct AddrBreakPages {
    std::map<uint32_t, AddrBreakPgSummary> pages;
};

// The handler at address, or with a non-zero length the first live one in [address, +length).
AddrBreakHndlr* findAddrHndlr(W32Proc* proc, uint32_t address, uint32_t length = 0);
// Adds a callback at address, making (and with plantNow planting) the handler when needed.
AddrBreakHndlr* plantCallback(W32Proc* proc, uint32_t address, AddrBreakHndlr::Fn fn, void* user,
                              W32Thread* thread, bool plantNow);
// Removes the callback matching all three; the last one removes the int3 and the handler.
void removeCallback(W32Proc* proc, uint32_t address, AddrBreakHndlr::Fn fn, void* user,
                    W32Thread* thread);
// Steps thread over the handler's address: trace flag, int3 out, thread resumed.
void stepOverAddr(AddrBreakHndlr* h, W32Thread* thread, EvHndlr* requester);
// Frees the handlers that were removed; with all set, every handler and summary.
void pruneAddrHndlrs(W32Proc* proc, bool all);
// Every planted int3 in [address, address+len) replaced in buf by its original byte.
void hideAddrBreaks(W32Proc* proc, uint32_t address, int32_t len, uint8_t* buf);
// The code in [address, address+len) went with an unloaded module: its handlers count as not
// planted, so removing them later never writes a saved byte over whatever loads there next.
void forgetAddrBreaks(W32Proc* proc, uint32_t address, uint32_t len);

}  // namespace dbk
