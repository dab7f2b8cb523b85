// The IDE's side of the debug kernel: loading the library, the client and sink objects.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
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
    int32_t javaEntered(uint32_t address, void*) override {
        javaEnteredAt.push_back(address);
        return 0;
    }
    int32_t addrToName(dbk::AddrValue, uint32_t, uint32_t, uint32_t) override { return 0; }
    void symTabChanged(int32_t index, int32_t added) override {
        symTabEvents.push_back(added ? index : -index);
    }
    // 1 for the classes the test named in breakpointClasses, else 0.
    int32_t wantClassBreakpoints(int32_t, int32_t, const char* name, int32_t) override {
        classesAsked.push_back(name ? name : "");
        for (const std::string& c : breakpointClasses)
            if (name && c == name) return 1;
        return 0;
    }

    int exited = 0;
    int threadsExited = 0;
    std::vector<int32_t> symTabEvents;
    std::vector<uint32_t> javaEnteredAt;          // the address of each javaEntered
    std::vector<std::string> breakpointClasses;  // classes the IDE wants breakpoints in
    std::vector<std::string> classesAsked;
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
