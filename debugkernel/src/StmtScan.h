// Where a step goes next: the instruction step over's target (after a call or a repeated string
// instruction) and the straight-line walk of a statement step (stmtScan).
#pragma once
#include <cstdint>

#include "Disassembler.h"

namespace dbk {

// The target of an instruction step over at address: the next instruction after a call or a
// string instruction with the prefix "rep", "repz" or "repnz" that transfers no control; 0 when
// the instruction is single-stepped (anything else, or nothing could be decoded).
uint32_t stepOverTarget(Disassembler& d, uint32_t address);

// The return address of a call at address (the next instruction), 0 when it is no call.
uint32_t callReturnAddress(Disassembler& d, uint32_t address);

// An import thunk: an indirect jump through a memory word (its bytes begin 0xFF 0x25).
inline bool isImportThunk(const uint8_t* bytes) { return bytes[0] == 0xff && bytes[1] == 0x25; }

// A statement: its line, file and symbol table. Two addresses belong to one statement when all
// three agree.
struct StmtKey {
    int32_t line = 0;
    int32_t file = 0;
    int32_t table = -1;
    bool operator==(const StmtKey& o) const {
        return line == o.line && file == o.file && table == o.table;
    }
};

// What the walk needs to know about the debuggee.
class StmtSource {
  public:
    // The statement holding address and whether address is its first byte; false without a
    // source line (a line above 0 and a file).
    virtual bool statementAt(uint32_t address, StmtKey& key, bool& isStart) = 0;
    // Windows 95 only: the return address on the stepping thread's stack.
    virtual bool win95() { return false; }
    virtual uint32_t returnAddress() { return 0; }

  protected:
    ~StmtSource() = default;
};

struct StmtScanResult {
    int32_t count;  // instructions looked at; -1: a return into system code on Windows 95
    uint32_t end;   // the address after the last accepted instruction
};

// Walks the straight-line instructions of the statement `start` from address: it stops before an
// instruction that transfers control (with over, a call is taken in and ends the walk), before
// an address without source, and before the first address of another statement. At most
// kMaxScan instructions are looked at.
constexpr int32_t kMaxScan = 512;
StmtScanResult stmtScan(Disassembler& d, StmtSource& src, uint32_t address, bool over,
                        const StmtKey& start);

}  // namespace dbk
