// Disassembler: table-driven decoder of 16- and 32-bit x86 code (integer, system and x87
// instructions).
#pragma once

#include <cstddef>
#include <cstdint>

#include "AddrValue.h"
#include "instdesc.h"

namespace dbk {

// Decodes one instruction at a time from code that its owner supplies through the five
// callback slots below (virtual operations an owner overrides), and produces its texts, its
// branch target and the address of an earlier instruction.
class Disassembler {
  public:
    Disassembler() = default;
    virtual ~Disassembler() = default;
    Disassembler(const Disassembler&) = delete;
    Disassembler& operator=(const Disassembler&) = delete;

    // Operations in the order of the IDE's slots 0-18.
    int isDecoded() const { return decoded_; }
    AddrValue branchTarget();
    AddrValue nextAddr() const;
    AddrValue prevAddr(unsigned& count);
    int operandCount() const;
    unsigned length() const { return length_; }
    int isConditional() const { return (entry_.flags & instdesc::IF_Conditional) != 0; }
    int returnsToNext() const { return (entry_.flags & instdesc::IF_ReturnsToNext) != 0; }
    size_t prefixText(char* buf, size_t len) const;
    size_t mnemonicText(char* buf, size_t len) const;
    size_t operandsText(char* buf, size_t len);
    size_t operandText(int n, char* buf, size_t len);
    int unsupported();
    int knownOperand(uint32_t& value, unsigned& size);
    size_t instructionText(const AddrValue& addr, char* buf, size_t len);
    AddrValue decodeNext();
    AddrValue decodePrev();
    AddrValue decodeTarget();
    AddrValue decodeAt(const AddrValue& addr);

    // Operations used inside the kernel.
    unsigned decode(const AddrValue& addr);
    const AddrValue& currentAddr() const { return addr_; }
    uint8_t controlTransfer() const { return entry_.ctl; }
    // Part n of the instruction (0 prefixes, 1 opcode, 2 ModRM/SIB, 3 displacement,
    // 4 immediate): its address and length; false for n out of range.
    bool part(int n, AddrValue& at, unsigned& len) const;
    uint32_t option() const { return option_; }
    void setOption(uint32_t value) { option_ = value; }
    int zero() const { return 0; }

  protected:
    // Callback 0: up to `count` code bytes at `addr`; sets `count` to the number available.
    virtual const uint8_t* fetchCode(const AddrValue& addr, unsigned& count) {
        (void)addr;
        count = 0;
        return nullptr;
    }
    // Callback 1: the value of a register (1-8 byte, 9-16 word, 17-24 dword, 41-46 segment).
    virtual uint32_t regValue(int reg) {
        (void)reg;
        return 0;
    }
    // Callback 2: not used by the decoder.
    virtual int win32Target() { return 1; }
    // Callback 3: the start of the code region that holds `addr`; false when not known.
    virtual bool codeStart(const AddrValue& addr, AddrValue& start) {
        (void)addr;
        (void)start;
        return false;
    }
    // Callback 4: a name for `addr` (segment register number `seg`, 0 for none) written into
    // `buf`; true when it wrote one.
    virtual bool symbolText(const AddrValue& addr, int seg, char* buf, size_t len) {
        (void)addr;
        (void)seg;
        (void)buf;
        (void)len;
        return false;
    }
    // Reports a misuse of the interface (the text names it).
    virtual void reportMisuse(const char* text) { (void)text; }

  private:
    bool decodeBytes(const uint8_t* p, unsigned avail);
    void resetState();
    void fail(unsigned len);
    bool opSize32() const { return mode_ & instdesc::MD_Op32; }
    bool addrSize32() const { return mode_ & instdesc::MD_Addr32; }
    int effectiveSegment() const;
    bool hasSegmentOverride() const { return (prefix_ & instdesc::PF_SegMask) != 0; }
    uint32_t immediateAt(unsigned offset, unsigned size) const;
    size_t formatOperand(int n, char* buf, size_t len);
    size_t formatModRM(uint8_t code, char* buf, size_t len);
    bool effectiveAddress(uint32_t& ea);
    AddrValue makeAddr(uint32_t offset) const;
    static constexpr unsigned kSearchWindow = 64;
    unsigned walkTo(const AddrValue& target, unsigned count, AddrValue* noted);
    AddrValue findEarlier(const AddrValue& target, unsigned& count);

    AddrValue addr_;
    unsigned length_ = 0;
    int decoded_ = 0;
    instdesc::OpcodeEntry entry_{};
    int count_ = 0;
    uint8_t ops_[4] = {};
    uint8_t bounds_[5] = {};  // length after prefixes, opcode, ModRM/SIB, displacement, immediate
    uint8_t prefix_ = 0;
    uint8_t mode_ = 0;
    uint8_t opcode_[2] = {};
    uint8_t modrm_ = 0;
    uint8_t sib_ = 0;
    bool hasModrm_ = false;
    bool hasSib_ = false;
    int32_t disp_ = 0;
    uint32_t imm_ = 0;
    bool showSize_ = false;
    uint8_t bytes_[16] = {};
    uint32_t option_ = 0;
    unsigned prevCount_ = 1;
};

}  // namespace dbk
