// The expression compiler library's evaluator, as the kernel calls it (46 slots).
#pragma once
#include <cstdint>

#include "AddrValue.h"
#include "DbkTypes.h"

namespace dbk {

class DbEval32ClntOps;
struct SectionRange;

using EvalAddrCallback = int32_t (*)(uint32_t address);
using EvalStmtCallback = int32_t (*)(uint32_t length, uint32_t address);

// Twelve bytes that name a frame; all zero means no frame.
struct EvalFrame {
    uint32_t w[3];
};

// Words of a slot the kernel passes through without looking at them.
using EvalWord = uint32_t;

class DbEval32 {
  public:
    virtual void setHost(DbEval32ClntOps* host) = 0;  // 0
    virtual void release() = 0;                       // 1
    virtual void invalidate() = 0;                    // 2
    virtual void processStarted() = 0;                // 3
    virtual void processEnded() = 0;                  // 4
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
    virtual int32_t tableQuery11(int32_t index, EvalWord a, EvalWord b, EvalWord c) = 0;       // 11
    virtual int32_t tableQuery12(int32_t index, EvalWord a, EvalWord b, EvalWord c) = 0;       // 12
    virtual int32_t tableQuery13(int32_t index, EvalWord a, EvalWord b, EvalWord c) = 0;       // 13
    virtual int32_t tableQuery14(int32_t index, EvalWord a, EvalWord b, EvalWord c) = 0;       // 14
    virtual int32_t tableQuery15(int32_t index, EvalWord a, EvalWord b, EvalWord c) = 0;       // 15
    virtual int32_t tableQuery16(int32_t index, EvalWord a, EvalWord b, EvalWord c) = 0;       // 16
    virtual int32_t enumStmts(int32_t index, EvalStmtCallback cb) = 0;                         // 17
    virtual int32_t enumStmtsInRange(uint32_t start, uint32_t end, EvalAddrCallback cb) = 0;   // 18
    virtual int32_t addrToSymbol(AddrValue addr, char* buf, int32_t len) = 0;                  // 19
    virtual void reserved20() = 0;                                                             // 20
    virtual int32_t evaluate(const char* expr, char* buf, int32_t len, void* r1, void* r2,
                             EvalFrame frame, void* r3, void* r4, void* r5) = 0;  // 21
    virtual int32_t modify(const char* expr, char* buf, int32_t len, EvalFrame frame,
                           void* r1) = 0;  // 22
    virtual int32_t evalCondition(const char* expr, char* buf, int32_t len, EvalFrame frame,
                                  void* r1) = 0;                                             // 23
    virtual int32_t getCallCount() = 0;                                                      // 24
    virtual void getCallHeader(EvalWord a, EvalWord b, EvalWord c) = 0;                      // 25
    virtual DbkSrcPos getCallPos(EvalWord a, EvalWord b, EvalWord c, EvalWord d) = 0;        // 26
    virtual int32_t newInspector(void** outHandle, int32_t zero) = 0;                        // 27
    virtual void delInspector(void* handle) = 0;                                             // 28
    virtual int32_t inspectRequest29(void* handle, EvalWord a, EvalWord b, EvalWord c) = 0;  // 29
    virtual int32_t inspectRequest30(void* handle, EvalWord a, EvalWord b, EvalWord c) = 0;  // 30
    virtual void reserved31() = 0;                                                           // 31
    virtual int32_t verifyInspector(void* handle) = 0;                                       // 32
    virtual int32_t inspectRequest33(void* handle, EvalWord a, EvalWord b, EvalWord c) = 0;  // 33
    virtual int32_t changeInspectValue(void* handle, const char* text) = 0;                  // 34
    virtual int32_t inspectRequest35(void* handle, EvalWord a, EvalWord b, EvalWord c) = 0;  // 35
    virtual const char* errStr() = 0;                                                        // 36
    virtual int32_t inspectRequest37(void* handle, EvalWord a, EvalWord b, EvalWord c) = 0;  // 37
    virtual int32_t inspectRequest38(void* handle, EvalWord a, EvalWord b, EvalWord c) = 0;  // 38
    virtual int32_t getMeth(void* handle, EvalWord a, EvalWord b, EvalWord c) = 0;           // 39
    virtual uint32_t getScopes(EvalWord a, EvalWord b, EvalWord c, EvalWord d, EvalWord e,
                               EvalWord f, EvalWord g) = 0;  // 40
    virtual uint32_t getVariableInfo(EvalWord a, EvalWord b, EvalWord c, EvalWord d, EvalWord e,
                                     EvalWord zero) = 0;                // 41
    virtual int32_t symLookup(EvalWord a, EvalWord b, EvalWord c) = 0;  // 42
    virtual void detachHost() = 0;                                      // 43
    virtual void reserved44() = 0;                                      // 44
    virtual void setOptions(EvalWord options) = 0;                      // 45

  protected:
    ~DbEval32() = default;
};

}  // namespace dbk
