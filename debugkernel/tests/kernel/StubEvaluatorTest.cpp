// The Java process's evaluator answers everything itself: no tables, the empty position, 0.
#include <gtest/gtest.h>

#include "StubEvaluator.h"

using namespace dbk;

// Drives the stub through its evaluator interface and checks that its answers are fixed: -1 for a
// symbol table, zeros for positions, counts and evaluations. The concrete pointer serves just to
// read the host back, and setHost replaces the one given at construction. The stub must come from
// new, because release deletes it, and no call may follow that.
TEST(StubEvaluator, AnswersNothingAndReleasesItself) {
    // Made-up addresses suffice, as the test compares the host pointers and does not dereference
    // them.
    auto* hostA = reinterpret_cast<DbEval32ClntOps*>(uintptr_t(0x1000));
    auto* hostB = reinterpret_cast<DbEval32ClntOps*>(uintptr_t(0x2000));
    auto* stub = new StubEvaluator(hostA);
    DbEval32* e = stub;
    EXPECT_EQ(stub->host(), hostA);
    e->setHost(hostB);
    EXPECT_EQ(stub->host(), hostB);
    EvalWord out = 7;
    int32_t noSymbols = 5;
    EXPECT_EQ(e->loadSymTab("x.dll", 1, nullptr, &out, 0x400000, nullptr, &noSymbols), -1);
    uint32_t start = 3, word = 4;
    DbkSrcPos p = e->findSourceLine(0x401000, &start, &word);
    EXPECT_EQ(p.file, 0);
    EXPECT_EQ(p.line, 0);
    EXPECT_EQ(p.index, 0);
    DbkSrcPos c = e->getCallPos(1, 2, 3, 4);
    // The OR is zero just when all three fields are.
    EXPECT_EQ(c.file | c.line | c.index, 0);
    char buf[8] = "keep";
    uint32_t r1 = 9, r2 = 9, r3 = 9;
    EXPECT_EQ(e->evaluate("1+1", buf, sizeof buf, &r1, 0, EvalFrame{}, 0, &r2, &r3), 0);
    EXPECT_EQ(e->modify("x=1", buf, sizeof buf), 0);
    EXPECT_EQ(e->evalCondition("x", buf, sizeof buf), 0);
    EXPECT_EQ(e->findLineCodes(1, 2, 3, nullptr), 0);
    EXPECT_EQ(e->getFileCnt(0), 0);
    EXPECT_EQ(e->getCallCount(), 0);
    EXPECT_EQ(e->addrToSymbol(AddrValue{}, buf, sizeof buf), 0);
    void* handle = nullptr;
    EXPECT_EQ(e->newInspector(&handle, 0), 0);
    EXPECT_EQ(e->symLookup(1, 2, 3), 0);
    e->processStarted();
    e->processEnded();
    e->invalidate();
    e->release();  // deletes it: AddressSanitizer would report a leak or a later use
}
