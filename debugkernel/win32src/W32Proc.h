// A Win32 debuggee: start and attach, debug events, memory with the read cache, continuing.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "AddrBreakHndlr.h"
#include "DataPages.h"
#include "DebuggeeMemory.h"
#include "Eval32.h"
#include "GlobalLogBlocks.h"
#include "IProc.h"
#include "LogEvMgr.h"
#include "TerminateRules.h"

namespace dbk {

class W32Thread;
class RunHndlr;
class IBkPt;
class SymTab32;
class DataBkPtHndlr;
class JavaProc;
class SymTabJava;

class W32Proc : public IProc, private DebuggeeMemory {
  public:
    // The 68 bytes read at the program's start address.
    struct ImageStartHeader {
        uint8_t bytes[68];
        bool marked() const;
        uint32_t word(int offset) const;
    };
    static constexpr uint32_t kNotFound = 1;  // an export the module lacks

    W32Proc(IDbk* dbk, int32_t number, DbkProcClntOps* sink);
    ~W32Proc() override;

    // Start (path given) or attach on the IDE's thread; an error result leaves nothing running.
    DbkResult start(const char* path, const char* args, const char* env, const char* dir);
    DbkResult attach(uint32_t pid);
    // A child process of a debuggee, whose creation event is being handled.
    DbkResult adopt(uint32_t pid);

    // IProc slots.
    DbkResultWord getOsHandles(void** process, uint32_t* pid, uint32_t* base) override;
    DbkResultWord reserved4() override { return DbkResult::ok(); }
    DbkResultWord stop() override;
    DbkResultWord run() override;
    DbkResultWord runToFirstSource() override;
    DbkResultWord terminate() override;
    DbkResultWord reStart() override;
    DbkResultWord readMem(uint32_t addr, int32_t len, void* buf, int32_t* n) override;
    DbkResultWord writeMem(uint32_t addr, int32_t len, const void* d, int32_t* n) override;
    DbkResultWord readMemAt(AddrValue addr, int32_t len, void* buf, int32_t* n) override;
    DbkResultWord writeMemAt(AddrValue addr, int32_t len, const void* d, int32_t* n) override;
    int32_t findLineCodes(int32_t file, int32_t line, int32_t index,
                          LineCodeCallback cb) override;
    DbkSrcPos findSourceLine(uint32_t addr, uint32_t* stmtStart, uint32_t* word) override;
    int32_t enumLineCodes(int32_t file, int32_t word, int32_t index, EnumLineCallback cb,
                          void* user) override;
    int32_t addrToSymbol(AddrValue addr, char* buf, int32_t len) override;
    int32_t symLookup(uint32_t a, uint32_t b, uint32_t c) override;
    DbkResultWord disasm(AddrValue addr, int32_t* outLen, uint32_t* outFlags, char* buf,
                         int32_t bufLen) override;
    AddrValue* makeAddr(AddrValue* out, uint32_t offset, uint32_t ignored) override;
    DbkSrcBkPt* newSrcBkPt(DbkSrcBkPtClntOps* client, int32_t plantNow) override;
    DbkAddrBkPt* newAddrBkPt(DbkAddrBkPtClntOps* client, AddrValue addr, int32_t len,
                             int32_t kind) override;
    DbkRKEvBkPt* newRKBkPt(DbkBkPtClntOps* client) override;
    DbkXEvBkPt* setXEvBkPt(DbkXEvBkPtClntOps* client) override;
    DbkResultWord delBkPt(DbkBkPt* bkpt) override;
    DbkResultWord delAllBkPts() override;
    int32_t getEvent(void* record280) override;
    void clearEvents() override;
    int32_t getFCallState() override { return eval.args.busy; }
    void cleanUp() override;
    void continueEvent(int32_t mode) override;
    int32_t setDataBkPt(void* addrBkPt) override;
    int32_t clearDataBkPt(void* addrBkPt) override;
    // An access violation in a watched page: the access is handed to the data-watch command.
    bool dataFault(uint32_t fault, bool write, uint32_t instruction, W32Thread* t);
    int32_t enableRK(void* rkBkPt) override;
    int32_t disableRK(void* rkBkPt) override;
    // The word at the debuggee address held in a field of the checker record.
    uint32_t readWord(void* recordField) override;
    void writeWord(void* recordField, uint32_t value) override;
    uint32_t getPid() override { return procInfo.dwProcessId; }
    int32_t startOnEventThread() override;
    // With the memory checker armed its error-number word holds the sequence number.
    int32_t nextSeqNo() override;
    void setSeqNo(int32_t n) override;
    // The memory checker's module came (its breakpoint may arm now) or went (it is disarmed).
    void checkerModuleLoaded(SymTab32* table);
    void checkerModuleUnloaded(SymTab32* table);
    int32_t setStmtBkPts(int32_t on, uint32_t address) override;
    // The Win32 symbol table whose ranges hold address, or none.
    SymTab32* symTabHolding(uint32_t address);
    int32_t isJavaSubclass(const char* cls, const char* super) override;
    int32_t prepareEvent(EventRecord& e) override;

    // Debug events (the thread events and the exception answer a handler answer 1 or 2).
    int onException(const DEBUG_EVENT& de, int32_t& mode);
    int onCreateThread(const DEBUG_EVENT& de, int32_t& mode);
    int onExitThread(const DEBUG_EVENT& de, int32_t& mode);
    int32_t onCreateProcess(const DEBUG_EVENT& de);
    int32_t onExitProcess(const DEBUG_EVENT& de);
    int32_t onLoadDll(const DEBUG_EVENT& de);
    int32_t onUnloadDll(const DEBUG_EVENT& de);
    int32_t onOutputDebugString(const DEBUG_EVENT& de);

    // The suspend-setting protocol around an event.
    void markEventThreads(uint32_t tid);
    void finishEvent(int32_t mode);
    // The thread of the event being handled (top of the event-thread stack).
    W32Thread* eventThread();

    // Memory without breakpoint hiding: answers the count read; *err gets the system error.
    int32_t readRawMem(uint32_t address, int32_t len, void* buf, uint32_t* err = nullptr);
    bool readWord32(uint32_t address, uint32_t& out);
    // Address of an export of a module loaded in the debuggee, 0 when unknown; the answer is
    // kept in cache (kNotFound when the module lacks it).
    uint32_t findExport(const char* module, const char* name, uint32_t& cache);
    // The first Win32 symbol table of the module at base, or none.
    SymTab32* symTabAt(uint32_t base);

    // Terminate and restart (W32ProcTerminate.cpp). Sends a stopped thread into ExitThread
    // (the Windows 95 terminate); false when the debuggee's ExitThread is unknown.
    bool sendToExitThread(W32Thread* t);
    // Starts the program again under this process's number after its end; answers the
    // system error of a refused start, else 0.
    uint32_t restartProgram();

    // Breakpoints.
    void plantAll();
    void removeAll();
    void notifyBkPts();
    void moveBkPt(IBkPt* b);

    void invalidateCache() {
        if (cache) cache->clear();
    }

    // Scratch page made by the injected allocation call.
    struct Scratch {
        int32_t state = 0;  // 0 not started, 1 call running, 2 restore pending, 3 ready, 4 failed
        uint32_t page = 0;
        uint32_t size = 0;
        uint32_t frame[5] = {0, 0, 4096, 0x1000, 0x40};
        uint8_t savedStack[20] = {};
        DbkRegs savedRegs = {};
    };
    static const uint8_t kScratchStub[4];

    int32_t loaderStubPending = 0;
    uint32_t rtlUnwindAddr = 0;
    uint32_t virtualAllocAddr = 0;
    ReadCache* cache = nullptr;
    ImageStartHeader imageStart = {};
    int32_t markedImage = 0;
    uint32_t deferredBase = 0;
    HANDLE deferredFile = nullptr;
    RunHndlr* runHndlr = nullptr;
    STARTUPINFOA startupInfo = {};
    PROCESS_INFORMATION procInfo = {};
    CREATE_PROCESS_DEBUG_INFO createInfo = {};
    ThreadAccounting accounting;  // the Windows 95 terminate's flags
    Eval32 eval;
    uint32_t loaderBpAddress = 0;
    int32_t seqNo = 0;
    char* baseName = nullptr;
    int32_t terminating = 0;
    Scratch scratch;
    // Data watches and the command that finishes their accesses (made with the first watch).
    DataPages dataPages;
    DataBkPtHndlr* dataHndlr = nullptr;
    // The event log the IDE reads with getEvent.
    GlobalLogBlocks logBlocks;
    LogEvMgr eventLog{logBlocks};
    JavaProc* java = nullptr;  // a Java target's record, or none
    // Java symbol tables of earlier runs (a restart): kept while the process lives, as the
    // current run's is.
    std::vector<SymTabJava*> retiredJavaTabs;

  private:
    size_t readRaw(uint32_t address, void* buf, size_t n) override;
    void hideBreakpoints(uint32_t address, int32_t len, uint8_t* buf);
    DbkResult handOverAndWait(uint32_t pidToAttach);
};

// The threads a ToolHelp snapshot finds owned by the process; -1 without ToolHelp.
int32_t toolHelpThreadCount(uint32_t pid);

// The image-start callback (an address callback).
int32_t imageStartHandler(uint32_t address, AddrBreakHndlr::CallBack* callback, W32Proc* proc,
                          W32Thread* thread);

}  // namespace dbk
