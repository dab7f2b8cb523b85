// How the event thread waits next: on its request event when no debug event can arrive, for
// debug events otherwise, in short slices while a stopped debuggee may be continued any moment.
#pragma once
#include <cstdint>

namespace dbk {

struct EventWait {
    static constexpr uint32_t kIdle = 200;   // nothing to continue: the longest wait
    static constexpr uint32_t kBusy = 30;    // the IDE's thread waits for the answer
    static constexpr uint32_t kSlice = 5;    // a stopped debuggee beside running ones

    bool debugEvents;  // wait in WaitForDebugEvent; else on the request event
    uint32_t ms;

    // live: debuggees; held: those whose last debug event is not continued yet (nothing can
    // arrive from them); queued: continue requests not applied yet; blocked: the IDE's thread
    // waits for an event through the hand-over.
    static EventWait plan(int32_t live, int32_t held, bool queued, bool blocked) {
        if (queued) return {false, 0};            // apply them first
        if (live <= 0 || held >= live) return {false, kIdle};
        if (held > 0) return {true, kSlice};
        return {true, blocked ? kBusy : kIdle};
    }
};

}  // namespace dbk
