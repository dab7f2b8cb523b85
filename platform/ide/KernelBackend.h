// The session commands acted out on zuvdbk32 through the interface the IDE uses.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "DbkProc.h"
#include "DbkThread.h"
#include "IdeHost.h"
#include "SessionScript.h"

namespace ide {

class KernelBackend : public SessionBackend {
  public:
    // programDir: where `start` finds programs named without a folder.
    KernelBackend(dbk::Dbk* dbk, std::string programDir);
    ~KernelBackend() override;

    bool start(const std::string& program, std::string& out) override;
    bool breakAt(const std::string& file, int line, std::string& out) override;
    bool run(std::string& out) override;
    bool reg(const std::string& name, std::string& out) override;
    bool memory(const std::string& address, uint32_t count, std::string& out) override;
    bool evaluate(const std::string& expr, std::string& out) override;
    bool modify(const std::string& assignment, std::string& out) override;
    bool inspect(const std::string& expr, std::string& out) override;
    bool callStack(uint32_t max, std::string& out) override;
    bool terminate(std::string& out) override;
    bool exceptionRanges(const std::vector<std::pair<uint32_t, uint32_t>>& ranges,
                         std::string& out) override;
    bool exceptionEvents(std::string& out) override;
    bool exceptionReport(const std::string& expr, std::string& out) override;
    bool restart(std::string& out) override;
    bool version(std::string& out) override;
    bool runToSource(std::string& out) override;
    bool step(StepKind how, std::string& out) override;
    bool stepOut(std::string& out) override;
    bool watch(WatchKind kind, const std::string& address, uint32_t length,
               std::string& out) override;
    bool unwatch(int number, std::string& out) override;
    bool events(std::vector<LoggedEvent>& records, std::string& out) override;
    bool clearEvents(std::string& out) override;
    bool disasm(const std::string& address, uint32_t count, std::string& out) override;
    bool kernelOption(uint32_t option, uint32_t value, std::string& out) override;
    bool adopted(std::string& out) override;
    bool memoryChecker(std::string& out) override;
    bool stopReasons(std::string& out) override;

    class Breakpoint;
    class Sink;
    class Watch;
    class ExceptionEvents;

  private:
    // Pumps the kernel until it reports a stop or the process is gone; false after 20 s.
    // Adopted child processes are run on whenever they stop.
    bool waitStop();
    // Runs on the adopted processes that have a stopped thread; true when there was one.
    bool runAdopted();
    // Whether a thread of the session's process is stopped with a reason.
    bool ownStop();
    bool processGone();
    dbk::DbkProc* proc();
    // The stopped thread, or none.
    dbk::DbkThread* stoppedThread();
    // The program's start address: its image header's entry point in the debuggee; 0 unknown.
    uint32_t imageEntry();
    // The value text of a finished or deferred evaluation; false when it failed.
    bool finish(uint32_t word, const char* buf, std::string& out);
    // Takes every record out of the process's event log.
    void takeLog(dbk::DbkProc* p, std::vector<LoggedEvent>& records);
    // The address an expression gives in the stopped thread; false with the reason in out.
    bool addressOf(const std::string& expr, uint32_t& address, std::string& out);
    // Waits for the stop a run or step command started and describes it as run does.
    bool reportStop(uint32_t commandWord, const char* what, std::string& out);

    dbk::Dbk* dbk_;
    std::string programDir_;
    std::unique_ptr<Sink> sink_;
    std::vector<std::unique_ptr<Breakpoint>> breakpoints_;
    std::unique_ptr<ExceptionEvents> xev_;
    dbk::DbkXEvBkPt* xevView_ = nullptr;
    std::vector<std::unique_ptr<Watch>> watches_;  // by number - 1; removed ones stay empty
    std::vector<LoggedEvent> kept_;  // the log taken out when the process ended
    class Checker;
    std::unique_ptr<Checker> checker_;
    int32_t number_ = 0;
    size_t adoptedBefore_ = 0;  // the client's count of adopted processes at the session's start
    bool started_ = false;
};

// The client object the session gives the kernel (it records finished commands).
IdeClient* sessionClient();

}  // namespace ide
