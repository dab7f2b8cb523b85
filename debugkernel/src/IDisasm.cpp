// The IDE's disassembler: slot forwarding and the callbacks the x86 decoder asks.
#include "IDisasm.h"

#include "DbkClntOps.h"
#include "IDbk.h"
#include "IProc.h"
#include "ITContext.h"
#include "IThread.h"
#include "RegNumbers.h"

namespace dbk {

namespace {
uint8_t gCodeBuffer[16];  // shared by all disassemblers

int32_t textLen(size_t n) {
    return int32_t(n);
}
}  // namespace

// The IDE's slots return an address through a caller-supplied object and hand the same pointer
// back, so out must not be null. The qualified call reaches the decoder's method instead of this
// override.
AddrValue* IDisasm::branchTarget(AddrValue* out) {
    return &(*out = Disassembler::branchTarget());
}
AddrValue* IDisasm::nextAddr(AddrValue* out) {
    return &(*out = Disassembler::nextAddr());
}

AddrValue* IDisasm::prevAddr(AddrValue* out, int32_t* inOutCount) {
    // A missing, zero or negative count is taken as 1; the cast to unsigned would otherwise turn
    // -1 into 4294967295.
    unsigned count = inOutCount && *inOutCount > 0 ? unsigned(*inOutCount) : 1;
    *out = Disassembler::prevAddr(count);
    if (inOutCount) *inOutCount = int32_t(count);
    return out;
}

// The text slots refuse a length of 0 or less before the cast to size_t, where a negative length
// would become a huge buffer size.
int32_t IDisasm::prefixText(char* buf, int32_t len) {
    return len > 0 ? textLen(Disassembler::prefixText(buf, size_t(len))) : 0;
}
int32_t IDisasm::mnemonicText(char* buf, int32_t len) {
    return len > 0 ? textLen(Disassembler::mnemonicText(buf, size_t(len))) : 0;
}
int32_t IDisasm::operandsText(char* buf, int32_t len) {
    return len > 0 ? textLen(Disassembler::operandsText(buf, size_t(len))) : 0;
}
int32_t IDisasm::operandText(int32_t n, char* buf, int32_t len) {
    return len > 0 ? textLen(Disassembler::operandText(n, buf, size_t(len))) : 0;
}

int32_t IDisasm::knownOperand(uint32_t* outValue, int32_t* outSize) {
    if (!thread) return 0;  // the values need a thread's registers
    uint32_t value = 0;
    unsigned size = 0;
    int found = Disassembler::knownOperand(value, size);
    // The outputs are written only when a value was found; otherwise the caller's variables keep
    // their old contents.
    if (found) {
        if (outValue) *outValue = value;
        if (outSize) *outSize = int32_t(size);
    }
    return found;
}

int32_t IDisasm::instrText(AddrValue addr, char* buf, int32_t len) {
    return len > 0 ? textLen(Disassembler::instructionText(addr, buf, size_t(len))) : 0;
}

AddrValue* IDisasm::decodeNext(AddrValue* out) {
    return &(*out = Disassembler::decodeNext());
}
AddrValue* IDisasm::decodePrev(AddrValue* out) {
    return &(*out = Disassembler::decodePrev());
}
AddrValue* IDisasm::decodeTarget(AddrValue* out) {
    return &(*out = Disassembler::decodeTarget());
}
AddrValue* IDisasm::decodeAt(AddrValue* out, AddrValue addr) {
    return &(*out = Disassembler::decodeAt(addr));
}

// count goes in as the bytes wanted and comes out as the bytes read: a request for 20 is cut to
// 16, and if readMem delivers 5, count becomes 5. A failed read gives null and 0. The next fetch
// by any disassembler overwrites the returned bytes, so use them before that.
const uint8_t* IDisasm::fetchCode(const AddrValue& addr, unsigned& count) {
    int32_t want = count < 16 ? int32_t(count) : 16;
    int32_t got = 0;
    if (want <= 0 || !DbkResult(proc->readMem(addr.flatten(), want, gCodeBuffer, &got)).isOk() ||
        got < 0)
        got = 0;
    count = unsigned(got);
    return got > 0 ? gCodeBuffer : nullptr;
}

uint32_t IDisasm::registerValue(int number) {
    if (!thread) return 0;
    ITContext* c = thread->regContext();
    DbkRegs* r = c ? c->regs() : nullptr;
    // The dbk:: prefix picks the free function; the bare name would find this one-argument member.
    // A result of 0 may also mean that no registers were available.
    return r ? dbk::registerValue(*r, number) : 0;
}

int32_t IDisasm::isWin32() {
    int32_t k = proc->getKind();
    return k != 0 && k != 1 && k != 4;
}

bool IDisasm::symbolText(const AddrValue& addr, int seg, char* buf, size_t len) {
    if (addr.kind != AddrValue::FLAT || !buf || len == 0) return false;
    // The IDE's name wins. The buffer's address travels as a 32-bit number.
    if (proc->sink &&
        proc->sink->addrToName(addr, uint32_t(seg), uint32_t(uintptr_t(buf)), uint32_t(len)))
        return true;
    if (!isWin32()) return false;
    uint8_t b[6];
    int32_t got = 0;
    AddrValue target = addr;
    // FF 25 is an indirect jump through a 32-bit address stored low byte first: FF 25 10 20 40 00
    // gives 0x00402010. The bytes are widened before shifting so a high top byte cannot overflow a
    // signed int. If the read fails or is short, the original address is looked up.
    if (DbkResult(proc->readMem(addr.offset, 6, b, &got)).isOk() && got == 6 && b[0] == 0xFF &&
        b[1] == 0x25)  // an import thunk: name the word it jumps through
        target.offset =
            uint32_t(b[2]) | uint32_t(b[3]) << 8 | uint32_t(b[4]) << 16 | uint32_t(b[5]) << 24;
    return proc->addrToSymbol(target, buf, int32_t(len)) != 0;
}

void IDisasm::reportMisuse(const char* text) {
    DbkAssert(0, text, __FILE__, __LINE__);
}

}  // namespace dbk
