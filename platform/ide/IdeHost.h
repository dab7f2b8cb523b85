// The IDE's side of the debug kernel: loading the library, the client and sink objects.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "Dbk.h"
#include "DbkClntOps.h"

namespace ide {

// The client object the IDE hands to _DBKINITPROC; it records what the kernel tells it.
class IdeClient : public dbk::DbkClntOps {
  public:
    void commandDone(const dbk::ErrInfo* result) override;
    dbk::DbEval32* newEvaluator(dbk::DbEval32ClntOps*) override { return nullptr; }
    void* getCompilerModule() override { return nullptr; }
    dbk::DbkProcClntOps* newProcSink(dbk::DbkProc* proc) override;
    void procDestroyed(dbk::DbkProc* proc) override;

    std::vector<dbk::ErrInfo> done;
    std::vector<dbk::DbkProc*> destroyed;
    std::vector<dbk::DbkProc*> adopted;
};

// Process sink: counts the callbacks.
class IdeProcSink : public dbk::DbkProcClntOps {
  public:
    void procExited() override { ++exited; }
    void threadExited(int32_t) override { ++threadsExited; }
    dbk::DbkThreadClntOps* threadCreated(int32_t) override;
    int32_t javaEntered(uint32_t, void*) override { return 0; }
    int32_t addrToName(dbk::AddrValue, uint32_t, uint32_t, uint32_t) override { return 0; }
    void symTabChanged(int32_t index, int32_t added) override {
        symTabEvents.push_back(added ? index : -index);
    }
    int32_t wantClassBreakpoints(int32_t, int32_t, const char*, int32_t) override { return 0; }

    int exited = 0;
    int threadsExited = 0;
    std::vector<int32_t> symTabEvents;
};

// Thread sink: records the thread events.
class IdeThreadSink : public dbk::DbkThreadClntOps {
  public:
    void threadEvent(int32_t kind) override { events.push_back(kind); }
    int32_t stopOnException() override { return 1; }
    std::vector<int32_t> events;
};

// Loads the kernel library and calls its entry as the IDE does.
class IdeHost {
  public:
    using InitProc = dbk::Dbk*(__cdecl*)(dbk::DbkClntOps*, uint32_t);
    using AuxLineProc = int(__cdecl*)(const char*, ...);

    ~IdeHost() { unload(); }
    bool load(const char* dll);
    void unload();
    dbk::Dbk* init(dbk::DbkClntOps* client, uint32_t version);
    HMODULE module() const { return module_; }
    AuxLineProc auxLine() const { return aux_; }

  private:
    HMODULE module_ = nullptr;
    InitProc init_ = nullptr;
    AuxLineProc aux_ = nullptr;
};

}  // namespace ide
