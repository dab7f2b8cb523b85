// Hook records of the exception-event breakpoint: arming a module's record, the hit's copy, and
// the report records in their native and Java forms.
#include "XEvHooks.h"

#include <algorithm>
#include <cstring>

namespace dbk {

namespace {

// Copied bytewise, so out needs no alignment; the caller makes sure that four bytes fit at offset.
void putWord(uint8_t* out, uint32_t offset, uint32_t value) {
    std::memcpy(out + offset, &value, 4);
}

}  // namespace

uint32_t DebuggerHookData::word(uint32_t offset) const {
    uint32_t v = 0;
    // The last word that fits starts at 116; an offset beyond it reads as 0, and setWord ignores
    // it.
    if (offset <= kSize - 4) std::memcpy(&v, bytes + offset, 4);
    return v;
}

void DebuggerHookData::setWord(uint32_t offset, uint32_t value) {
    if (offset <= kSize - 4) std::memcpy(bytes + offset, &value, 4);
}

// The two numberings overlap without agreeing: record kind 5 (terminated) becomes code 7, while
// code 5 is a catch, kind 2. Keep them apart by always converting here.
int32_t xevEventCode(uint32_t kind) {
    switch (kind) {
        case EventThrow:
            return XEvReport::kThrow;
        case EventCatch:
            return XEvReport::kCatch;
        case EventDestructor:
            return XEvReport::kDestructor;
        case EventUnexpected:
            return XEvReport::kUnexpected;
        case EventTerminated:
            return XEvReport::kTerminated;
        default:
            return 0;
    }
}

bool XEvHooks::armed(uint32_t record) const {
    return std::any_of(hooks_.begin(), hooks_.end(),
                       [&](const Hook& h) { return h.record == record; });
}

// The hook is stored only after the read, the write and the planting have all succeeded, so hooks_
// never names a record that failed on the way.
bool XEvHooks::plantModule(XEvHost& host, uint32_t record, uint32_t module) {
    if (!record || armed(record)) return false;
    DebuggerHookData data;
    if (host.read(record, data.bytes, DebuggerHookData::kSize) != DebuggerHookData::kSize)
        return false;
    uint32_t hook = data.word(DebuggerHookData::kHookAddress);
    // A record without a hook address gives nothing to plant on, so it is refused before anything
    // is written.
    if (!hook) return false;
    data.setWord(DebuggerHookData::kDebuggerPresent, 1);
    // The whole record goes back, but only the debugger-present word differs from what was read.
    if (host.write(record, data.bytes, DebuggerHookData::kSize) != DebuggerHookData::kSize)
        return false;
    // Modules that share one run-time hook share its callback: one hit, one report.
    if (!find(hook) && !host.plantHook(hook)) return false;
    hooks_.push_back({hook, 0, record, module});
    return true;
}

void XEvHooks::forgetModule(XEvHost& host, uint32_t base) {
    std::vector<Hook> kept, gone;
    for (const Hook& h : hooks_) (h.module == base ? gone : kept).push_back(h);
    // The surviving hooks must be in place before the loop, since find then tells whether another
    // module still needs an address. With modules A and B on one hook, unloading A finds B's entry
    // and keeps the callback.
    hooks_ = kept;
    std::vector<uint32_t> done;
    for (const Hook& h : gone) {
        if (find(h.hookAddress) ||
            std::find(done.begin(), done.end(), h.hookAddress) != done.end())
            continue;
        host.removeHook(h.hookAddress);
        done.push_back(h.hookAddress);
    }
}

// Several records can share one callback, so done collects the addresses already handled and each
// is removed a single time.
void XEvHooks::removeAll(XEvHost& host) {
    std::vector<uint32_t> done;
    for (const Hook& h : hooks_) {
        if (std::find(done.begin(), done.end(), h.hookAddress) != done.end()) continue;
        host.removeHook(h.hookAddress);
        done.push_back(h.hookAddress);
    }
    hooks_.clear();
}

// When several records share the address, the one planted first is returned. The pointer refers
// into hooks_ and is valid only until that vector changes.
const XEvHooks::Hook* XEvHooks::find(uint32_t hookAddress) const {
    for (const Hook& h : hooks_)
        if (h.hookAddress == hookAddress) return &h;
    return nullptr;
}

bool XEvHooks::hit(XEvHost& host, uint32_t hookAddress, DebuggerHookData& copy) const {
    const Hook* h = find(hookAddress);
    if (!h) return false;
    // Read into a local first, so that a short read leaves the caller's copy as it was.
    DebuggerHookData data;
    if (host.read(h->record, data.bytes, DebuggerHookData::kSize) != DebuggerHookData::kSize)
        return false;
    copy = data;
    return true;
}

int32_t makeNativeXEvReport(XEvHost& host, const DebuggerHookData& copy, uint8_t* out) {
    int32_t code = xevEventCode(copy.word(DebuggerHookData::kKind));
    // Clearing first leaves word 8 at 0 and gives an all-zero report for kinds that have no code.
    std::memset(out, 0, XEvReport::kSize);
    putWord(out, 0, uint32_t(code));
    if (code == 0) return 0;
    putWord(out, 4, copy.word(DebuggerHookData::kWord));
    // Only throw and catch carry a type name; for the other codes the report ends with the value
    // at offset 4.
    if (code != XEvReport::kThrow && code != XEvReport::kCatch) return code;
    // The type name: its length word is the run-time's and may be anything; a text that cannot
    // be read (or only in part) gives what could be read, up to its first 0.
    uint32_t length = std::min(copy.word(DebuggerHookData::kTextLength), XEvReport::kMaxText);
    uint32_t text = copy.word(DebuggerHookData::kText);
    char name[XEvReport::kMaxText + 1] = {};
    size_t got = text && length ? host.read(text, name, length) : 0;
    // The count indexes name below, so a host that claims more than was asked for must not push it
    // past the end.
    got = std::min<size_t>(got, length);
    name[got] = 0;
    // At most 255 characters and a 0 from offset 12 on, ending exactly at kSize, 268.
    std::memcpy(out + XEvReport::kNativeTextAt, name, std::strlen(name) + 1);
    return code;
}

int32_t makeJavaXEvReport(bool caught, const std::string& className, uint8_t* out) {
    int32_t code = caught ? XEvReport::kJavaCaught : XEvReport::kJavaUncaught;
    std::memset(out, 0, XEvReport::kSize);
    putWord(out, 0, uint32_t(code));
    // With the name cut to 255 characters, the closing 0 lands at offset 259 at most, inside the
    // 268 cleared bytes.
    size_t n = std::min<size_t>(className.size(), XEvReport::kMaxText);
    std::memcpy(out + XEvReport::kJavaTextAt, className.data(), n);
    out[XEvReport::kJavaTextAt + n] = 0;
    return code;
}

}  // namespace dbk
