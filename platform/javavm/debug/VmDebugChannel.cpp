// The VM's side of the debug-event record.
#include "VmDebugChannel.h"

#include <cstring>

namespace vm {

namespace {
// Passes VM events to an attached debugger through one shared record and reads its answer back
// from the same record. Threads share that record, so post and sendReady hold the host's lock, by
// way of Locked, around each send. post puts the ready event ahead of its own. The step and line
// tests at the end keep no state.
class Locked {
  public:
    explicit Locked(VmDebugHost& h) : h_(h) { h_.lock(); }
    ~Locked() { h_.unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    VmDebugHost& h_;
};
}  // namespace

// The caller must hold the host's lock until this returns, or another thread could overwrite the
// words or the answer.
uint32_t VmDebugChannel::send(uint32_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    rec_.kind = kind;
    rec_.a = a;
    rec_.b = b;
    rec_.c = c;
    rec_.d = d;
    host_.callHook();
    return rec_.b;
}

void VmDebugChannel::sendReady() {
    if (readySent_) return;
    VmReadyWords w = host_.readyWords();
    {
        Locked l(host_);
        // Tested again under the lock because two threads can both pass the first test.
        if (!readySent_ && present()) {
            readySent_ = true;
            send(VM_DBG_READY, w.stepEnable, w.classHandles, w.classCount, w.firstThread);
        }
    }
    // Runs even when another thread sent the event, since this thread took its own words.
    host_.readyDone(w);
}

void VmDebugChannel::ready() {
    if (present() && host_.coreReady()) sendReady();
}

uint32_t VmDebugChannel::post(uint32_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    if (!present() || !host_.coreReady()) return b;
    // Must come before the lock below, because sendReady takes and releases the same lock itself.
    sendReady();
    Locked l(host_);
    // The debugger may have detached while this thread waited.
    if (!present()) return b;
    return send(kind, a, b, c, d);
}

int VmDebugChannel::breakpointOpcode(const volatile uint8_t* code) {
    uint32_t answer = post(VM_DBG_BREAKPOINT, host_.addressOf(code), VM_NO_ANSWER, 0, 0);
    if (answer <= 0xFF && answer != VM_BREAKPOINT_OPCODE) return int(answer);
    // No answer (no debugger, or the key is not one of its breakpoints): the byte may have been
    // put back meanwhile.
    uint8_t now = *code;
    return now == VM_BREAKPOINT_OPCODE ? -1 : int(now);
}

void VmDebugChannel::output(uint32_t stream, const char* text, size_t length) {
    if (!present() || !host_.coreReady()) return;
    char piece[VM_OUTPUT_PIECE + 1];
    while (length > 0) {
        size_t n = length < VM_OUTPUT_PIECE ? length : VM_OUTPUT_PIECE;
        std::memcpy(piece, text, n);
        piece[n] = 0;
        // piece can live on the stack because post returns only after the hook has run. 600 bytes
        // go out as 255, 255 and 90.
        post(VM_DBG_OUTPUT, stream ? 1 : 0, host_.addressOf(piece), uint32_t(n), 0);
        text += n;
        length -= n;
    }
}

bool StepReports(uint32_t control, const VmStepPlace& place) {
    if (control == 0) return false;
    if (control == 1) return place.point;
    // An ended frame of the controlled method reports even where point is false.
    if (place.endedMethod == control) return true;
    return place.point && place.method == control;
}

bool StartsLine(const uint32_t* entries, uint32_t count, uint32_t offset) {
    for (uint32_t i = 0; i < count; ++i)
        if (entries[2 * i] == offset) return true;
    return false;
}

}  // namespace vm
