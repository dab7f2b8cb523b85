// The stand-in evaluator: host bookkeeping, the modules' source information read from their
// DWARF (files, statements, functions), "none" for the rest; it counts the calls of each slot so
// that tests can see what the kernel asked for.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DbEval32.h"
#include "FrameScope.h"
#include "Inspector.h"
#include "ModuleSymbols.h"
#include "Requests.h"

using namespace dbk;

namespace {

// A module file read through the handle the kernel keeps open.
class HandleSource : public xtal::FileSource {
  public:
    explicit HandleSource(HANDLE h) : h_(h) {}
    size_t readAt(uint64_t off, void* buf, size_t n) override {
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(off);
        if (!SetFilePointerEx(h_, at, nullptr, FILE_BEGIN)) return 0;
        size_t done = 0;
        while (done < n) {
            DWORD got = 0, want = DWORD(n - done > (1u << 30) ? (1u << 30) : n - done);
            if (!ReadFile(h_, static_cast<char*>(buf) + done, want, &got, nullptr) || got == 0)
                break;
            done += got;
        }
        return done;
    }

  private:
    HANDLE h_;
};

// A DWARF path as this system names it: a Unix path is on Wine's Z: drive.
std::string windowsPath(const std::string& p) {
    std::string w = p;
    if (!w.empty() && w[0] == '/') w = "Z:" + w;
    for (char& c : w)
        if (c == '/') c = '\\';
    return w;
}

bool sourceExists(const std::string& p) {
    DWORD a = GetFileAttributesA(windowsPath(p).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Modules of the Windows folder get no symbols: their code is not the user's.
bool inWindowsFolder(const char* file) {
    char dir[MAX_PATH];
    UINT n = GetWindowsDirectoryA(dir, sizeof dir);
    if (!file || n == 0 || n >= sizeof dir || std::strlen(file) <= n) return false;
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, file, int(n), dir, int(n)) ==
               CSTR_EQUAL &&
           (file[n] == '\\' || file[n] == '/');
}

struct Table {
    xtal::ModuleSymbols symbols;
    std::vector<std::string> names;  // file names as answered, Windows form
};

constexpr int kSlots = 46;
LONG gCalls[kSlots];

void count(int slot) {
    InterlockedIncrement(&gCalls[slot]);
}

class Evaluator final : public DbEval32 {
  public:
    explicit Evaluator(DbEval32ClntOps* h) : host_(h) {}

    void setHost(DbEval32ClntOps* h) override {
        count(0);
        host_ = h;
    }
    void release() override {
        count(1);
        delete this;
    }
    // The debuggee runs: every inspector's values are from before.
    void invalidate() override {
        count(2);
        for (auto& i : inspectors_) i.second->current = false;
    }
    void processStarted() override { count(3); }
    void processEnded() override { count(4); }
    int32_t loadSymTab(const char* file, int32_t, SectionRange**, EvalWord* out, uint32_t base,
                       void* handle, int32_t* noSymbols) override {
        count(5);
        if (out) *out = 0;
        if (noSymbols) *noSymbols = 1;
        if (!handle || inWindowsFolder(file)) return -1;
        auto t = std::make_unique<Table>();
        HandleSource src(static_cast<HANDLE>(handle));
        if (!t->symbols.load(src, base, &sourceExists)) return -1;
        for (const std::string& f : t->symbols.files) t->names.push_back(windowsPath(f));
        if (noSymbols) *noSymbols = 0;
        for (size_t i = 0; i < tables_.size(); ++i)
            if (!tables_[i]) {
                tables_[i] = std::move(t);
                return int32_t(i);
            }
        tables_.push_back(std::move(t));
        return int32_t(tables_.size() - 1);
    }
    void unloadSymTab(int32_t index, int32_t) override {
        count(6);
        if (table(index)) tables_[size_t(index)].reset();
    }
    void reserved7() override {}
    int32_t findLineCodes(int32_t file, int32_t line, int32_t index, EvalAddrCallback cb) override {
        Table* t = table(index);
        if (!t || file <= 0 || line <= 0) return 0;
        return t->symbols.forEachLineCode(uint32_t(file), uint32_t(line), [&](uint32_t a) {
            if (cb) cb(a);
        });
    }
    // word: a line of the file, or 0 for every statement of the file.
    int32_t enumLineCodes(int32_t file, int32_t word, int32_t index, EvalAddrCallback cb) override {
        Table* t = table(index);
        if (!t) return 0;
        int32_t n = 0;
        for (const xtal::Statement& st : t->symbols.statements)
            if (int32_t(st.file) == file && (word == 0 || int32_t(st.line) == word)) {
                ++n;
                if (cb && cb(st.start) == 0) break;
            }
        return n;
    }
    // The statement holding addr; *word gets its length.
    DbkSrcPos findSourceLine(uint32_t addr, uint32_t* start, uint32_t* word) override {
        if (start) *start = 0;
        if (word) *word = 0;
        for (size_t i = 0; i < tables_.size(); ++i) {
            if (!tables_[i]) continue;
            const xtal::Statement* st = tables_[i]->symbols.statementAt(addr);
            if (!st) continue;
            if (start) *start = st->start;
            if (word) *word = st->length;
            return {int32_t(st->file), int32_t(st->line), int32_t(i)};
        }
        return {0, 0, 0};
    }
    int32_t getFuncEntryPoints(int32_t index, uint32_t* buf, int32_t n) override {
        Table* t = table(index);
        if (!t) return 0;
        int32_t total = int32_t(t->symbols.functions.size());
        for (int32_t i = 0; buf && i < n && i < total; ++i)
            buf[i] = t->symbols.functions[size_t(i)].low;
        return total;
    }
    uint16_t getFileCnt(int32_t index) override {
        Table* t = table(index);
        return t ? uint16_t(t->names.size()) : 0;
    }
    void setFileName(int32_t index, int32_t file, const char* name) override {
        Table* t = table(index);
        if (t && name && file >= 1 && size_t(file) <= t->names.size())
            t->names[size_t(file - 1)] = name;
    }
    const char* getFileName(int32_t index, int32_t file) override {
        Table* t = table(index);
        if (!t || file < 1 || size_t(file) > t->names.size()) return "";
        return t->names[size_t(file - 1)].c_str();
    }
    int32_t getCompUnitCnt(int32_t index) override {
        Table* t = table(index);
        return t ? int32_t(t->symbols.units.size()) : 0;
    }
    int32_t getCompUnitNames(int32_t index, int32_t unit, char* buf, int32_t len) override {
        Table* t = table(index);
        if (!t || unit < 1 || size_t(unit) > t->symbols.units.size()) return none(buf, len), 0;
        return copy(windowsPath(t->symbols.units[size_t(unit - 1)]).c_str(), buf, len);
    }
    int32_t enumStmts(int32_t index, EvalStmtCallback cb) override {
        Table* t = table(index);
        if (!t) return 0;
        int32_t n = 0;
        for (const xtal::Statement& st : t->symbols.statements) {
            ++n;
            if (cb && cb(st.length, st.start) == 0) break;
        }
        return n;
    }
    int32_t enumStmtsInRange(uint32_t start, uint32_t end, EvalAddrCallback cb) override {
        int32_t n = 0;
        for (auto& t : tables_) {
            if (!t) continue;
            for (const xtal::Statement& st : t->symbols.statements)
                if (st.start >= start && st.start < end) {
                    ++n;
                    if (cb && cb(st.start) == 0) return n;
                }
        }
        return n;
    }
    // "name" or "name+0xN" of the function holding the address.
    int32_t addrToSymbol(AddrValue addr, char* buf, int32_t len) override {
        for (auto& t : tables_) {
            if (!t) continue;
            std::string name = xtal::symbolName(t->symbols, addr.offset);
            if (name.empty()) continue;
            return copy(name.c_str(), buf, len) > 0;
        }
        return none(buf, len), 0;
    }
    void reserved20() override {}
    // R1-R3 as xtal::RequestAnswer gives them. a and e are unused; frame word b is the frame's
    // number from the innermost (0), c and d are unused.
    int32_t evaluate(const char* text, char* buf, int32_t len, uint32_t* r1, EvalWord, EvalFrame bcd,
                     EvalWord, uint32_t* r2, uint32_t* r3) override {
        xtal::RequestAnswer a = xtal::evaluateRequest(host_, modules(), text ? text : "", bcd.w[0]);
        copy(a.text.c_str(), buf, len);
        if (r1) *r1 = a.r1;
        if (r2) *r2 = a.r2;
        if (r3) *r3 = a.r3;
        return a.result;
    }
    // The text is an assignment ("x = 5") in the innermost frame; buf gets the new value.
    int32_t modify(const char* text, char* buf, int32_t len) override {
        std::string t = text ? text : "";
        if (t.find('=') == std::string::npos) {
            copy("modify needs an assignment (name = value)", buf, len);
            return 1;
        }
        xtal::RequestAnswer a = xtal::evaluateRequest(host_, modules(), t, 0);
        copy(a.text.c_str(), buf, len);
        return a.result;
    }
    // -1 true, 0 false, 1 failed.
    int32_t evalCondition(const char* text, char* buf, int32_t len) override {
        xtal::RequestAnswer a = xtal::evaluateRequest(host_, modules(), text ? text : "", 0);
        copy(a.text.c_str(), buf, len);
        if (a.result != 0) return 1;
        if (a.r1 != 1) {
            copy("the condition is not a number", buf, len);
            return 1;
        }
        return a.r2 ? -1 : 0;
    }
    // The call stack of the current thread: frames counted from the innermost (0).
    int32_t getCallCount() override {
        return int32_t(xtal::callStack(host_, modules(), kMaxFrames).size());
    }
    // a: the frame, b: a text buffer, c: its length; the buffer gets "add (vars.c:34)".
    void getCallHeader(EvalWord a, EvalWord b, EvalWord c) override {
        char* buf = reinterpret_cast<char*>(uintptr_t(b));
        xtal::FrameDesc f = xtal::describeFrame(host_, modules(), a);
        copy(f.ok ? xtal::frameHeader(f).c_str() : "", buf, int32_t(c));
    }
    // a: the frame; its source position (file, line, table), the call's line for outer frames.
    // b, when not 0, addresses a word that receives the frame's code address (for an outer
    // frame the return address).
    DbkSrcPos getCallPos(EvalWord a, EvalWord b, EvalWord, EvalWord) override {
        xtal::FrameDesc f = xtal::describeFrame(host_, modules(), a);
        if (b) *reinterpret_cast<uint32_t*>(uintptr_t(b)) = f.ok ? f.eip : 0;
        if (!f.ok || f.line == 0) return {0, 0, 0};
        return {int32_t(f.fileIndex), int32_t(f.line), tableIndex(f.table)};
    }
    int32_t newInspector(void** handle, int32_t) override {
        auto in = std::make_unique<xtal::Inspector>();
        void* h = in->handle();
        inspectors_[h] = std::move(in);
        if (handle) *handle = h;
        return 0;
    }
    void delInspector(void* h) override { inspectors_.erase(h); }
    int32_t inspect(const char* text, void* h, int32_t, int32_t, int32_t, int32_t) override {
        xtal::Inspector* in = inspector(h);
        return in ? remember(in, in->inspect(host_, modules(), text ? text : "")) : -1;
    }
    // Part a + b of the parent's value: a struct's member a, an array's element (a range's
    // index added by the kernel to b), the object a pointer points to (0).
    int32_t subInspect(void* parent, void* h, EvalWord a, EvalWord b) override {
        xtal::Inspector* p = inspector(parent);
        xtal::Inspector* in = inspector(h);
        return p && in ? remember(in, in->inspectPart(host_, modules(), *p, a + b)) : -1;
    }
    void reserved31() override {}
    // 1 when the inspector's values are from the debuggee's present state.
    int32_t verifyInspector(void* h) override {
        xtal::Inspector* in = inspector(h);
        return in && in->current ? 1 : 0;
    }
    int32_t refreshInspector(void* h) override {
        xtal::Inspector* in = inspector(h);
        return in ? remember(in, in->refresh(host_, modules())) : -1;
    }
    int32_t changeInspectValue(void*, EvalWord, EvalWord) override { return 0; }
    // Member n: name, value and type texts (valid until the inspector's next request), 1 in
    // the flag byte when the member can be inspected further.
    int32_t getMember(void* h, int32_t n, const char** o1, const char** o2, const char** o3,
                      uint8_t* o4) override {
        xtal::Inspector* in = inspector(h);
        if (!in || n < 0) return -1;
        return in->part(host_, modules(), uint32_t(n), o1, o2, o3, o4);
    }
    const char* errStr() override { return lastError_.c_str(); }
    int32_t getProperty(void*, int32_t, const char**, const char**, const char**,
                        uint8_t*) override {
        return -1;
    }
    int32_t changePropertyValue(void*, int32_t, const char*) override { return -1; }
    int32_t getMeth(void*, EvalWord, EvalWord, EvalWord, EvalWord, EvalWord) override { return 0; }
    // a: the frame, b: a text buffer, c: its length; the buffer gets the names in scope one a
    // line, innermost block first; answers their count.
    uint32_t getScopes(EvalWord a, EvalWord b, EvalWord c, EvalWord, EvalWord, EvalWord,
                       EvalWord) override {
        std::vector<std::string> names = xtal::scopeNames(host_, modules(), a);
        std::string all;
        for (const std::string& n : names) all += (all.empty() ? "" : "\n") + n;
        copy(all.c_str(), reinterpret_cast<char*>(uintptr_t(b)), int32_t(c));
        return uint32_t(names.size());
    }
    // a: the frame, b: a variable's name, c: a text buffer for its type, d: its length; answers
    // the variable's address (0 when it is not in memory or unknown).
    uint32_t getVariableInfo(EvalWord a, EvalWord b, EvalWord c, EvalWord d, EvalWord,
                             EvalWord) override {
        const char* name = reinterpret_cast<const char*>(uintptr_t(b));
        char* buf = reinterpret_cast<char*>(uintptr_t(c));
        xtal::RequestAnswer r =
            xtal::evaluateRequest(host_, modules(), name ? name : "", a);
        copy(r.result == 0 ? r.type.c_str() : "", buf, int32_t(d));
        return r.result == 0 ? r.r3 : 0;
    }
    // a: a name; answers the address of the global variable or function of that name, or 0.
    int32_t symLookup(EvalWord a, EvalWord, EvalWord) override {
        const char* name = reinterpret_cast<const char*>(uintptr_t(a));
        uint32_t address = 0;
        if (!name || !xtal::symbolAddress(host_, modules(), name, address)) return 0;
        return int32_t(address);
    }
    void detachHost() override { count(43); }
    void reserved44() override {}
    void setOptions(void*, EvalWord, EvalWord, EvalWord, EvalWord) override {}

  private:
    std::vector<const xtal::ModuleSymbols*> modules() const {
        std::vector<const xtal::ModuleSymbols*> out;
        for (auto& t : tables_)
            if (t) out.push_back(&t->symbols);
        return out;
    }
    static constexpr size_t kMaxFrames = 256;
    // errStr answers the reason of the last inspection that failed.
    int32_t remember(const xtal::Inspector* in, int32_t r) {
        if (r != 0) lastError_ = in->error;
        return r;
    }
    xtal::Inspector* inspector(void* h) {
        auto it = inspectors_.find(h);
        return it == inspectors_.end() ? nullptr : it->second.get();
    }
    // The table index of the n-th loaded module as modules() lists them.
    int32_t tableIndex(uint32_t n) const {
        for (size_t i = 0; i < tables_.size(); ++i)
            if (tables_[i] && n-- == 0) return int32_t(i);
        return 0;
    }
    Table* table(int32_t index) {
        return index >= 0 && size_t(index) < tables_.size() ? tables_[size_t(index)].get() : nullptr;
    }
    static int32_t copy(const char* text, char* buf, int32_t len) {
        if (!buf || len <= 0) return 0;
        int32_t n = 0;
        while (n < len - 1 && text[n]) buf[n] = text[n], ++n;
        buf[n] = 0;
        return n;
    }
    std::vector<std::unique_ptr<Table>> tables_;
    std::map<void*, std::unique_ptr<xtal::Inspector>> inspectors_;
    std::string lastError_;
    // An expression this evaluator cannot compile: an empty answer and a non-zero result.
    static int32_t none(char* buf, int32_t len) {
        if (buf && len > 0) buf[0] = 0;
        return -1;
    }
    DbEval32ClntOps* host_;
};

}  // namespace

extern "C" DbEval32* __cdecl xtalNewEvaluator(DbEval32ClntOps* host, int32_t) {
    return new Evaluator(host);
}

// How often the slot was called since the library was loaded.
extern "C" LONG __cdecl xtalCallCount(int slot) {
    return slot >= 0 && slot < kSlots ? gCalls[slot] : -1;
}
