// Session commands through the kernel's interface classes, as the IDE calls them.
#include "KernelBackend.h"

#include <cstdio>
#include <cstring>

#include "DbkBkPt.h"
#include "DbkInspect.h"
#include "DbkNames.h"
#include "DbkProc.h"
#include "DbkThread.h"
#include "TContext.h"

using namespace dbk;

namespace ide {

namespace {
constexpr DWORD kStopWait = 20000;
IdeClient gClient;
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
    DbkSrcBkPt* kernel = nullptr;
};

// The memory checker's breakpoint as the IDE holds it: every error it reports stops.
class KernelBackend::Checker : public DbkBkPtClntOps {
  public:
    int32_t hit(uint32_t, DbkThread*) override { return 1; }
    void changed(int32_t, int32_t) override {}
    DbkRKEvBkPt* kernel = nullptr;
};

// The process sink: stop at the program's start.
class KernelBackend::Sink : public IdeProcSink {
  public:
    int32_t javaEntered(uint32_t, void*) override { return 1; }
};

KernelBackend::KernelBackend(Dbk* d, std::string dir)
    : dbk_(d), programDir_(std::move(dir)), sink_(std::make_unique<Sink>()) {
    // A Unix folder is on Wine's Z: drive.
    if (!programDir_.empty() && programDir_[0] == '/') programDir_ = "Z:" + programDir_;
}

KernelBackend::~KernelBackend() {
    std::string ignored;
    if (started_ && !processGone()) terminate(ignored);
}

DbkProc* KernelBackend::proc() {
    return started_ ? dbk_->getProc(number_) : nullptr;
}

bool KernelBackend::processGone() {
    return proc() == nullptr;
}

bool KernelBackend::waitStop() {
    DWORD end = GetTickCount() + kStopWait;
    while (int32_t(end - GetTickCount()) > 0) {
        if (dbk_->waitEvents(100)) return true;
        if (processGone()) return true;
    }
    return false;
}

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
    std::string path = program.find_first_of("\\/:") == std::string::npos
                           ? programDir_ + "\\" + program
                           : program;
    DbkResult r(dbk_->newProcess(&number_, sink_.get(), path.c_str(), "", nullptr, nullptr));
    if (!r.isOk()) {
        out = "start refused: error " + std::to_string(r.errCode());
        return false;
    }
    started_ = true;
    if (!waitStop()) {
        out = "no stop at the program's start";
        return false;
    }
    out = "started";
    return true;
}

bool KernelBackend::breakAt(const std::string& file, int line, std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    auto b = std::make_unique<Breakpoint>(file, line);
    b->kernel = p->newSrcBkPt(b.get(), 1);
    if (!b->kernel) return out = "refused", false;
    out = b->kernel->isInvalid() ? "invalid" : b->kernel->isSet() ? "set" : "pending";
    breakpoints_.push_back(std::move(b));
    return true;
}

bool KernelBackend::run(std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    DbkResult r(p->run());
    if (r.isErr()) return out = "run refused: error " + std::to_string(r.errCode()), false;
    if (!waitStop()) return out = "no stop", false;
    if (processGone()) return out = "ended", true;
    DbkThread* t = stoppedThread();
    char header[256] = {};
    if (t) t->getCallHeader(0, uint32_t(reinterpret_cast<uintptr_t>(header)), sizeof header);
    // "add (lines.c:14)" -> "lines.c:14"
    std::string h = header;
    size_t open = h.rfind('('), close = h.rfind(')');
    out = open != std::string::npos && close > open
              ? "stopped at " + h.substr(open + 1, close - open - 1)
              : "stopped without source";
    return true;
}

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
    const ErrInfo& e = gClient.done.back();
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
    if (DbkResult(w).isOk() && result != 0) return out = buf, false;
    return finish(w, buf, out);
}

bool KernelBackend::modify(const std::string& assignment, std::string& out) {
    DbkThread* t = stoppedThread();
    if (!t) return out = "no thread", false;
    char buf[512] = {};
    uint32_t result = 0;
    uint32_t w = t->modify(assignment.c_str(), buf, 0, sizeof buf, &result);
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
    if (!r.isOk() || result != 0 || r1 != 1) return out = "no address: " + std::string(buf), false;
    std::vector<uint8_t> bytes(count);
    int32_t got = 0;
    if (!DbkResult(p->readMem(r2, int32_t(count), bytes.data(), &got)).isOk() ||
        got != int32_t(count))
        return out = "memory not readable", false;
    out.clear();
    for (uint8_t b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += (out.empty() ? "" : " ") + std::string(hex);
    }
    return true;
}

bool KernelBackend::inspect(const std::string& expr, std::string& out) {
    DbkThread* t = stoppedThread();
    if (!t) return out = "no thread", false;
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
    out = std::to_string(n) + " members:";
    for (int32_t i = 0; i < n; ++i) {
        char name[128] = {}, value[256] = {};
        in->getMember(i, name, sizeof name, value, sizeof value);
        out += std::string(i ? ", " : " ") + name + " = " + value;
    }
    t->delInsp(in);
    return true;
}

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
    DbkResult r(p->terminate());
    if (r.isErr()) return out = "terminate refused: error " + std::to_string(r.errCode()), false;
    DWORD end = GetTickCount() + kStopWait;
    while (!processGone() && int32_t(end - GetTickCount()) > 0) dbk_->waitEvents(100);
    out = processGone() ? "ended" : "still running";
    return processGone();
}

bool KernelBackend::memoryChecker(std::string& out) {
    DbkProc* p = proc();
    if (!p) return out = "no process", false;
    if (!checker_) checker_ = std::make_unique<Checker>();
    checker_->kernel = p->newRKBkPt(checker_.get());
    if (!checker_->kernel) return out = "refused", false;
    out = checker_->kernel->isSet() ? "set" : "pending";
    return true;
}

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
