// The stand-in evaluator: host bookkeeping and symbol-table slots, "none" for the rest; it
// counts the calls of each slot so that tests can see what the kernel asked for.
#include <windows.h>

#include "DbEval32.h"

using namespace dbk;

namespace {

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
    void invalidate() override { count(2); }
    void processStarted() override { count(3); }
    void processEnded() override { count(4); }
    int32_t loadSymTab(const char*, int32_t, SectionRange**, EvalWord* out, uint32_t, void*,
                       int32_t* noSymbols) override {
        count(5);
        if (out) *out = 0;
        if (noSymbols) *noSymbols = 1;
        return -1;  // no symbol table: this evaluator reads no debug information
    }
    void unloadSymTab(int32_t, int32_t) override { count(6); }
    void reserved7() override {}
    int32_t findLineCodes(int32_t, int32_t, int32_t, EvalAddrCallback) override { return 0; }
    int32_t enumLineCodes(int32_t, int32_t, int32_t, EvalAddrCallback) override { return 0; }
    DbkSrcPos findSourceLine(uint32_t, uint32_t* start, uint32_t* word) override {
        if (start) *start = 0;
        if (word) *word = 0;
        return {0, 0, 0};
    }
    int32_t getFuncEntryPoints(int32_t, uint32_t*, int32_t) override { return 0; }
    uint16_t getFileCnt(int32_t) override { return 0; }
    void setFileName(int32_t, int32_t, const char*) override {}
    const char* getFileName(int32_t, int32_t) override { return ""; }
    int32_t getCompUnitCnt(int32_t) override { return 0; }
    int32_t getCompUnitNames(int32_t, int32_t, char* buf, int32_t len) override {
        return none(buf, len), 0;
    }
    int32_t enumStmts(int32_t, EvalStmtCallback) override { return 0; }
    int32_t enumStmtsInRange(uint32_t, uint32_t, EvalAddrCallback) override { return 0; }
    int32_t addrToSymbol(AddrValue, char* buf, int32_t len) override {
        if (buf && len > 0) buf[0] = 0;
        return 0;
    }
    void reserved20() override {}
    int32_t evaluate(const char*, char* buf, int32_t len, uint32_t*, EvalWord, EvalFrame, EvalWord,
                     uint32_t*, uint32_t*) override {
        return none(buf, len);
    }
    int32_t modify(const char*, char* buf, int32_t len) override { return none(buf, len); }
    int32_t evalCondition(const char*, char* buf, int32_t len) override { return none(buf, len); }
    int32_t getCallCount() override { return 0; }
    void getCallHeader(EvalWord, EvalWord, EvalWord) override {}
    DbkSrcPos getCallPos(EvalWord, EvalWord, EvalWord, EvalWord) override { return {0, 0, 0}; }
    int32_t newInspector(void** handle, int32_t) override {
        if (handle) *handle = nullptr;
        return 0;
    }
    void delInspector(void*) override {}
    int32_t inspect(const char*, void*, int32_t, int32_t, int32_t, int32_t) override { return -1; }
    int32_t subInspect(void*, void*, EvalWord, EvalWord) override { return -1; }
    void reserved31() override {}
    int32_t verifyInspector(void*) override { return 0; }
    int32_t refreshInspector(void*) override { return -1; }
    int32_t changeInspectValue(void*, EvalWord, EvalWord) override { return 0; }
    int32_t getMember(void*, int32_t, const char**, const char**, const char**,
                      uint8_t*) override {
        return -1;
    }
    const char* errStr() override { return ""; }
    int32_t getProperty(void*, int32_t, const char**, const char**, const char**,
                        uint8_t*) override {
        return -1;
    }
    int32_t changePropertyValue(void*, int32_t, const char*) override { return -1; }
    int32_t getMeth(void*, EvalWord, EvalWord, EvalWord, EvalWord, EvalWord) override { return 0; }
    uint32_t getScopes(EvalWord, EvalWord, EvalWord, EvalWord, EvalWord, EvalWord,
                       EvalWord) override {
        return 0;
    }
    uint32_t getVariableInfo(EvalWord, EvalWord, EvalWord, EvalWord, EvalWord, EvalWord) override {
        return 0;
    }
    int32_t symLookup(EvalWord, EvalWord, EvalWord) override { return 0; }
    void detachHost() override { count(43); }
    void reserved44() override {}
    void setOptions(void*, EvalWord, EvalWord, EvalWord, EvalWord) override {}

  private:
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
