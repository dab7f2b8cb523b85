// The IDE's view of a debugged process, in slot order.
#pragma once
#include <cstdint>

#include "AddrValue.h"
#include "DbkBkPt.h"
#include "DbkResult.h"
#include "DbkTypes.h"

namespace dbk {

// Declares the table of calls through which a client controls one debugged process: running and
// stopping it, reading and writing its memory, mapping between addresses and source lines, and
// managing breakpoints. Threads and symbol tables are fetched by number as further interfaces.
// Most operations answer a result word and deliver their data through pointers the caller
// supplies. The three classes named here are used only as pointers, so this header needs no
// definition of them.
class DbkThread;
class DbkSymTab;
class DbkDisasm;

using LineCodeCallback = int32_t (*)(uint32_t address);
using EnumLineCallback = int32_t (*)(void* user, uint32_t address);

class DbkProc {
  public:
    virtual int32_t getKind() = 0;                                                          // 0
    virtual int32_t isActive() = 0;                                                         // 1
    virtual int32_t getId() = 0;                                                            // 2
    virtual DbkResultWord getOsHandles(void** process, uint32_t* pid, uint32_t* base) = 0;  // 3
    // Holds its place in the table; removing it would move the slots from 5 on down by one and
    // send callers to the wrong function.
    virtual DbkResultWord reserved4() = 0;                                                  // 4
    virtual DbkResultWord getThreadIds(int32_t* buf, int32_t count, int32_t* total) = 0;    // 5
    virtual DbkThread* getThread(int32_t threadNo) = 0;                                     // 6
    virtual DbkResultWord stop() = 0;                                                       // 7
    virtual DbkResultWord run() = 0;                                                        // 8
    virtual DbkResultWord runToFirstSource() = 0;                                           // 9
    virtual DbkResultWord terminate() = 0;                                                  // 10
    virtual DbkResultWord reStart() = 0;                                                    // 11
    virtual DbkResultWord readMem(uint32_t addr, int32_t len, void* buf, int32_t* n) = 0;   // 12
    virtual DbkResultWord writeMem(uint32_t addr, int32_t len, const void* d,
                                   int32_t* n) = 0;                                           // 13
    // Same parameters as readMem except for the address, which is a whole AddrValue passed by
    // value instead of a 32-bit number. The two are separate slots with different names, since
    // overloads would make the table order harder to control.
    virtual DbkResultWord readMemAt(AddrValue addr, int32_t len, void* buf, int32_t* n) = 0;  // 14
    virtual DbkResultWord writeMemAt(AddrValue addr, int32_t len, const void* d,
                                     int32_t* n) = 0;  // 15
    virtual int32_t findLineCodes(int32_t file, int32_t line, int32_t index,
                                  LineCodeCallback cb) = 0;                                    // 16
    // Gives three results in one call: the source position as the return value and two more words
    // through the pointers.
    virtual DbkSrcPos findSourceLine(uint32_t addr, uint32_t* stmtStart, uint32_t* word) = 0;  // 17
    // Unlike findLineCodes, this passes the caller's user pointer, which EnumLineCallback takes as
    // its first argument, so a callback can reach its own state without globals.
    virtual int32_t enumLineCodes(int32_t file, int32_t word, int32_t index, EnumLineCallback cb,
                                  void* user) = 0;                             // 18
    virtual int32_t addrToSymbol(AddrValue addr, char* buf, int32_t len) = 0;  // 19
    virtual int32_t symLookup(uint32_t a, uint32_t b, uint32_t c) = 0;         // 20
    virtual DbkDisasm* getDisasm() = 0;                                        // 21
    virtual DbkResultWord disasm(AddrValue addr, int32_t* outLen, uint32_t* outFlags, char* buf,
                                 int32_t bufLen) = 0;                                     // 22
    virtual AddrValue* makeAddr(AddrValue* out, uint32_t offset, uint32_t ignored) = 0;   // 23
    virtual DbkResultWord getProcOption(DbkOption* opt) = 0;                              // 24
    virtual int32_t setProcOption(const DbkOption* opt) = 0;                              // 25
    virtual DbkResultWord getSymTabIds(int32_t* buf, int32_t count, int32_t* total) = 0;  // 26
    virtual DbkSymTab* getSymTab(int32_t index) = 0;                                      // 27
    // No location is passed, because the client object supplies it through its getFileName and
    // getLine callbacks. The address breakpoint below gets its address and length as arguments
    // instead.
    virtual DbkSrcBkPt* newSrcBkPt(DbkSrcBkPtClntOps* client, int32_t plantNow) = 0;      // 28
    virtual DbkAddrBkPt* newAddrBkPt(DbkAddrBkPtClntOps* client, AddrValue addr, int32_t len,
                                     int32_t kind) = 0;                      // 29
    virtual DbkRKEvBkPt* newRKBkPt(DbkBkPtClntOps* client) = 0;              // 30
    virtual DbkXEvBkPt* setXEvBkPt(DbkXEvBkPtClntOps* client) = 0;           // 31
    // Takes the common base, so a breakpoint from any of the four creating slots above can be
    // passed without a cast.
    virtual DbkResultWord delBkPt(DbkBkPt* bkpt) = 0;                        // 32
    virtual DbkResultWord delAllBkPts() = 0;                                 // 33
    virtual int32_t getEvent(void* record280) = 0;                           // 34
    virtual void clearEvents() = 0;                                          // 35
    virtual int32_t getFCallState() = 0;                                     // 36
    virtual int32_t isJavaSubclass(const char* cls, const char* super) = 0;  // 37

  protected:
    // Keeps clients from deleting a process through this interface, which has no destroy slot
    // either; Dbk offers destroyProcess, by number, for that.
    ~DbkProc() = default;
};

}  // namespace dbk
