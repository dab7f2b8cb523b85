// The evaluator host's request protocol, apart from any operating system: requests handed to
// the evaluator thread, function calls in the debuggee (the thread's state saved and restored,
// the call stub written once, scratch space from the top of the page down) and the results of
// a finished request. The Win32 host supplies the process and thread behind the hooks.
#pragma once
#include <cstdint>

#include "DbEval32.h"
#include "ErrInfo.h"
#include "EvalArgs.h"
#include "EvalSignals.h"

namespace dbk {

class EvalHost : public DbEval32ClntOps {
  public:
    static constexpr uint32_t kPageSize = 4096;

    // The words of the current thread a function call saves and restores.
    struct ThreadWords {
        uint32_t lastStoppedAt = 0;
        uint32_t stopReasons = 0;
        uint32_t lastAddress = 0;  // the three exception-repeat words
        int32_t seen = 0;
        int32_t repeatCount = 0;
    };

    // signals is none for the process-less host, which runs requests on the caller's thread.
    explicit EvalHost(EvalSignals* signals) : signals_(signals) {}
    virtual ~EvalHost() = default;
    EvalHost(const EvalHost&) = delete;
    EvalHost& operator=(const EvalHost&) = delete;

    // IDE's thread. Prepares a request: kind, text (none: empty), room for the result text.
    void fill(int32_t kind, const char* text, int32_t resultLen);
    // Hands the filled request to the evaluator thread and waits: true when it finished, false
    // when the evaluator thread waits in runCall for the call at args.callAddress.
    bool issue();
    // The call returned, or (threadDied) its thread ended or it was cancelled: wakes the
    // evaluator thread and waits again; true when the request finished.
    bool callReturned(bool threadDied);
    // The command of a finished request's calls has gone: the host takes requests again.
    void callFinished();
    // The finished request's answer as its command leaves it.
    ErrInfo requestResult() const;
    // The result text copied into buf (at most len - 1 characters and a 0).
    void copyResult(char* buf, int32_t len) const;
    // A new process (or none): no stub, no scratch space in use, no call.
    void reset();
    // Tells the evaluator thread to leave (it answers a waiting runCall with 0).
    void stopThread();

    // Evaluator thread: serves requests until the run flag is cleared.
    void serveRequests();
    // Runs the request in the block and finishes it (restoring what a call changed).
    void serve();

    // Writes the call stub into the scratch page when it is not there yet; answers its address
    // once the page is ready, else 0.
    uint32_t prepareStub();

    // DbEval32ClntOps: function calls and scratch space.
    uint32_t beginCall() override;
    void endCall() override;
    int32_t runCall(uint32_t address) override;
    uint32_t allocScratch(int32_t n) override;
    void freeScratch(uint32_t address) override;

    // The scratch bytes available (the page less the stub once it is written).
    uint32_t scratchLimit();

    EvalArgs args;

  protected:
    EvalSignals* signals() const { return signals_; }
    // The evaluator, made this host's (none: the request answers 1 with no text).
    virtual DbEval32* evaluatorForRequest() = 0;
    // The current thread stands on an exception of the event being handled.
    virtual bool threadOnEventException() = 0;
    virtual uint32_t rtlUnwindAddress() = 0;  // 0 while unknown
    virtual uint32_t scratchPage() = 0;       // 0 while none
    virtual int32_t scratchReady() = 0;       // the page was made and the thread restored
    // Where the called code must return (the process's loader breakpoint).
    virtual uint32_t callReturnAddress() = 0;
    // The current thread's words; false without a current thread.
    virtual bool threadWords(ThreadWords& out) = 0;
    virtual void setThreadWords(const ThreadWords& w) = 0;
    // Saves (1) or restores (0) the current thread's registers around a call.
    virtual void saveThreadRegs(int32_t save) = 0;
    // Makes and registers the call's command (kept in args.fcall); answers its registration.
    virtual DbkResult registerCall() = 0;
    // Cancels the kept command of a call never run and removes it without report.
    virtual void dropCall() = 0;

  private:
    void runRequest(DbEval32* e);
    void finishRequest();

    EvalSignals* signals_;
    ThreadWords saved_;
    bool wordsSaved_ = false;
};

}  // namespace dbk
