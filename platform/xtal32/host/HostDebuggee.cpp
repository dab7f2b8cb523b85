// Memory, registers and calls through the host callbacks.
#include "HostDebuggee.h"

#include <cstdio>
#include <cstring>

namespace xtal {

using dbk::DbkRegs;

// Copies field by field, so the order of DbkRegs need not match the DWARF numbering of out.
void dwarfRegs(const DbkRegs& r, uint32_t out[kRegCount]) {
    out[kRegEax] = r.eax;
    out[kRegEcx] = r.ecx;
    out[kRegEdx] = r.edx;
    out[kRegEbx] = r.ebx;
    out[kRegEsp] = r.esp;
    out[kRegEbp] = r.ebp;
    out[kRegEsi] = r.esi;
    out[kRegEdi] = r.edi;
    out[kRegEip] = r.eip;
}

namespace {
// Points into r itself, so a store through the result changes that register; null for a number not
// listed here.
uint32_t* slot(DbkRegs& r, unsigned dwarfReg) {
    switch (dwarfReg) {
        case kRegEax: return &r.eax;
        case kRegEcx: return &r.ecx;
        case kRegEdx: return &r.edx;
        case kRegEbx: return &r.ebx;
        case kRegEsp: return &r.esp;
        case kRegEbp: return &r.ebp;
        case kRegEsi: return &r.esi;
        case kRegEdi: return &r.edi;
        case kRegEip: return &r.eip;
        default: return nullptr;
    }
}
}  // namespace

bool HostDebuggee::read(uint32_t address, void* buf, uint32_t n) {
    // The host takes a signed 32-bit length, so anything larger is refused before the cast could
    // turn it negative.
    if (!host_ || n > 0x7fffffff) return false;
    if (n == 0) return true;
    // A short count is a failure, even if part of the buffer was filled.
    return host_->readMem(address, buf, int32_t(n)) == int32_t(n);
}

bool HostDebuggee::write(uint32_t address, const void* buf, uint32_t n) {
    if (!host_ || n > 0x7fffffff) return false;
    if (n == 0) return true;
    return host_->writeMem(address, buf, int32_t(n)) == int32_t(n);
}

bool HostDebuggee::regs(uint32_t out[kRegCount]) {
    DbkRegs* r = host_ ? host_->getRegs() : nullptr;
    if (!r) return false;
    dwarfRegs(*r, out);
    return true;
}

bool HostDebuggee::writeReg(unsigned dwarfReg, uint32_t value) {
    DbkRegs* cur = host_ ? host_->getRegs() : nullptr;
    if (!cur) return false;
    DbkRegs r;
    // Edits a copy of the whole set, so the other registers are written back with their present
    // values, and an unknown register number returns before anything reaches the host.
    std::memcpy(&r, cur, sizeof r);
    uint32_t* s = slot(r, dwarfReg);
    if (!s) return false;
    *s = value;
    return host_->writeRegs(&r) != nullptr;
}

// What eax and edx mean depends on code: the faulting instruction and the address it touched for
// an access violation, the thrown object in eax for a C++ exception, otherwise just the place in
// eax.
std::string callFaultText(uint32_t code, uint32_t eax, uint32_t edx) {
    char t[160];
    if (code == 0xC0000005)
        std::snprintf(t, sizeof t, "the call raised an access violation at 0x%08x (address 0x%08x)",
                      unsigned(eax), unsigned(edx));
    else if (code == 0x0EEDFACE)
        std::snprintf(t, sizeof t, "the call threw a C++ exception (object at 0x%08x)", unsigned(eax));
    else
        std::snprintf(t, sizeof t, "the call raised exception 0x%08x at 0x%08x", unsigned(code),
                      unsigned(eax));
    return t;
}

// Runs a function in the debuggee: beginCall, argument block, registers, runCall, then the outcome
// from the registers. eax and edx are set only on success. A failure between beginCall and runCall
// must free the scratch block, if any, and call endCall.
bool HostDebuggee::call(uint32_t address, const std::vector<uint32_t>& args, uint32_t& eax,
                        uint32_t& edx, std::string& err) {
    if (!host_ || !host_->getRegs()) {
        err = "no thread to call the function on";
        return false;
    }
    if (args.size() > 64) {
        err = "too many arguments";
        return false;
    }
    uint32_t returnTo = host_->beginCall();
    if (returnTo == 0) {
        err = "no function can be called here";
        return false;
    }
    uint32_t block = 0, top = 0;
    if (!args.empty()) {
        int32_t n = int32_t(args.size() * 4);
        top = host_->allocScratch(n);
        // top is the block's last byte, not its first; this check also keeps the subtraction below
        // from wrapping.
        if (top == 0 || top < uint32_t(n) - 1) {
            host_->endCall();
            err = "no room for the arguments";
            return false;
        }
        // With three arguments n is 12, so a top of 0x12ffff gives a block at 0x12fff4.
        block = top - uint32_t(n) + 1;
        std::vector<uint8_t> bytes(args.size() * 4);
        // Lays the words out low byte first, the first argument at the lowest address: 0x11223344
        // becomes 44 33 22 11.
        for (size_t i = 0; i < args.size(); ++i)
            for (int b = 0; b < 4; ++b) bytes[i * 4 + size_t(b)] = uint8_t(args[i] >> (8 * b));
        if (host_->writeMem(block, bytes.data(), n) != n) {
            host_->freeScratch(top);
            host_->endCall();
            err = "cannot write the arguments";
            return false;
        }
    }
    DbkRegs r;
    std::memcpy(&r, host_->getRegs(), sizeof r);
    // The call's inputs travel in registers: function, number of argument words, their block (0
    // without arguments) and return address. eip keeps the value the host reported.
    r.ebx = address;
    r.esi = uint32_t(args.size());
    r.edi = block;
    r.ebp = returnTo;
    if (!host_->writeRegs(&r)) {
        if (top) host_->freeScratch(top);
        host_->endCall();
        err = "cannot set the registers for the call";
        return false;
    }
    int32_t ran = host_->runCall(0);
    // The block is released whatever the outcome, by the address allocScratch gave and not by
    // block.
    if (top) host_->freeScratch(top);
    if (ran != 1) {
        err = "the call was abandoned";
        return false;
    }
    DbkRegs* after = host_->getRegs();
    if (!after) {
        err = "the thread ended during the call";
        return false;
    }
    // ecx carries the exception code after the run, and zero means the function returned normally;
    // only then are eax and edx its results.
    if (after->ecx != 0) {
        err = callFaultText(after->ecx, after->eax, after->edx);
        return false;
    }
    eax = after->eax;
    edx = after->edx;
    return true;
}

}  // namespace xtal
