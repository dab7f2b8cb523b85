// The IDE's callback classes: the kernel client, process sinks and thread sinks.
#pragma once
#include <cstdint>

#include "AddrValue.h"
#include "ErrInfo.h"

namespace dbk {

class DbkProc;
class DbEval32;
class DbEval32ClntOps;
class DbkProcClntOps;

// Handed to _DBKINITPROC; the kernel never deletes it.
class DbkClntOps {
  public:
    virtual void commandDone(const ErrInfo* result) = 0;        // slot 0
    virtual DbEval32* newEvaluator(DbEval32ClntOps* host) = 0;  // slot 1
    virtual void* getCompilerModule() = 0;                      // slot 2
    virtual DbkProcClntOps* newProcSink(DbkProc* proc) = 0;     // slot 3
    virtual void procDestroyed(DbkProc* proc) = 0;              // slot 4

  protected:
    ~DbkClntOps() = default;
};

class DbkThreadClntOps;

class DbkProcClntOps {
  public:
    virtual void procExited() = 0;                                    // slot 0
    virtual void threadExited(int32_t threadNo) = 0;                  // slot 1
    virtual DbkThreadClntOps* threadCreated(int32_t threadNo) = 0;    // slot 2
    virtual int32_t javaEntered(uint32_t address, void* thread) = 0;  // slot 3
    virtual int32_t addrToName(AddrValue addr, uint32_t w0, uint32_t w1, uint32_t w2) = 0;  // 4
    virtual void symTabChanged(int32_t index, int32_t added) = 0;  // slot 5
    virtual int32_t wantClassBreakpoints(int32_t index, int32_t classNo, const char* name,
                                         int32_t one) = 0;  // slot 6

  protected:
    ~DbkProcClntOps() = default;
};

// Kinds of DbkThreadClntOps::threadEvent.
enum ThreadEventKind : int32_t { TE_CREATED = 0, TE_STOP_REPORTED = 2, TE_RUNS_AGAIN = 3 };

class DbkThreadClntOps {
  public:
    virtual void threadEvent(int32_t kind) = 0;  // slot 0
    virtual int32_t stopOnException() = 0;       // slot 1

  protected:
    ~DbkThreadClntOps() = default;
};

}  // namespace dbk
