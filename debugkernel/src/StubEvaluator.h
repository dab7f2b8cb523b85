// The evaluator of a process with a Java part: it answers every request itself, with nothing.
#pragma once
#include "DbEval32.h"

namespace dbk {

// Answers evaluator calls with fixed values: zero counts and codes, null texts, and -1 for loading
// a symbol table. No callback is called and no output parameter is written, so callers have to go
// by the return value. The one piece of state is the host pointer, which the constructor or
// setHost sets and release clears. Since release also deletes the object, an instance must come
// from new and must not be used afterwards.
class StubEvaluator : public DbEval32 {
  public:
    explicit StubEvaluator(DbEval32ClntOps* host) : host_(host) {}
    DbEval32ClntOps* host() const { return host_; }

    // Replaces the pointer and does nothing to the previous host; null is accepted.
    void setHost(DbEval32ClntOps* h) override { host_ = h; }
    void release() override;
    void invalidate() override {}
    void processStarted() override {}
    void processEnded() override {}
    int32_t loadSymTab(const char*, int32_t, SectionRange**, EvalWord*, uint32_t, void*,
                       int32_t*) override {
        // The one integer answer that is not 0. The section pointer and the other outputs stay as
        // the caller left them.
        return -1;
    }
    void unloadSymTab(int32_t, int32_t) override {}
    void reserved7() override {}
    // The callback is dropped, so a caller that gathers results through it ends up with none.
    int32_t findLineCodes(int32_t, int32_t, int32_t, EvalAddrCallback) override { return 0; }
    int32_t enumLineCodes(int32_t, int32_t, int32_t, EvalAddrCallback) override { return 0; }
    // The position is all zeros and neither pointer is written, so a caller that reads them needs
    // its own starting values.
    DbkSrcPos findSourceLine(uint32_t, uint32_t*, uint32_t*) override { return {0, 0, 0}; }
    int32_t getFuncEntryPoints(int32_t, uint32_t*, int32_t) override { return 0; }
    uint16_t getFileCnt(int32_t) override { return 0; }
    void setFileName(int32_t, int32_t, const char*) override {}
    const char* getFileName(int32_t, int32_t) override { return nullptr; }
    int32_t getCompUnitCnt(int32_t) override { return 0; }
    int32_t getCompUnitNames(int32_t, int32_t, char*, int32_t) override { return 0; }
    int32_t enumStmts(int32_t, EvalStmtCallback) override { return 0; }
    int32_t enumStmtsInRange(uint32_t, uint32_t, EvalAddrCallback) override { return 0; }
    int32_t addrToSymbol(AddrValue, char*, int32_t) override { return 0; }
    void reserved20() override {}
    int32_t evaluate(const char*, char*, int32_t, uint32_t*, EvalWord, EvalFrame, EvalWord,
                     uint32_t*, uint32_t*) override {
        // The text buffer is not even terminated here; a caller that prints it must clear it
        // first.
        return 0;
    }
    int32_t modify(const char*, char*, int32_t) override { return 0; }
    int32_t evalCondition(const char*, char*, int32_t) override { return 0; }
    int32_t getCallCount() override { return 0; }
    void getCallHeader(EvalWord, EvalWord, EvalWord) override {}
    DbkSrcPos getCallPos(EvalWord, EvalWord, EvalWord, EvalWord) override { return {0, 0, 0}; }
    int32_t newInspector(void**, int32_t) override { return 0; }
    void delInspector(void*) override {}
    int32_t inspect(const char*, void*, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t subInspect(void*, void*, EvalWord, EvalWord) override { return 0; }
    void reserved31() override {}
    int32_t verifyInspector(void*) override { return 0; }
    int32_t refreshInspector(void*) override { return 0; }
    int32_t changeInspectValue(void*, EvalWord, EvalWord) override { return 0; }
    int32_t getMember(void*, int32_t, const char**, const char**, const char**,
                      uint8_t*) override {
        return 0;
    }
    // Null, not an empty text, so it has to be tested before printing.
    const char* errStr() override { return nullptr; }
    int32_t getProperty(void*, int32_t, const char**, const char**, const char**,
                        uint8_t*) override {
        return 0;
    }
    int32_t changePropertyValue(void*, int32_t, const char*) override { return 0; }
    int32_t getMeth(void*, EvalWord, EvalWord, EvalWord, EvalWord, EvalWord) override { return 0; }
    uint32_t getScopes(EvalWord, EvalWord, EvalWord, EvalWord, EvalWord, EvalWord,
                       EvalWord) override {
        return 0;
    }
    uint32_t getVariableInfo(EvalWord, EvalWord, EvalWord, EvalWord, EvalWord, EvalWord) override {
        return 0;
    }
    int32_t symLookup(EvalWord, EvalWord, EvalWord) override { return 0; }
    // Leaves host_ set: after construction only setHost and release change it.
    void detachHost() override {}
    void reserved44() override {}
    void setOptions(void*, EvalWord, EvalWord, EvalWord, EvalWord) override {}

  protected:
    // Virtual after the evaluator's slots, so that release deletes a derived evaluator whole.
    virtual ~StubEvaluator() = default;

  private:
    // Not owned: release clears it without deleting the host.
    DbEval32ClntOps* host_;
};

}  // namespace dbk
