// The IDE's disassembler and the callbacks it supplies to the x86 decoder.
#include "IDisasm.h"

#include <cstring>

#include "DbkClntOps.h"
#include "IDbk.h"
#include "IProc.h"
#include "ISymTab.h"
#include "ITContext.h"
#include "IThread.h"
#include "RegNumbers.h"

namespace dbk {

namespace {
uint8_t gCodeBuffer[16];  // shared by all disassemblers
}

// Until the decoder is linked in, nothing decodes: every slot answers "not decoded".
AddrValue* IDisasm::branchTarget(AddrValue* out) {
    return &(*out = AddrValue());
}
AddrValue* IDisasm::nextAddr(AddrValue* out) {
    return &(*out = at_);
}
AddrValue* IDisasm::prevAddr(AddrValue* out, int32_t*) {
    return &(*out = at_);
}
int32_t IDisasm::prefixText(char* buf, int32_t len) {
    return copyText("", buf, len);
}
int32_t IDisasm::mnemonicText(char* buf, int32_t len) {
    return copyText("", buf, len);
}
int32_t IDisasm::operandsText(char* buf, int32_t len) {
    return copyText("", buf, len);
}
int32_t IDisasm::operandText(int32_t, char* buf, int32_t len) {
    return copyText("", buf, len);
}
int32_t IDisasm::unsupported() {
    return 0;
}
int32_t IDisasm::knownOperand(uint32_t*, int32_t*) {
    return 0;
}
int32_t IDisasm::instrText(AddrValue addr, char* buf, int32_t len) {
    at_ = addr;
    decoded_ = 0;
    return copyText("", buf, len);
}
AddrValue* IDisasm::decodeNext(AddrValue* out) {
    return &(*out = at_);
}
AddrValue* IDisasm::decodePrev(AddrValue* out) {
    return &(*out = at_);
}
AddrValue* IDisasm::decodeTarget(AddrValue* out) {
    return &(*out = at_);
}
AddrValue* IDisasm::decodeAt(AddrValue* out, AddrValue addr) {
    at_ = addr;
    decoded_ = 0;
    return &(*out = at_);
}

const uint8_t* IDisasm::readCode(AddrValue addr, int32_t* inOutLen) {
    int32_t want = *inOutLen < 16 ? *inOutLen : 16;
    int32_t got = 0;
    if (want <= 0 || !DbkResult(proc->readMem(addr.flatten(), want, gCodeBuffer, &got)).isOk())
        got = 0;
    *inOutLen = got;
    return got > 0 ? gCodeBuffer : nullptr;
}

uint32_t IDisasm::registerValue(int number) {
    if (!thread) return 0;
    ITContext* c = thread->regContext();
    if (!c) return 0;
    DbkRegs* r = c->regs();
    return r ? dbk::registerValue(*r, number) : 0;
}

int32_t IDisasm::isWin32() {
    int32_t k = proc->getKind();
    return k != 0 && k != 1 && k != 4;
}

int32_t IDisasm::symbolFor(AddrValue addr, uint32_t w0, uint32_t w1, uint32_t w2) {
    if (addr.kind != AddrValue::FLAT) return 0;
    if (proc->sink && proc->sink->addrToName(addr, w0, w1, w2)) return 1;
    if (!isWin32()) return 0;
    uint8_t b[6];
    int32_t got = 0;
    AddrValue target = addr;
    if (DbkResult(proc->readMem(addr.offset, 6, b, &got)).isOk() && got == 6 && b[0] == 0xFF &&
        b[1] == 0x25)
        target.offset = uint32_t(b[2]) | uint32_t(b[3]) << 8 | uint32_t(b[4]) << 16 |
                        uint32_t(b[5]) << 24;  // an import thunk: name the word it jumps through
    return proc->addrToSymbol(target, reinterpret_cast<char*>(uintptr_t(w0)), int32_t(w1)) != 0;
}

}  // namespace dbk
