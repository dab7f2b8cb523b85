// Reading a hook's record and logging it.
#include "HookMsgRecord.h"

#include <cstring>

#include "LogEvMgr.h"

namespace dbk {

// Copies a hook's record out of raw message data, ignoring extra bytes, and logs it under the
// sender's thread id.
bool readHookMsg(const void* data, size_t size, DbkHookMsg& out) {
    if (!data || size < sizeof out) return false;
    std::memcpy(&out, data, sizeof out);
    return true;
}

bool logHookMsg(LogEvMgr& log, int32_t seqNo, const DbkHookMsg& m) {
    uint32_t kind = m.sent == 1 ? DBKEV_MSG_SENT : DBKEV_MSG_POSTED;
    return log.addMessage(kind, seqNo, m.tid, m.hwnd, m.msg, m.wParam, m.lParam);
}

}  // namespace dbk
