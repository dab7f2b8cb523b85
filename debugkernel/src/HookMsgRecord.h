// The record a window-message hook sends to the kernel's window, and its entry in the event log.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dbk {

class LogEvMgr;

// Sent as WM_COPYDATA data (dwData 0, cbData 28).
struct DbkHookMsg {
    uint32_t pid, tid, hwnd, sent, msg, wParam, lParam;
};
static_assert(sizeof(DbkHookMsg) == 28, "the hooks send 28 bytes");

// Reads a record from WM_COPYDATA data; false when the data is too short to hold one.
bool readHookMsg(const void* data, size_t size, DbkHookMsg& out);

// Logs the message as sent (1) or posted (any other flag) on the sender's thread; false when the
// log had no room.
bool logHookMsg(LogEvMgr& log, int32_t seqNo, const DbkHookMsg& m);

}  // namespace dbk
