// The expression compiler library's evaluator (46 slots) and the host callbacks it calls back.
#pragma once
#include <cstdint>

#include "AddrValue.h"
#include "DbkTypes.h"
#include "SectionRange.h"

namespace dbk {

class DbEval32ClntOps;

using EvalAddrCallback = int32_t (*)(uint32_t address);
using EvalStmtCallback = int32_t (*)(uint32_t length, uint32_t address);

// Twelve bytes that name a frame (the arguments b, c, d of an evaluation); all zero means the
// innermost frame of the current thread, or no frame for the process-less host.
struct EvalFrame {
    uint32_t w[3];
};

// Words of a slot the kernel passes through without looking at them.
using EvalWord = uint32_t;

// What an evaluation request leaves, in the order the kernel copies it into an ErrInfo of a
// deferred request: the evaluator's result, R1, R2, R3, then the address of the host's result
// text (valid until the host's next request) and that buffer's capacity.
enum EvalDetailWord : int { kDetailResult = 0, kDetailR1, kDetailR2, kDetailR3, kDetailText,
                            kDetailTextLen };

// The evaluator's inspector record, which an inspector handle addresses; the kernel reads it and
// writes the range fields. The text words hold addresses of NUL-terminated texts.
struct EvalInspectRecord {
    int16_t kind;
    uint16_t flags;  // kRangeSet: the kernel set a range of members
    uint32_t memberCount;
    uint32_t methodCount;
    uint32_t propertyCount;
    uint32_t title;
    uint32_t typeName;
    uint32_t address;
    uint32_t value;
    uint32_t original;
    uint32_t rangeIndex;
    int32_t sourcePos[3];
    static constexpr uint16_t kRangeSet = 0x10;
};
static_assert(sizeof(EvalInspectRecord) == 52, "the evaluator's inspector record");

class DbEval32 {
  public:
    virtual void setHost(DbEval32ClntOps* host) = 0;  // 0
    virtual void release() = 0;                       // 1
    virtual void invalidate() = 0;                    // 2
    virtual void processStarted() = 0;                // 3
    virtual void processEnded() = 0;                  // 4
    // Takes a module: the file name, its section ranges, its base in the debuggee and an open
    // handle of its file (the evaluator reads the debug information through it and never closes
    // it). Answers the table's index, negative when refused; *noSymbols 0 when it has symbols.
    virtual int32_t loadSymTab(const char* file, int32_t rangeCount, SectionRange** ranges,
                               EvalWord* out, uint32_t base, void* fileHandle,
                               int32_t* noSymbols) = 0;         // 5
    virtual void unloadSymTab(int32_t index, int32_t one) = 0;  // 6
    virtual void reserved7() = 0;                               // 7
    virtual int32_t findLineCodes(int32_t file, int32_t line, int32_t index,
                                  EvalAddrCallback cb) = 0;  // 8
    virtual int32_t enumLineCodes(int32_t file, int32_t word, int32_t index,
                                  EvalAddrCallback cb) = 0;                                    // 9
    virtual DbkSrcPos findSourceLine(uint32_t addr, uint32_t* stmtStart, uint32_t* word) = 0;  // 10
    // The six table queries of a symbol table (index first).
    virtual int32_t getFuncEntryPoints(int32_t index, uint32_t* buf, int32_t count) = 0;  // 11
    virtual uint16_t getFileCnt(int32_t index) = 0;                                       // 12
    virtual void setFileName(int32_t index, int32_t file, const char* name) = 0;          // 13
    virtual const char* getFileName(int32_t index, int32_t file) = 0;                     // 14
    virtual int32_t getCompUnitCnt(int32_t index) = 0;                                    // 15
    virtual int32_t getCompUnitNames(int32_t index, int32_t unit, char* buf,
                                     int32_t len) = 0;                                   // 16
    virtual int32_t enumStmts(int32_t index, EvalStmtCallback cb) = 0;                    // 17
    virtual int32_t enumStmtsInRange(uint32_t start, uint32_t end, EvalAddrCallback cb) = 0;  // 18
    virtual int32_t addrToSymbol(AddrValue addr, char* buf, int32_t len) = 0;                 // 19
    virtual void reserved20() = 0;                                                            // 20
    // Requests; 0 is success, anything else a failure whose text is in buf.
    virtual int32_t evaluate(const char* text, char* buf, int32_t cap, uint32_t* r1, EvalWord a,
                             EvalFrame bcd, EvalWord e, uint32_t* r2, uint32_t* r3) = 0;  // 21
    virtual int32_t modify(const char* text, char* buf, int32_t cap) = 0;                 // 22
    // 0 false, -1 true, anything else a failure.
    virtual int32_t evalCondition(const char* text, char* buf, int32_t cap) = 0;           // 23
    virtual int32_t getCallCount() = 0;                                                    // 24
    virtual void getCallHeader(EvalWord a, EvalWord b, EvalWord c) = 0;                    // 25
    virtual DbkSrcPos getCallPos(EvalWord a, EvalWord b, EvalWord c, EvalWord d) = 0;      // 26
    virtual int32_t newInspector(void** outHandle, int32_t zero) = 0;                      // 27
    virtual void delInspector(void* handle) = 0;                                           // 28
    // Request kind 3: inspect the text at a source position.
    virtual int32_t inspect(const char* text, void* handle, int32_t pos0, int32_t pos1,
                            int32_t pos2, int32_t zero) = 0;  // 29
    // Request kind 4: inspect member a (b an index in it) of the parent's value.
    virtual int32_t subInspect(void* parent, void* handle, EvalWord a, EvalWord b) = 0;  // 30
    virtual void reserved31() = 0;                                                      // 31
    virtual int32_t verifyInspector(void* handle) = 0;                                  // 32
    // Request kind 5.
    virtual int32_t refreshInspector(void* handle) = 0;                                 // 33
    virtual int32_t changeInspectValue(void* handle, EvalWord a, EvalWord b) = 0;       // 34
    // Request kind 6: member n's name, value and type texts and a flag byte.
    virtual int32_t getMember(void* handle, int32_t n, const char** o1, const char** o2,
                              const char** o3, uint8_t* o4) = 0;  // 35
    virtual const char* errStr() = 0;                             // 36
    // Request kind 7.
    virtual int32_t getProperty(void* handle, int32_t n, const char** o1, const char** o2,
                                const char** o3, uint8_t* o4) = 0;  // 37
    // Request kind 8.
    virtual int32_t changePropertyValue(void* handle, int32_t n, const char* text) = 0;  // 38
    virtual int32_t getMeth(void* handle, EvalWord a, EvalWord b, EvalWord c, EvalWord d,
                            EvalWord e) = 0;  // 39
    virtual uint32_t getScopes(EvalWord a, EvalWord b, EvalWord c, EvalWord d, EvalWord e,
                               EvalWord f, EvalWord g) = 0;  // 40
    virtual uint32_t getVariableInfo(EvalWord a, EvalWord b, EvalWord c, EvalWord d, EvalWord e,
                                     EvalWord zero) = 0;                // 41
    virtual int32_t symLookup(EvalWord a, EvalWord b, EvalWord c) = 0;  // 42
    virtual void detachHost() = 0;                                      // 43
    virtual void reserved44() = 0;                                      // 44
    virtual void setOptions(void* handle, EvalWord a, EvalWord b, EvalWord c, EvalWord d) = 0;  // 45

  protected:
    ~DbEval32() = default;
};

// The host's callbacks (15 slots), called by the evaluator on the evaluator thread.
class DbEval32ClntOps {
  public:
    virtual int32_t isActive() = 0;                                           // 0
    virtual DbkRegs* getRegs() = 0;                                           // 1
    virtual void readRegs(DbkRegs* to) = 0;                                   // 2
    virtual DbkRegs* writeRegs(const DbkRegs* from) = 0;                      // 3
    virtual int32_t reserved4() = 0;                                          // 4
    virtual int32_t writeMem(uint32_t address, const void* buf, int32_t n) = 0;  // 5
    virtual int32_t readMem(uint32_t address, void* buf, int32_t n) = 0;      // 6
    // The address the called code must return to, or 0 when no call can be made.
    virtual uint32_t beginCall() = 0;  // 7
    virtual void endCall() = 0;        // 8
    // Runs the call at address (0: the call stub); 1 when it returned, 0 when abandoned.
    virtual int32_t runCall(uint32_t address) = 0;  // 9
    virtual void reserved10() = 0;                  // 10
    // A block of n bytes in the scratch page, handed out from the top down: the answer is the
    // block's highest byte, so the block is [answer - n + 1, answer]; 0 when full.
    virtual uint32_t allocScratch(int32_t n) = 0;     // 11
    virtual void freeScratch(uint32_t address) = 0;   // 12
    virtual int32_t getThreadId() = 0;                // 13
    virtual void reserved14() = 0;                    // 14

  protected:
    ~DbEval32ClntOps() = default;
};

}  // namespace dbk
