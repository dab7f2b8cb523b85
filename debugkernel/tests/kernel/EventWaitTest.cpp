// The event thread's choice of wait: never inside WaitForDebugEvent when every debuggee is
// stopped at an event (a continue request would wait out the time-out), short slices beside
// running debuggees, the long wait only when nothing can be continued.
#include <gtest/gtest.h>

#include "EventWait.h"

using dbk::EventWait;

TEST(EventWait, WaitsWhereTheNextThingCanComeFrom) {
    const struct {
        int32_t live, held;
        bool queued, blocked;
        bool debugEvents;
        uint32_t ms;
    } cases[] = {
        {0, 0, false, false, false, EventWait::kIdle},  // no debuggee: hand-overs and stops only
        {1, 1, false, false, false, EventWait::kIdle},  // stopped: only a request can change that
        {1, 1, false, true, false, EventWait::kIdle},
        {2, 2, false, false, false, EventWait::kIdle},
        {1, 1, true, false, false, 0u},                 // a request waits: apply it now
        {2, 1, true, false, false, 0u},
        {2, 1, false, false, true, EventWait::kSlice},  // one stopped beside one running
        {1, 0, false, false, true, EventWait::kIdle},   // running, nothing to continue
        {1, 0, false, true, true, EventWait::kBusy},
        {1, 3, false, false, false, EventWait::kIdle},  // a miscount never polls forever
    };
    for (auto c : cases) {
        SCOPED_TRACE(::testing::Message() << c.live << " " << c.held << " " << c.queued << " "
                                          << c.blocked);
        EventWait w = EventWait::plan(c.live, c.held, c.queued, c.blocked);
        EXPECT_EQ(w.debugEvents, c.debugEvents);
        EXPECT_EQ(w.ms, c.ms);
        EXPECT_LE(w.ms, EventWait::kIdle);
    }
}
