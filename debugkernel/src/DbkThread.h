// The IDE's view of a thread of a debugged process, in slot order.
#pragma once
#include <cstdint>

#include "DbkResult.h"
#include "DbkTypes.h"

namespace dbk {

// Defines a pure interface to one debugged thread that is called by virtual-table slot, so
// declaration order and signatures form a binary contract. Commands and evaluations answer a
// packed word, which DbkResult splits into status, count or ticket, and error code. The other
// classes appear here just as pointers, so forward declarations are enough.
class DbkProc;
class TContext;
class DbkDisasm;
class DbkInspect;

class DbkThread {
  public:
    virtual uint32_t getVmThread() = 0;                     // 0
    virtual int32_t getThreadState() = 0;                   // 1
    virtual int32_t getId() = 0;                            // 2
    // StopReason values are single bits, so one mask can ask for several: STEP_DONE | AT_BP is 6.
    virtual int32_t hasStopReason(uint32_t mask) = 0;       // 3
    virtual uint32_t getStopReasons() = 0;                  // 4
    virtual int32_t getName(char* buf, int32_t len) = 0;    // 5
    virtual DbkResultWord getThreadInfo(void* record) = 0;  // 6
    virtual DbkProc* getProc() = 0;                         // 7
    // The reserved slots hold places 8 to 10; dropping one would move stmtStep and the rest out of
    // position.
    virtual DbkResultWord reserved8() = 0;                  // 8
    virtual DbkResultWord reserved9() = 0;                  // 9
    virtual DbkResultWord reserved10() = 0;                 // 10
    // Bits 2 to 25 of the returned word hold either a count or a ticket, so test the status before
    // reading them.
    virtual DbkResultWord stmtStep(int32_t noSource) = 0;      // 11
    virtual DbkResultWord stmtStepOver(int32_t noSource) = 0;  // 12
    virtual DbkResultWord instrStep() = 0;                  // 13
    virtual DbkResultWord instrStepOver() = 0;              // 14
    virtual TContext* getRegContext() = 0;                  // 15
    virtual DbkDisasm* getDisasm() = 0;                     // 16
    virtual DbkResultWord evaluate(const char* text, char* buf, int32_t len, uint32_t* r1,
                                   uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                   uint32_t* r2, uint32_t ignored, uint32_t* r3,
                                   uint32_t* result) = 0;  // 17
    virtual DbkResultWord modify(const char* text, char* buf, uint32_t ignored, int32_t len,
                                 uint32_t* result) = 0;  // 18
    virtual DbkResultWord evalCondition(const char* text, char* buf, int32_t len, uint32_t ignored,
                                        uint32_t* result) = 0;                         // 19
    virtual int32_t currSymTab() = 0;                                                  // 20
    virtual int32_t getCallCount() = 0;                                                // 21
    virtual void getCallHeader(uint32_t a, uint32_t b, uint32_t c) = 0;                // 22
    // Returns a twelve-byte record by value, so the layout of DbkSrcPos belongs to the binary
    // contract too.
    virtual DbkSrcPos getCallPos(uint32_t a, uint32_t b, uint32_t c, uint32_t d) = 0;  // 23
    virtual DbkInspect* newInsp(const char* text, DbkSrcPos pos) = 0;                  // 24
    virtual DbkInspect* newInsp(DbkInspect* parent, uint32_t a, uint32_t b) = 0;       // 25
    virtual void delInsp(DbkInspect* insp) = 0;                                        // 26
    virtual uint32_t getScopes(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                               uint32_t f, uint32_t g) = 0;  // 27
    virtual uint32_t getVariableInfo(uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                     uint32_t e) = 0;  // 28
    virtual DbkThread* getJavaThread() = 0;            // 29
    virtual DbkThread* getNativeThread() = 0;          // 30

  protected:
    // Takes no slot and prevents deletion through the interface.
    ~DbkThread() = default;
};

}  // namespace dbk
