// Common implementation of a debugged process: fields, lists and the operations shared by all.
#pragma once
#include <windows.h>

#include <cstdint>

#include "DbkProc.h"
#include "EvHndlr.h"
#include "ListLink.h"

namespace dbk {

class IDbk;
class DbgEvThread;
class DbkProcClntOps;
class IThread;
class ISymTab;
class IInspect;
class IDisasm;
struct EventRecord;

class IProc : public DbkProc, public ListLink {
  public:
    struct IProcOpts {
        uint32_t stopOnUnload = 0;  // option 3
        uint32_t stopOnLoad = 0;    // option 4
        uint32_t rangeCount = 0;    // option 5: (low, high) exception-code ranges
        uint32_t* ranges = nullptr;
        uint32_t swallowOnce = 0;  // option 6
        uint32_t option7 = 127999;
        uint32_t option8 = 0;
    };

    IProc(IDbk* dbk, int32_t number, DbkProcClntOps* sink);

    // Slots implemented for every process.
    int32_t getKind() override { return kind; }
    int32_t isActive() override { return active; }
    int32_t getId() override { return number; }
    DbkResultWord getThreadIds(int32_t* buf, int32_t count, int32_t* total) override;
    DbkThread* getThread(int32_t threadNo) override;
    DbkDisasm* getDisasm() override;
    DbkResultWord getProcOption(DbkOption* opt) override;
    int32_t setProcOption(const DbkOption* opt) override;
    DbkResultWord getSymTabIds(int32_t* buf, int32_t count, int32_t* total) override;
    DbkSymTab* getSymTab(int32_t index) override;
    int32_t isJavaSubclass(const char*, const char*) override { return 0; }

    // Internal slots 38-51.
    virtual void cleanUp() = 0;                                      // 38
    virtual void continueEvent(int32_t mode) = 0;                    // 39
    virtual int32_t setDataBkPt(void* watch) = 0;                    // 40
    virtual int32_t clearDataBkPt(void* watch) = 0;                  // 41
    virtual int32_t enableRK(void* rk) = 0;                          // 42
    virtual int32_t disableRK(void* rk) = 0;                         // 43
    virtual uint32_t readWord(void* rkRecord) = 0;                   // 44
    virtual void writeWord(void* rkRecord, uint32_t value) = 0;      // 45
    virtual uint32_t getPid() = 0;                                   // 46
    virtual int32_t startOnEventThread() = 0;                        // 47
    virtual int32_t nextSeqNo() = 0;                                 // 48
    virtual void setSeqNo(int32_t n) = 0;                            // 49
    virtual int32_t setStmtBkPts(int32_t on, uint32_t address) = 0;  // 50
    virtual void destroy(uint32_t flags);                            // 51
    // Per-process preparation of a WIN32 event before the handlers see it; 0 skips them.
    virtual int32_t prepareEvent(EventRecord& e);
    ~IProc() override;

    // Symbol tables.
    void addSymTab(ISymTab* t);
    void removeSymTab(ISymTab* t);
    void clearSymTabs();
    // Threads.
    void addThread(IThread* t);
    void removeThread(IThread* t);
    IThread* findThreadByOsId(uint32_t osTid);
    // Inspectors.
    void addInspector(IInspect* i);
    void removeInspector(IInspect* i);
    // Marks stale the inspectors of thread t, or all of them when t is null.
    void releaseInspectors(IThread* t);
    // The stack of thread ids whose events are being handled, each with its event's process id
    // (0: this process's own).
    void pushEventThread(uint32_t tid, uint32_t pid = 0);
    uint32_t popEventThread();

    IDbk* dbk;
    DbgEvThread* evThread = nullptr;
    void* xevBkPt = nullptr;
    void* rkBkPt = nullptr;
    void* rkRecord = nullptr;
    HANDLE startDone;
    int32_t keepForRestart = 0;
    int32_t ended = 0;
    TypedList<ISymTab> symTabs;
    int32_t symTabCount = 0;
    EvHndlrs handlers;
    DbkProcClntOps* sink;
    TypedList<IThread> threads;
    TypedList<IInspect> inspectors;
    RingList plantedBkPts;
    RingList unplantedBkPts;
    RingList tempBkPts;
    void* eventLog = nullptr;  // the process's LogEvMgr, when it keeps one
    uint32_t startError = 0;
    IThread* lastThread = nullptr;
    int32_t kind = PK_WIN32_GUI;
    char* path = nullptr;
    char* cmdLine = nullptr;
    char* environment = nullptr;
    char* directory = nullptr;
    uint32_t attachPid = 0;
    int32_t active = 0;
    int32_t number;
    IThread* firstThread = nullptr;
    IDisasm* disasmObj = nullptr;
    int32_t handling = 0;
    uint32_t evThreadStack[5] = {};
    uint32_t evPidStack[5] = {};
    int32_t evThreadDepth = 0;
    int32_t threadCount = 0;
    IProcOpts opts;
};

}  // namespace dbk
