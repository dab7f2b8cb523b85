// NativeLowering's statements over one small class: each method's recorded body as nested text.
#include "LoweringHarness.h"

namespace kavo {
namespace {

class LoweringStatements : public test::LoweringHarness {};

const char* const kStatements =
    "class T {\n"
    "  int f;\n"
    "  T(int x) { f = x; if (x > 0) return; f = 1; }\n"
    "  static int breakInSwitchInLoop(int x) {\n"
    "    while (x > 0) { switch (x) { case 2: break; default: x--; } break; }\n"
    "    return x;\n"
    "  }\n"
    "  static void labelledContinue(int x) {\n"
    "    outer: for (int i = 0; i < x; i++) { while (x > 0) { x--; continue outer; } }\n"
    "  }\n"
    "  static void labelledBreak(int x) {\n"
    "    out: { if (x > 1) break out; x = 3; }\n"
    "  }\n"
    "  static void sharedLabels(int x) {\n"
    "    switch (x) { case 3: case 1: x = 7; break; default: x = 0; }\n"
    "  }\n"
    "  static void noDefault(int x) {\n"
    "    switch (x) { case 5: x = 1; case 4: x = 2; }\n"
    "  }\n"
    "  static void loops(int x) {\n"
    "    while (x > 9) ;\n"
    "    do { x++; } while (x < 5);\n"
    "    for (;;) { break; }\n"
    "  }\n"
    "  static int ifElse(boolean b) { if (b) return 1; else return 2; }\n"
    "  static void tryAll(Object o) {\n"
    "    try { o.hashCode(); } catch (RuntimeException e) { o = e; } catch (Error e) { o = null; }\n"
    "    finally { o = null; }\n"
    "  }\n"
    "  static void locked(Object o) { synchronized (o) { o.hashCode(); } }\n"
    "  static void raise() { throw new Error(); }\n"
    "}\n";

TEST_F(LoweringStatements, EachStatementKind) {
    lowerClass(kStatements);
    expectBodies({
        // A constructor returns its receiver, from a return statement and at its end; the
        // superclass's constructor is called through its table slot.
        {"<init>",
         "{CALL ~<init>(this); ASG_ORDPTR(INDIR@4(this), x); IF(NOP(GT_ORDPTR(x, 0)), "
         "{RETURN(this)}); ASG_ORDPTR(INDIR@4(this), 1); RETURN(this)}"},
        // break inside a switch inside a loop leaves the switch (its end label), not the loop;
        // the break after the switch leaves the loop.
        {"breakInSwitchInLoop",
         "{WHILE(NOP(GT_ORDPTR(x, 0)), {CASE(NOP(x), default L0, [2->L1], {L1:; GOTO L2; L0:; "
         "ASG_ADD_ORDPTR(x, -1)}); L2:; BREAK ^WHILE}); RETURN(x)}"},
        // continue outer addresses the for loop the label stands on.
        {"labelledContinue",
         "{ASG_ORDPTR(i, 0); CFOR(NOP(LT_ORDPTR(i, x)), {WHILE(NOP(GT_ORDPTR(x, 0)), "
         "{ASG_ADD_ORDPTR(x, -1); CONTINUE ^CFOR})}, {ASG_ADD_ORDPTR(i, 1)}); L0:}"},
        {"labelledBreak",
         "{IF(NOP(GT_ORDPTR(x, 1)), {GOTO L0}); ASG_ORDPTR(x, 3); L0:}"},
        // case 3: case 1: share one label statement; the labels come out sorted.
        {"sharedLabels",
         "{CASE(NOP(x), default L0, [1->L1, 3->L1], {L1:; ASG_ORDPTR(x, 7); GOTO L2; L0:; "
         "ASG_ORDPTR(x, 0)}); L2:}"},
        // Without a default clause the end label statement is the default target.
        {"noDefault",
         "{CASE(NOP(x), default L0, [4->L1, 5->L2], {L2:; ASG_ORDPTR(x, 1); L1:; "
         "ASG_ORDPTR(x, 2)}); L0:}"},
        // An empty loop body is a NK_NULL statement; do repeats until the negated condition;
        // for (;;) tests the constant 1 and has an empty update.
        {"loops",
         "{WHILE(NOP(GT_ORDPTR(x, 9)), NULL()); REPEAT(NOP(NOT_BOOL(LT_ORDPTR(x, 5))), "
         "{ASG_ADD_ORDPTR(x, 1)}); CFOR(NOP(1:boolean), {BREAK ^CFOR}, NULL())}"},
        {"ifElse", "{IF_ELSE(NOP(b), {RETURN(1)}, {RETURN(2)})}"},
        // Handlers keep the clauses' order; the finally part wraps the handled body.
        {"tryAll",
         "{TRY_FINALLY(TRY_EXCEPT({CALL ~hashCode(o)}, ON(obj e: {ASG_ORDPTR(o, e)}) "
         "ON(obj e: {ASG_ORDPTR(o, 0:obj)})), {ASG_ORDPTR(o, 0:obj)})}"},
        // A synchronized statement is its body (its lock is not lowered, its finally is empty).
        {"locked", "{CALL ~hashCode(o)}"},
        {"raise", "{RAISE(CALL ~<init>(CALL java_alloc(.java_lang_Error)))}"},
    });
}

}  // namespace
}  // namespace kavo
