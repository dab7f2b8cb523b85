// The one kernel object: processes, options, the event thread and the hidden window.
#pragma once
#include <windows.h>

#include <cstdint>

#include "ApiThreadBlocked.h"
#include "ContinueParms.h"
#include "Dbk.h"
#include "DbkClntOps.h"
#include "ErrInfo.h"
#include "IProc.h"
#include "ListLink.h"

namespace dbk {

class DbgEvThread;
class W32EvThread;

class IDbk final : public Dbk {
  public:
    struct IDbkOpts {
        uint32_t childFlag = 1;    // option 1: adopt child processes
        char* launcher;            // option 2: put first on the launch line of Java programs
        uint32_t launcherLen = 1;  // with its terminating 0
        IDbkOpts();
        ~IDbkOpts();
    };

    class WMHooks;  // WMHooks.h

    static constexpr const char* kWindowClass = "QESDBKSYNCHWND";
    static constexpr const char* kWindowTitle = "ZUVDBK32.DLL";

    IDbk(DbkClntOps* client, HINSTANCE module);
    ~IDbk();
    IDbk(const IDbk&) = delete;
    IDbk& operator=(const IDbk&) = delete;

    // The library's one instance, or null.
    static IDbk* instance() { return instance_; }
    static void setInstance(IDbk* d) { instance_ = d; }

    DbkResultWord newProcess(int32_t* outNo, DbkProcClntOps* sink, const char* path,
                             const char* args, const char* env, const char* dir) override;
    DbkResultWord newProcessPid(int32_t* outNo, DbkProcClntOps* sink, uint32_t pid) override;
    DbkResultWord destroyProcess(int32_t procNo) override;
    DbkResultWord getProcIds(int32_t* buf, int32_t count, int32_t* total) override;
    DbkProc* getProc(int32_t procNo) override;
    int32_t getErrInfo(ErrInfo* to) override;
    void destroy(uint32_t flags) override;
    int32_t evaluate(const char* expr, char* buf, int32_t len, void* r1, void* r2, void* r3,
                     void* r4, void* r5) override;
    DbkResultWord getOption(DbkOption* opt) override;
    int32_t setOption(const DbkOption* opt) override;
    int32_t waitEvents(uint32_t timeoutMs) override;

    IProc* findProcByPid(uint32_t pid);
    IProc* findProcByNumber(int32_t procNo);
    void removeProcess(IProc* p);
    void appendProcess(IProc* p) { procs.append(p); }
    int32_t nextProcNo() { return ++procCounter; }
    int32_t nextThreadNo() { return ++threadCounter; }
    uint32_t nextTicket() { return ++ticketCounter; }
    void lock() { EnterCriticalSection(&cs_); }
    void unlock() { LeaveCriticalSection(&cs_); }
    // The event thread, created on first use; processes are handed over to it.
    W32EvThread* evThread();
    HWND window() const { return synchWnd; }
    DbkClntOps* client() const { return client_; }
    void setClient(DbkClntOps* c) { client_ = c; }
    void setLastError(const ErrInfo& e) { errInfo = e; }

    HINSTANCE module;
    TypedList<IProc> procs;
    ApiThreadBlocked apiBlocked;
    ContinueParms contParms;
    W32EvThread* ev32 = nullptr;
    DbgEvThread* currentEvThread = nullptr;
    uint32_t ticketCounter = 0;
    void* eval = nullptr;         // the process-less evaluator
    void* compilerLib = nullptr;  // the loaded expression compiler library
    volatile LONG eventHandled = 0;
    HWND synchWnd = nullptr;
    int32_t isNT;
    ErrInfo errInfo;
    IDbkOpts opts;
    int32_t procCounter = 0;
    int32_t threadCounter = 0;
    WMHooks* wmHooks;  // the window-message hooks and their users

  private:
    static IDbk* instance_;
    DbkClntOps* client_;
    CRITICAL_SECTION cs_;
};

// The hidden window's procedure (messages 1814-1816, WM_COPYDATA).
LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Reports a failed assertion when ORWIN_ASSERT is set.
void DbkAssert(int condition, const char* expr, const char* file, int line);
// The module of the kernel library (the executable when the kernel is linked in).
HINSTANCE kernelModule();
void setKernelModule(HINSTANCE m);

}  // namespace dbk
