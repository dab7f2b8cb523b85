// The debug-event record and the kernel's portable handling of it.
#include "JvmDebugEvent.h"

#include <cstring>

#include "JavaVmLayout.h"

namespace dbk {

using namespace jvl;

// Copies a debug-event record out of the debuggee and handles what its words point to. The record
// is read in one piece, so a failed read leaves the earlier fields unchanged. The walks and the
// output reader take addresses and counts from such an event and stop at limits or unreadable
// memory, while JavaBkPtBytes keeps the opcode bytes that breakpoints replace.
bool JvmDebugEvent::read(JavaMemory& mem, uint32_t record) {
    uint32_t w[7];
    if (!record || !mem.read(record, w, sizeof w)) return false;
    present = w[0];
    hook = w[1];
    kind = w[2];
    a = w[3];
    b = w[4];
    c = w[5];
    d = w[6];
    return true;
}

bool JvmDebugEvent::answer(JavaMemory& mem, uint32_t record, uint32_t value) {
    return record && mem.writeU32(record + kEventB, value);
}

void walkReadyClasses(JavaMemory& mem, const JvmDebugEvent& e,
                      const std::function<void(uint32_t)>& cls) {
    uint32_t n = e.c < JavaLimits::kClassHandles ? e.c : JavaLimits::kClassHandles;
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t at = uint64_t(e.b) + uint64_t(i) * 4;
        if (at + 4 > 0x100000000ull) break;
        uint32_t handle, record;
        if (!mem.u32(uint32_t(at), handle)) break;  // the array ends where memory does
        // A null handle or one without a record is skipped, while an unreadable array slot ends
        // the walk.
        if (handle && mem.u32(handle, record) && record) cls(record);
    }
}

void walkThreadList(JavaMemory& mem, uint32_t first,
                    const std::function<void(uint32_t, uint32_t)>& thread) {
    WalkGuard guard(JavaLimits::kThreads);
    for (uint32_t at = first; guard.visit(at);) {
        uint8_t r[kThreadRecordBytes];
        if (!mem.read(at, r, sizeof r)) break;
        uint32_t tid, next;
        std::memcpy(&tid, r + kThreadOsId, 4);
        // The link is copied out before the callback runs, so the callback may change the record
        // without disturbing the walk.
        std::memcpy(&next, r + kThreadNext, 4);
        thread(at, tid);
        at = next;
    }
}

bool readOutputText(JavaMemory& mem, const JvmDebugEvent& e, std::string& out) {
    out.clear();
    // In 32 bits, a count of 0xFFFFFFFF plus one would wrap to zero.
    uint64_t n = uint64_t(e.c) + 1;
    if (n > JavaLimits::kOutputBytes) n = JavaLimits::kOutputBytes;
    if (uint64_t(e.b) + n > 0x100000000ull) n = 0x100000000ull - e.b;
    if (!e.b || n == 0) return false;
    std::string buf(size_t(n), '\0');
    size_t got = mem.readRaw(e.b, buf.data(), size_t(n));
    if (got == 0) return false;
    buf.resize(got);
    size_t nul = buf.find('\0');
    out = nul == std::string::npos ? buf : buf.substr(0, nul);
    return true;
}

bool JavaBkPtBytes::plant(uint32_t address) {
    auto it = bytes_.find(address);
    if (it != bytes_.end()) {
        ++it->second.users;
        return true;
    }
    uint8_t orig, bp = kBreakpointOpcode;
    // The original is read before the breakpoint opcode is written, and the entry is recorded only
    // after both succeed, so a failed plant leaves nothing to remove.
    if (!mem_.read(address, &orig, 1) || !mem_.write(address, &bp, 1)) return false;
    bytes_[address] = {orig, 1};
    return true;
}

bool JavaBkPtBytes::remove(uint32_t address) {
    auto it = bytes_.find(address);
    if (it == bytes_.end()) return false;
    if (--it->second.users == 0) {
        mem_.write(address, &it->second.byte, 1);
        bytes_.erase(it);
    }
    return true;
}

int32_t JavaBkPtBytes::original(uint32_t address) const {
    auto it = bytes_.find(address);
    return it == bytes_.end() ? -1 : it->second.byte;
}

void JavaBkPtBytes::changed(uint32_t address, uint8_t byte) {
    auto it = bytes_.find(address);
    // Only the saved copy changes; the last remove then restores the new opcode instead of a stale
    // one.
    if (it != bytes_.end()) it->second.byte = byte;
}

bool takeEvaluationError(char* buf, int32_t len, int32_t& column) {
    static const char kPrefix[] = "error in expression (column = ";
    const size_t plen = sizeof kPrefix - 1;
    if (!buf || len <= 0) return false;
    size_t n = strnlen(buf, size_t(len));
    if (n < plen || std::memcmp(buf, kPrefix, plen) != 0) return false;
    size_t at = plen;
    int64_t col = 0;
    bool neg = at < n && buf[at] == '-';
    if (neg) ++at;
    size_t digits = at;
    while (at < n && buf[at] >= '0' && buf[at] <= '9') {
        // Further digits are skipped once the column reaches 100000000, so it stays at or below
        // 999999999 and fits 32 bits.
        if (col < 100000000) col = col * 10 + (buf[at] - '0');
        ++at;
    }
    if (at == digits) return false;
    column = int32_t(neg ? -col : col);
    // With "(column = 12): bad", the position is at the closing bracket and three more characters
    // lead to "bad".
    size_t from = at + 3;
    if (from > n) from = n;
    std::memmove(buf, buf + from, n - from);
    buf[n - from] = 0;
    return true;
}

}  // namespace dbk
