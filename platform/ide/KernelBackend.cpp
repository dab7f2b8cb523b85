// Session commands through the kernel's interface classes, as the IDE calls them.
#include "KernelBackend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DbkBkPt.h"
#include "DbkInspect.h"
#include "DbkNames.h"
#include "DbkProc.h"
#include "DbkThread.h"
#include "LogEvMgr.h"
#include "TContext.h"

using namespace dbk;

namespace ide {

namespace {
// In milliseconds, the unit of GetTickCount: each wait gives up after 20 seconds.
constexpr DWORD kStopWait = 20000;
// The callbacks that tell a process's end, in the order they came.
std::vector<std::string> gEndOrder;

// Notes the completion in gEndOrder next to the sink's exit callbacks, so terminate can show how
// they were ordered. The base class must still be called, since finish and restart detect
// completion by the growth of done.
class SessionClient : public IdeClient {
  public:
    void commandDone(const ErrInfo* result) override {
        gEndOrder.push_back("command-done");
        IdeClient::commandDone(result);
    }
};
// One client serves every backend in the process, so its lists keep growing across sessions. Users
// therefore compare against a size taken earlier instead of expecting the lists to start empty.
SessionClient gClient;

// Puts the separator before each word but the first: "a" and "b" give "a, b", and an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : ", ") + w;
    return s;
}

// A flat address as the IDE hands it to the kernel.
AddrValue flat(uint32_t offset) {
    AddrValue a;
    a.offset = offset;
    a.kind = AddrValue::FLAT;
    return a;
}
}  // namespace

IdeClient* sessionClient() {
    return &gClient;
}

// A source breakpoint as the IDE holds it: stops every time it is hit.
class KernelBackend::Breakpoint : public DbkSrcBkPtClntOps {
  public:
    Breakpoint(std::string f, int l) : file(std::move(f)), line(l) {}
    int32_t hit(uint32_t, DbkThread*) override { return 1; }
    void changed(int32_t, int32_t) override {}
    void reserved2() override {}
    int32_t getFileName(char* buf, int32_t len) override {
        std::snprintf(buf, size_t(len), "%s", file.c_str());
        return int32_t(file.size());
    }
    int32_t getLine() override { return line; }
    std::string file;
    int line;
    // The kernel's counterpart of this object, set from newSrcBkPt; it is not owned here.
    DbkSrcBkPt* kernel = nullptr;
};

// The exception-event breakpoint as the IDE holds it: stops at every event.
class KernelBackend::ExceptionEvents : public DbkXEvBkPtClntOps {
  public:
    int32_t hit(uint32_t, DbkThread*) override { return 1; }
    void changed(int32_t, int32_t) override {}
};

// A memory or code watch as the IDE holds it. A one-shot watch (the step out's) stops only once
// the stack has been popped above the frame it was set from, so a deeper call of the same
// function returning to that address runs on.
class KernelBackend::Watch : public DbkAddrBkPtClntOps {
  public:
    // An above of 0 means an ordinary watch that stops at every hit; any other value is the stack
    // pointer a one-shot watch compares with.
    explicit Watch(uint32_t stackAbove = 0) : above(stackAbove) {}
    int32_t hit(uint32_t, DbkThread* t) override {
        if (!above) return 1;
        DbkRegs* r = t && t->getRegContext() ? t->getRegContext()->regs() : nullptr;
        // The stack grows downwards, so a larger esp means frames were popped. With above at
        // 0x0012FF00, a hit at esp 0x0012FE80 runs on and one at 0x0012FF04 stops. Without
        // registers the hit also runs on.
        return r && r->esp > above ? 1 : 0;
    }
    void changed(int32_t, int32_t) override {}
    uint32_t above;
    DbkAddrBkPt* kernel = nullptr;
};

// The memory checker's breakpoint as the IDE holds it: every error it reports stops.
class KernelBackend::Checker : public DbkBkPtClntOps {
  public:
    int32_t hit(uint32_t, DbkThread*) override { return 1; }
    void changed(int32_t, int32_t) override {}
    DbkRKEvBkPt* kernel = nullptr;
};

// The process sink: stop at the program's start; when the process ends, its event log is taken
// out before the kernel removes the process.
class KernelBackend::Sink : public IdeProcSink {
  public:
    explicit Sink(KernelBackend* b) : backend(b) {}
    // Answers 1 where the base sink answers 0.
    int32_t javaEntered(uint32_t, void*) override { return 1; }
    void threadExited(int32_t n) override {
        gEndOrder.push_back("thread-exited");
        IdeProcSink::threadExited(n);
    }
    void procExited() override {
        gEndOrder.push_back("process-exited");
        IdeProcSink::procExited();
        // The records go into kept_ because proc() answers null once the kernel has dropped the
        // process; events() hands them out later.
        if (DbkProc* p = backend->proc()) backend->takeLog(p, backend->kept_);
    }
    KernelBackend* backend;
};

// Remembers how many children the shared client had already adopted, so that adopted() counts only
// those that came after this backend was made. A folder such as "/tmp/t" becomes "Z:/tmp/t".
KernelBackend::KernelBackend(Dbk* d, std::string dir)
    : dbk_(d),
      programDir_(std::move(dir)),
      sink_(std::make_unique<Sink>(this)),
      xev_(std::make_unique<ExceptionEvents>()),
      adoptedBefore_(gClient.adopted.size()) {
    // A Unix folder is on Wine's Z: drive.
    if (!programDir_.empty() && programDir_[0] == '/') programDir_ = "Z:" + programDir_;
}

// Ends a process that is still alive while the sink and breakpoint objects handed to the kernel
// still exist. This can block for up to kStopWait, and the outcome is dropped.
KernelBackend::~KernelBackend() {
    std::string ignored;
    if (started_ && !processGone()) terminate(ignored);
}

// Looks the process up by number on each call instead of keeping a pointer, so the answer turns
// null as soon as the kernel removes it. It is also null before start() has succeeded, which makes
// processGone() true then.
DbkProc* KernelBackend::proc() {
    return started_ ? dbk_->getProc(number_) : nullptr;
}

bool KernelBackend::processGone() {
    return proc() == nullptr;
}

// Pumps kernel events until the session's process stops or is gone; both answer true, and
// reportStop asks processGone() to tell them apart. False means the time ran out.
bool KernelBackend::waitStop() {
    // The deadline may wrap past 32 bits; the signed difference in the loop still works. A start
    // at 0xFFFFFF00 gives an end of 0x00004D20, and their difference is still 20000.
    DWORD end = GetTickCount() + kStopWait;
    while (int32_t(end - GetTickCount()) > 0) {
        // A stop of an adopted child is run on; the session's own stop ends the wait.
        if (dbk_->waitEvents(100) && (!runAdopted() || ownStop())) return true;
        if (processGone()) return true;
    }
    return false;
}

// A thread counts as stopped only with a nonzero set of stop reasons, the same test stoppedThread
// and runAdopted use. The total may exceed the array, hence both loop bounds: at most 64 threads
// are examined.
bool KernelBackend::ownStop() {
    DbkProc* p = proc();
    if (!p) return false;
    int32_t ids[64] = {}, total = 0;
    p->getThreadIds(ids, 64, &total);
    for (int32_t i = 0; i < total && i < 64; ++i) {
        DbkThread* t = p->getThread(ids[i]);
        if (t && t->getThreadState() == STOPPED && t->getStopReasons() != 0) return true;
    }
    return false;
}

// Resumes each process other than the session's own that has a stopped thread, and answers whether
// there was one. waitStop uses that answer to decide whether the event it saw could belong to an
// adopted child.
bool KernelBackend::runAdopted() {
    int32_t ids[64] = {}, total = 0;
    dbk_->getProcIds(ids, 64, &total);
    bool any = false;
    for (int32_t i = 0; i < total && i < 64; ++i) {
        DbkProc* p = ids[i] == number_ ? nullptr : dbk_->getProc(ids[i]);
        if (!p) continue;
        int32_t tids[64] = {}, threads = 0;
        p->getThreadIds(tids, 64, &threads);
        for (int32_t j = 0; j < threads && j < 64; ++j) {
            DbkThread* t = p->getThread(tids[j]);
            if (t && t->getThreadState() == STOPPED && t->getStopReasons() != 0) {
                // The run command goes to the whole process, so one stopped thread is enough and
                // the rest of its threads are not looked at.
                p->run();
                any = true;
                break;
            }
        }
    }
    return any;
}

bool KernelBackend::kernelOption(uint32_t option, uint32_t value, std::string& out) {
    DbkOption o{DbkOption::kTag, option, value, 0, 0};
    // The comma form used throughout these commands: the text is assigned to out first, then the
    // value after the comma is returned.
    if (!dbk_->setOption(&o)) return out = "option refused", false;
    out = "set";
    return true;
}

bool KernelBackend::adopted(std::string& out) {
    out = "adopted " + std::to_string(gClient.adopted.size() - adoptedBefore_);
    return true;
}

// Prefers a thread stopped for a reason. Failing that it falls back to the first thread listed,
// which need not be stopped, so a non-null answer does not prove there was a stop. Null means no
// process or no threads.
DbkThread* KernelBackend::stoppedThread() {
    DbkProc* p = proc();
    if (!p) return nullptr;
    int32_t ids[64] = {}, total = 0;
    p->getThreadIds(ids, 64, &total);
    for (int32_t i = 0; i < total && i < 64; ++i) {
        DbkThread* t = p->getThread(ids[i]);
        if (t && t->getThreadState() == STOPPED && t->getStopReasons() != 0) return t;
    }
    return total > 0 ? p->getThread(ids[0]) : nullptr;
}

bool KernelBackend::start(const std::string& program, std::string& out) {
    // A bare name is taken from the program folder: "a.exe" with the folder "Z:/t" gives
    // "Z:/t\a.exe". A name holding a slash, backslash or colon is passed on as it is.
    std::string path = program.find_first_of("\\/:") == std::string::npos
                           ? programDir_ + "\\" + program
                           : program;
    DbkResult r(dbk_->newProcess(&number_, sink_.get(), path.c_str(), "", nullptr, nullptr));
    if (!r.isOk()) {
        out = "start refused: error " + std::to_string(r.errCode());
        return false;
    }
    // Must be set before waitStop: until then proc() answers null, and the wait would take the
    // process for gone and return at once.
    started_ = true;
    xevView_ = nullptr;  // the exception-event breakpoint is the process's
    if (!waitStop()) {
        out = "no stop at the program's start";
        return false;
    }
    out = "started";
    return true;
}

// An invalid or pending breakpoint is still a success, and the text tells which it is. Only a
// missing process or a null answer from the kernel fails.
bool KernelBackend::breakAt(const std::string& file, int line, std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    auto b = std::make_unique<Breakpoint>(file, line);
    b->kernel = p->newSrcBkPt(b.get(), 1);
    if (!b->kernel) return out = "refused", false;
    out = b->kernel->isInvalid() ? "invalid" : b->kernel->isSet() ? "set" : "pending";
    // The kernel was given the address of this object, so it has to stay alive. Moving the
    // unique_ptr leaves the object itself where it is.
    breakpoints_.push_back(std::move(b));
    return true;
}

bool KernelBackend::run(std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    return reportStop(p->run(), "run", out);
}

// The shared tail of run, run to source and the steps. The caller has already issued the command
// and passes its result word; this checks for refusal, waits, and describes where the process
// stopped. A process that ended is a success with the text "ended".
bool KernelBackend::reportStop(uint32_t commandWord, const char* what, std::string& out) {
    DbkResult r(commandWord);
    if (r.isErr())
        return out = std::string(what) + " refused: error " + std::to_string(r.errCode()), false;
    if (!waitStop()) return out = "no stop", false;
    if (processGone()) return out = "ended", true;
    DbkThread* t = stoppedThread();
    char header[256] = {};
    // The kernel takes the buffer's address as a 32-bit word, which holds a whole pointer only in
    // a 32-bit build.
    if (t) t->getCallHeader(0, uint32_t(reinterpret_cast<uintptr_t>(header)), sizeof header);
    // "add (lines.c:14)" -> "lines.c:14"
    std::string h = header;
    // Searching from the end picks the last pair of parentheses, so a header like "f(int) (a.c:3)"
    // still gives "a.c:3".
    size_t open = h.rfind('('), close = h.rfind(')');
    out = open != std::string::npos && close > open
              ? "stopped at " + h.substr(open + 1, close - open - 1)
              : "stopped without source";
    return true;
}

bool KernelBackend::runToSource(std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    return reportStop(p->runToFirstSource(), "run to source", out);
}

// Each case issues its command while the arguments of reportStop are evaluated, so the wait starts
// only after the kernel has answered.
bool KernelBackend::step(StepKind how, std::string& out) {
    DbkThread* t = stoppedThread();
    if (!t) return out = "no thread", false;
    switch (how) {
        case StepKind::StatementInto:
            return reportStop(t->stmtStep(0), "step", out);
        case StepKind::StatementOver:
            return reportStop(t->stmtStepOver(0), "step", out);
        case StepKind::InstructionInto:
            return reportStop(t->instrStep(), "step", out);
        case StepKind::InstructionOver:
            return reportStop(t->instrStepOver(), "step", out);
    }
    return out = "no such step", false;
}

bool KernelBackend::stepOut(std::string& out) {
    // The kernel has no such command: the caller's return address comes from frame 1 of the call
    // stack, a one-shot code watch there, then a run.
    DbkThread* t = stoppedThread();
    DbkProc* p = proc();
    if (!t || !p) return out = "no thread", false;
    // Frame 0 is the stopped function and frame 1 its caller, so at least two frames are needed.
    if (t->getCallCount() < 2) return out = "no caller", false;
    uint32_t back = 0;
    t->getCallPos(1, uint32_t(reinterpret_cast<uintptr_t>(&back)), 0, 0);
    DbkRegs* r = t->getRegContext() ? t->getRegContext()->regs() : nullptr;
    if (!back || !r) return out = "no return address", false;
    // A local object whose address the kernel holds, so every path after a successful newAddrBkPt
    // deletes the breakpoint from a living process before returning. The current esp is the mark
    // that the stack has to rise above.
    Watch once(r->esp);
    once.kernel = p->newAddrBkPt(&once, flat(back), 1, 2);
    if (!once.kernel || !once.kernel->isSet()) {
        if (once.kernel) p->delBkPt(once.kernel);
        return out = "no code watch at the return address", false;
    }
    bool ok = reportStop(p->run(), "step out", out);
    // The process may have ended during the run, so it is looked up again instead of using p.
    if (DbkProc* still = proc()) still->delBkPt(once.kernel);
    return ok;
}

// Tries the expression evaluator first and the symbol lookup second, so an expression with an
// address wins over a symbol of the same spelling. When both fail, the evaluator's text becomes
// part of the error.
bool KernelBackend::addressOf(const std::string& expr, uint32_t& address, std::string& out) {
    DbkThread* t = stoppedThread();
    DbkProc* p = proc();
    if (!t || !p) return out = "no thread", false;
    char buf[256] = {};
    uint32_t r1 = 0, r2 = 0, r3 = 0, result = 0;
    DbkResult r(t->evaluate(expr.c_str(), buf, sizeof buf, &r1, 0, 0, 0, 0, 0, &r2, 0, &r3,
                            &result));
    // All three conditions are needed before r2 is taken as the address: the command went through,
    // the evaluation reported no error, and r1 is 1.
    if (r.isOk() && result == 0 && r1 == 1) {
        address = r2;
        return true;
    }
    // A function is no value of an expression: its name is looked up as the IDE does.
    uint32_t named = uint32_t(p->symLookup(uint32_t(reinterpret_cast<uintptr_t>(expr.c_str())), 0, 0));
    if (named) {
        address = named;
        return true;
    }
    return out = "no address: " + std::string(buf), false;
}

// Sets a watch on length bytes at the address the expression gives. The kind's numeric value is
// passed to the kernel unchanged, so the WatchKind values must match the kernel's own.
bool KernelBackend::watch(WatchKind kind, const std::string& address, uint32_t length,
                          std::string& out) {
    DbkProc* p = proc();
    uint32_t at = 0;
    if (!p) return out = "no process", false;
    if (!addressOf(address, at, out)) return false;
    auto w = std::make_unique<Watch>();
    w->kernel = p->newAddrBkPt(w.get(), flat(at), int32_t(length),
                               int32_t(kind));
    if (!w->kernel) return out = "refused", false;
    // Numbers start at 1 and are positions in watches_. An invalid watch is stored as well and
    // uses up a number, although its text does not show it.
    std::string number = std::to_string(watches_.size() + 1);
    out = w->kernel->isInvalid() ? "invalid"
          : w->kernel->isSet()   ? "watch " + number + " set"
                                 : "watch " + number + " pending";
    watches_.push_back(std::move(w));
    return true;
}

bool KernelBackend::unwatch(int number, std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    // Rejects numbers out of range and slots already emptied by an earlier removal.
    if (number < 1 || size_t(number) > watches_.size() || !watches_[number - 1])
        return out = "no watch " + std::to_string(number), false;
    DbkResult r(p->delBkPt(watches_[number - 1]->kernel));
    // The slot is emptied, not erased, so the other numbers stay valid: after removing 2 of 3
    // watches, the third is still 3 and the next new one is 4. The kernel's breakpoint goes first
    // because its pointer is stored in this object.
    watches_[number - 1].reset();
    if (!r.isOk()) return out = "error " + std::to_string(r.errCode()), false;
    out = "removed";
    return true;
}

namespace {

// A text from the log with its line ends shown as \n and \r, so one record stays one line.
std::string oneLine(const char* text, size_t max) {
    // Stops at the terminator or after max characters, so a body that fills its field without a
    // terminator is not read past its end.
    std::string s;
    for (size_t i = 0; i < max && text[i]; ++i) {
        if (text[i] == '\n')
            s += "\\n";
        else if (text[i] == '\r')
            s += "\\r";
        else
            s += text[i];
    }
    return s;
}

std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08x", unsigned(v));
    return b;
}

// Each kind uses its own member of the record's body, so the kind must be tested before any field
// is read. Kinds without a case show only their number.
std::string eventText(const DbkEventRec& e) {
    switch (e.kind) {
        case DBKEV_DEBUG_STRING:
            return "debug string " + oneLine(e.body.text, 256);
        case DBKEV_PROC_START:
            return "process started " + oneLine(e.body.text, 260);
        case DBKEV_PROC_END:
            return "process ended " + oneLine(e.body.text, 260);
        case DBKEV_MODULE_LOAD:
            return "module loaded " + oneLine(e.body.module.name, 256) + " symbols " +
                   std::to_string(e.body.module.hasSymbols) + " base " + hex(e.body.module.base);
        case DBKEV_MODULE_UNLOAD:
            return "module unloaded " + oneLine(e.body.text, 256);
        case DBKEV_MSG_SENT:
        case DBKEV_MSG_POSTED:
            return std::string(e.kind == DBKEV_MSG_SENT ? "message sent" : "message posted") +
                   " window " + hex(e.body.msg.hwnd) + " message " + hex(e.body.msg.message) +
                   " wParam " + hex(e.body.msg.wParam) + " lParam " + hex(e.body.msg.lParam);
        case DBKEV_JAVA_OUT1:
            return "output " + oneLine(e.body.text, 256);
        case DBKEV_JAVA_OUT2:
            return "error output " + oneLine(e.body.text, 256);
        default:
            return "kind " + hex(e.kind);
    }
}

}  // namespace

// Appends to records and turns each event into text at once, so nothing refers to the kernel's
// record afterwards. The bound ends the loop even if events keep arriving.
void KernelBackend::takeLog(DbkProc* p, std::vector<LoggedEvent>& records) {
    for (int guard = 0; guard < 100000; ++guard) {
        DbkEventRec e{};
        if (!p->getEvent(&e)) break;
        records.push_back(LoggedEvent{e.seqNo, eventText(e)});
    }
}

bool KernelBackend::events(std::vector<LoggedEvent>& records, std::string&) {
    // What the log held when the process ended, then what it holds now.
    records.swap(kept_);
    // After the swap kept_ holds whatever the caller passed in; clearing it drops that and makes
    // sure the saved records are handed out only once.
    kept_.clear();
    if (DbkProc* p = proc()) takeLog(p, records);
    return true;
}

bool KernelBackend::clearEvents(std::string& out) {
    // Both places are emptied, or the next events() would still return what was saved when a
    // process ended.
    kept_.clear();
    if (DbkProc* p = proc()) p->clearEvents();
    out = "cleared";
    return true;
}

bool KernelBackend::disasm(const std::string& address, uint32_t count, std::string& out) {
    DbkProc* p = proc();
    uint32_t at = 0;
    if (!p) return out = "no process", false;
    if (!addressOf(address, at, out)) return false;
    out.clear();
    for (uint32_t i = 0; i < count; ++i) {
        char text[256] = {};
        int32_t length = 0;
        uint32_t flags = 0;
        DbkResult r(p->disasm(flat(at), &length, &flags, text,
                              sizeof text));
        // A length of 0 or less would leave the address where it is or move it back, so it counts
        // as a failure. The error replaces the instructions already collected in out.
        if (!r.isOk() || length <= 0)
            return out = "nothing decoded at " + hex(at) + ": error " +
                         std::to_string(r.errCode()),
                   false;
        // The kernel's text keeps a place for the prefix: one space between words here.
        std::string words;
        // Drops leading blanks and squeezes runs of them: "  mov   eax, 1" becomes "mov eax, 1".
        // The loop below removes a blank left at the end.
        for (const char* c = text; *c; ++c)
            if (*c != ' ' || (!words.empty() && words.back() != ' ')) words += *c;
        while (!words.empty() && words.back() == ' ') words.pop_back();
        out += (i ? " | " : "") + hex(at) + " " + words;
        // Instructions vary in length, so the decoded length gives the next address: 2 bytes at
        // 0x00401000 lead to 0x00401002.
        at += uint32_t(length);
    }
    return true;
}

// Names are compared exactly, so "eax" is found and "EAX" is answered with "no register EAX".
bool KernelBackend::reg(const std::string& name, std::string& out) {
    DbkThread* t = stoppedThread();
    DbkRegs* r = t && t->getRegContext() ? t->getRegContext()->regs() : nullptr;
    if (!r) return out = "no registers", false;
    const struct {
        const char* name;
        uint32_t value;
    } regs[] = {{"eax", r->eax}, {"ebx", r->ebx}, {"ecx", r->ecx}, {"edx", r->edx},
                {"esi", r->esi}, {"edi", r->edi}, {"ebp", r->ebp}, {"esp", r->esp},
                {"eip", r->eip}, {"eflags", r->eflags}};
    for (auto& x : regs)
        if (name == x.name) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%08x", unsigned(x.value));
            out = text;
            return true;
        }
    out = "no register " + name;
    return false;
}

// Completes evaluate and modify from the command's result word. An accepted command has its answer
// in buf already; a refused one gives buf's text or, when that is empty, the error number; a
// deferred one is still running and is waited for.
bool KernelBackend::finish(uint32_t word, const char* buf, std::string& out) {
    DbkResult r(word);
    if (r.isOk()) {
        out = buf;
        return true;
    }
    if (!r.isDeferred()) {
        out = buf[0] ? buf : "error " + std::to_string(r.errCode());
        return false;
    }
    // The function call runs: its command's completion brings the answer.
    size_t had = gClient.done.size();
    DWORD end = GetTickCount() + kStopWait;
    while (gClient.done.size() == had && int32_t(end - GetTickCount()) > 0) dbk_->waitEvents(100);
    if (gClient.done.size() == had) return out = "the call did not finish", false;
    // A reference into the client's vector: the next completion may move the elements, so no
    // events may be pumped while it is in use.
    const ErrInfo& e = gClient.done.back();
    // The completion carries the address of the answer's text in detail[4], possibly 0, and a zero
    // detail[0] for success.
    const char* text = reinterpret_cast<const char*>(uintptr_t(e.detail[4]));
    out = text ? text : "";
    return e.detail[0] == 0;
}

bool KernelBackend::evaluate(const std::string& expr, std::string& out) {
    DbkThread* t = stoppedThread();
    if (!t) return out = "no thread", false;
    char buf[512] = {};
    uint32_t r1 = 0, r2 = 0, r3 = 0, result = 0;
    uint32_t w = t->evaluate(expr.c_str(), buf, sizeof buf, &r1, 0, 0, 0, 0, 0, &r2, 0, &r3,
                             &result);
    // A command can be accepted and the expression still fail; result is then nonzero and buf
    // holds the text to show. Everything else is left to finish, including a deferred call.
    if (DbkResult(w).isOk() && result != 0) return out = buf, false;
    return finish(w, buf, out);
}

bool KernelBackend::modify(const std::string& assignment, std::string& out) {
    DbkThread* t = stoppedThread();
    if (!t) return out = "no thread", false;
    char buf[512] = {};
    uint32_t result = 0;
    uint32_t w = t->modify(assignment.c_str(), buf, 0, sizeof buf, &result);
    // The same split as in evaluate: a nonzero result under an accepted command is a failed
    // assignment.
    if (DbkResult(w).isOk() && result != 0) return out = buf, false;
    return finish(w, buf, out);
}

bool KernelBackend::memory(const std::string& address, uint32_t count, std::string& out) {
    DbkThread* t = stoppedThread();
    DbkProc* p = proc();
    if (!t || !p) return out = "no thread", false;
    char buf[256] = {};
    uint32_t r1 = 0, r2 = 0, r3 = 0, result = 0;
    DbkResult r(t->evaluate(address.c_str(), buf, sizeof buf, &r1, 0, 0, 0, 0, 0, &r2, 0, &r3,
                            &result));
    // Unlike addressOf, there is no symbol lookup to fall back on: the evaluator itself has to
    // give an address.
    if (!r.isOk() || result != 0 || r1 != 1) return out = "no address: " + std::string(buf), false;
    std::vector<uint8_t> bytes(count);
    int32_t got = 0;
    // A partial read is a failure too: 8 bytes received of 16 asked for give no output.
    if (!DbkResult(p->readMem(r2, int32_t(count), bytes.data(), &got)).isOk() ||
        got != int32_t(count))
        return out = "memory not readable", false;
    out.clear();
    for (uint8_t b : bytes) {
        // Two digits and the terminator; the bytes 0x0a and 0xff come out as "0a ff". The name
        // hides the hex function inside this loop.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += (out.empty() ? "" : " ") + std::string(hex);
    }
    return true;
}

bool KernelBackend::inspect(const std::string& expr, std::string& out) {
    DbkThread* t = stoppedThread();
    if (!t) return out = "no thread", false;
    // The inspector must be given back with delInsp on both ways out, the error return and the
    // normal end.
    DbkInspect* in = t->newInsp(expr.c_str(), DbkSrcPos{0, 0, 0});
    if (!in) return out = "no inspector", false;
    if (in->inspRc() != 0) {
        char err[256] = {};
        in->errStr(err, sizeof err);
        out = err;
        t->delInsp(in);
        return false;
    }
    int32_t n = in->memberCount();
    // Builds text such as "2 members: x = 1, y = 2".
    out = std::to_string(n) + " members:";
    for (int32_t i = 0; i < n; ++i) {
        char name[128] = {}, value[256] = {};
        in->getMember(i, name, sizeof name, value, sizeof value);
        out += std::string(i ? ", " : " ") + name + " = " + value;
    }
    t->delInsp(in);
    return true;
}

// Lists the frames from the innermost outwards, separated by " | ". A max of 0 means no limit, and
// an empty stack is answered false.
bool KernelBackend::callStack(uint32_t max, std::string& out) {
    DbkThread* t = stoppedThread();
    if (!t) return out = "no thread", false;
    int32_t n = t->getCallCount();
    if (max != 0 && uint32_t(n) > max) n = int32_t(max);
    out.clear();
    for (int32_t i = 0; i < n; ++i) {
        char header[256] = {};
        t->getCallHeader(uint32_t(i), uint32_t(reinterpret_cast<uintptr_t>(header)),
                         sizeof header);
        out += (i ? " | " : "") + std::string(header);
    }
    return n > 0;
}

bool KernelBackend::terminate(std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "ended", true;
    // Forgets callbacks from earlier processes, so the final text lists only those that arrive
    // from here on.
    gEndOrder.clear();
    DbkResult r(p->terminate());
    if (r.isErr()) return out = "terminate refused: error " + std::to_string(r.errCode()), false;
    DWORD end = GetTickCount() + kStopWait;
    while (!processGone() && int32_t(end - GetTickCount()) > 0) dbk_->waitEvents(100);
    if (!processGone()) return out = "still running", false;
    out = "ended: " + joined(gEndOrder);
    return true;
}

// Reads the program's entry address from the PE headers in the process's memory; 0 means it could
// not be read.
uint32_t KernelBackend::imageEntry() {
    DbkProc* p = proc();
    void* handle = nullptr;
    uint32_t pid = 0, base = 0, header = 0, entry = 0;
    int32_t n = 0;
    if (!p || !DbkResult(p->getOsHandles(&handle, &pid, &base)).isOk()) return 0;
    // e_lfanew, then AddressOfEntryPoint 40 bytes into the NT headers.
    if (!DbkResult(p->readMem(base + 60, 4, &header, &n)).isOk() || n != 4) return 0;
    // With a base of 0x00400000 and a header offset of 0x80 this reads at 0x004000A8. The field is
    // relative to the base, so a value of 0x1000 gives 0x00401000.
    if (!DbkResult(p->readMem(base + header + 40, 4, &entry, &n)).isOk() || n != 4) return 0;
    return base + entry;
}

bool KernelBackend::restart(std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    // Taken before the command is issued, so a completion that arrives during reStart itself is
    // counted as well.
    size_t had = gClient.done.size();
    DbkResult r(p->reStart());
    if (r.isErr()) return out = "restart refused: error " + std::to_string(r.errCode()), false;
    // The command is done when the program has started again; its first stop follows.
    DWORD end = GetTickCount() + kStopWait;
    bool stopped = false;
    while (!stopped && int32_t(end - GetTickCount()) > 0) stopped = dbk_->waitEvents(100) != 0;
    // A stop alone is not enough: the command must also have reported completion, and without an
    // error, before the registers are worth reading.
    if (gClient.done.size() == had) return out = "the restart did not finish", false;
    if (gClient.done.back().errCode != 0)
        return out = "restart failed: error " + std::to_string(gClient.done.back().errCode), false;
    if (!stopped || processGone()) return out = "no stop after the restart", false;
    DbkThread* t = stoppedThread();
    DbkRegs* regs = t && t->getRegContext() ? t->getRegContext()->regs() : nullptr;
    if (!regs) return out = "no registers", false;
    uint32_t entry = imageEntry();
    char text[128];
    // An entry of 0 means the headers were unreadable and must not match. A stop elsewhere is
    // still a success; the text then shows both addresses so that the caller can judge.
    if (entry != 0 && regs->eip == entry)
        std::snprintf(text, sizeof text, "process %d at image start", int(number_));
    else
        std::snprintf(text, sizeof text, "process %d stopped at 0x%08x, the image starts at 0x%08x",
                      int(number_), unsigned(regs->eip), unsigned(entry));
    out = text;
    return true;
}

// GetVersion sets its high bit on the Windows 95 family and leaves it clear on NT.
bool KernelBackend::version(std::string& out) {
    // The kernel in this process takes the same word.
    out = (GetVersion() & 0x80000000u) ? "windows 95" : "windows nt";
    return true;
}

namespace {

// The first number in an evaluator's value text: hexadecimal after "0x", else decimal.
bool numberIn(const std::string& text, uint32_t& value) {
    // A "0x" anywhere wins over earlier decimal digits: "3 (0x10)" gives 16, while "x = 42" gives
    // 42.
    size_t hex = text.find("0x");
    const char* at = nullptr;
    int base = 10;
    if (hex != std::string::npos) {
        at = text.c_str() + hex + 2;
        base = 16;
    } else {
        size_t digit = text.find_first_of("0123456789");
        if (digit == std::string::npos) return false;
        at = text.c_str() + digit;
    }
    char* end = nullptr;
    unsigned long long v = std::strtoull(at, &end, base);
    // Parsing in 64 bits lets values too large for 32 be seen and refused, such as 4294967296. An
    // end equal to the start means no digit followed the "0x".
    if (end == at || v > 0xFFFFFFFFull) return false;
    value = uint32_t(v);
    return true;
}

}  // namespace

bool KernelBackend::exceptionRanges(const std::vector<std::pair<uint32_t, uint32_t>>& ranges,
                                    std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    // The kernel gets a flat array, low then high for each range: two ranges make four words with
    // a count of 2. The array must stay alive during setProcOption, which receives only its
    // address.
    std::vector<uint32_t> pairs;
    for (auto [low, high] : ranges) {
        pairs.push_back(low);
        pairs.push_back(high);
    }
    DbkOption set = {DbkOption::kTag, 5, 0, uint32_t(ranges.size()),
                     uint32_t(reinterpret_cast<uintptr_t>(pairs.data()))};
    if (p->setProcOption(&set) != 1) return out = "option 5 refused", false;
    // Asks the kernel for the option again, so the number shown is what the kernel reports and not
    // simply the size of the request.
    DbkOption get = {DbkOption::kTag, 5, 0, 0, 0};
    if (!DbkResult(p->getProcOption(&get)).isOk()) return out = "option 5 not readable", false;
    out = std::to_string(get.value) + (get.value == 1 ? " range" : " ranges");
    return true;
}

bool KernelBackend::exceptionEvents(std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    // exceptionReport depends on this pointer, and start() resets it, so the breakpoint has to be
    // set again for each newly started process.
    xevView_ = p->setXEvBkPt(xev_.get());
    if (!xevView_) return out = "refused", false;
    out = xevView_->isSet() ? "set" : "pending";
    return true;
}

// Reports the event's code and text. With an expression it also evaluates that in the stopped
// thread and succeeds only if its number equals the event's value, so a test can tie an event to a
// variable.
bool KernelBackend::exceptionReport(const std::string& expr, std::string& out) {
    DbkThread* t = stoppedThread();
    if (!t) return out = "no thread", false;
    if (!xevView_) return out = "no exception-event breakpoint", false;
    uint8_t record[268] = {};
    if (!xevView_->getReport(t, record)) return out = "no exception event", false;
    int32_t code = 0;
    uint32_t value = 0;
    std::memcpy(&code, record, 4);
    // The two record layouts differ after the leading code: a Java report has its text at offset
    // 4, any other has the value at 4 and the text at 12.
    bool java = t->getVmThread() == 2;
    const char* text = reinterpret_cast<const char*>(record + (java ? 4 : 12));
    out = std::to_string(code);
    if (*text) out.append(" ").append(text);
    if (expr.empty()) return true;
    if (java) return out = "a Java report has no value", false;
    std::memcpy(&value, record + 4, 4);
    std::string shown;
    if (!evaluate(expr, shown)) {
        out.append(", cannot evaluate ").append(expr).append(": ").append(shown);
        return false;
    }
    uint32_t expected = 0;
    if (!numberIn(shown, expected)) {
        out.append(", ").append(expr).append(" is not a number: ").append(shown);
        return false;
    }
    char hex[64];
    std::snprintf(hex, sizeof hex, "value 0x%08x, %s 0x%08x", unsigned(value), expr.c_str(),
                  unsigned(expected));
    if (value != expected) {
        out.append(", ").append(hex);
        return false;
    }
    out.append(", value = ").append(expr);
    return true;
}

bool KernelBackend::memoryChecker(std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    // Created once and kept for the backend's lifetime, since the kernel is given its address;
    // later calls register the same object again.
    if (!checker_) checker_ = std::make_unique<Checker>();
    checker_->kernel = p->newRKBkPt(checker_.get());
    if (!checker_->kernel) return out = "refused", false;
    out = checker_->kernel->isSet() ? "set" : "pending";
    return true;
}

// Because stoppedThread can fall back to a thread without a stop reason, an empty text is possible
// and is answered false.
bool KernelBackend::stopReasons(std::string& out) {
    DbkThread* t = stoppedThread();
    if (!t) return out = "no thread", false;
    // Names as the kernel's trace gives them, each with one trailing blank but the last.
    std::string text = stopReasonText(t->getStopReasons());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out = text;
    return !text.empty();
}

}  // namespace ide
