// The IDE's view of the kernel object, in slot order.
#pragma once
#include <cstdint>

#include "DbkAbi.h"
#include "DbkResult.h"
#include "DbkTypes.h"
#include "ErrInfo.h"

namespace dbk {

class DbkProc;
class DbkProcClntOps;
class DbkClntOps;

class Dbk {
  public:
    virtual DbkResultWord newProcess(int32_t* outNo, DbkProcClntOps* sink, const char* path,
                                     const char* args, const char* env, const char* dir) = 0;  // 0
    virtual DbkResultWord newProcessPid(int32_t* outNo, DbkProcClntOps* sink,
                                        uint32_t pid) = 0;                              // 1
    virtual DbkResultWord destroyProcess(int32_t procNo) = 0;                           // 2
    virtual DbkResultWord getProcIds(int32_t* buf, int32_t count, int32_t* total) = 0;  // 3
    virtual DbkProc* getProc(int32_t procNo) = 0;                                       // 4
    virtual int32_t getErrInfo(ErrInfo* to) = 0;                                        // 5
    virtual void destroy(uint32_t flags) = 0;                                           // 6
    virtual int32_t evaluate(const char* expr, char* buf, int32_t len, void* r1, void* r2, void* r3,
                             void* r4, void* r5) = 0;     // 7
    virtual DbkResultWord getOption(DbkOption* opt) = 0;  // 8
    virtual int32_t setOption(const DbkOption* opt) = 0;  // 9
    virtual int32_t waitEvents(uint32_t timeoutMs) = 0;   // 10

  protected:
    ~Dbk() = default;
};

}  // namespace dbk

// The library's entry for the IDE: the one kernel object (exported as _DBKINITPROC).
extern "C" dbk::Dbk* DBK_CDECL DbkInitProc(dbk::DbkClntOps* client, uint32_t version);
// Formats one trace line (exported as _auxLine); answers its length.
extern "C" int DBK_CDECL DbkAuxLine(const char* format, ...);
