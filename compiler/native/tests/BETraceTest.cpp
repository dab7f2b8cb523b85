// BE's trace lines for every operation and argument format, its argument checks, and kindName.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BE.h"
#include "BackEndKinds.h"
#include "BackEndNatives.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "Console.h"
#include "RecordingBackEnd.h"
#include "SymbolNameRegistry.h"

namespace kavo {
namespace {

using namespace BackEndKinds;

class BETrace : public ::testing::Test {
  protected:
    RecordingBackEnd standIn;
    std::string out;

    void SetUp() override {
        CompilerContext::instance().options = Options{};
        CompilerContext::instance().options.printTree = true;
        BackEndNatives::install(&standIn);
        SymbolNameRegistry::clear();
        // No trace file is open: the lines go to standard output, captured here.
        Console::captureOutput(&out);
    }
    void TearDown() override {
        // Console and BackEndNatives were given the addresses of out and standIn; both are let go
        // here, before the fixture and its members are destroyed.
        Console::captureOutput(nullptr);
        BackEndNatives::install(nullptr);
        CompilerContext::instance().options = Options{};
        SymbolNameRegistry::clear();
    }
    // Returns what was written since the last call and empties the buffer, so each check sees just
    // its own lines. Tests also call it to throw away the lines of their preparation.
    std::string takeOut() {
        std::string text = out;
        out.clear();
        return text;
    }
};

// One class compilation through all 58 operations; the queries write nothing.
TEST_F(BETrace, EveryOperationAndFormat) {
    BE::beginCompilation("src/A.java", 10, 0, 1);
    int32_t u = BE::genUnit();
    int32_t us = BE::genSym(SY_UNIT, 0, 0, 0, 0, u, nullptr, "p_A", 3);
    BE::setUnitSymbol(u, us);
    // Whether a symbol is shown with its name depends on the operation: setUnitSymbol prints
    // 2[p_A], beginUnit prints the bare 2.
    BE::beginUnit(us);
    // The minimum is spelt as a difference because the literal 2147483648 does not fit an int.
    int32_t i = BE::genOrdType(5, 4, 0, -2147483647 - 1, 2147483647, 0);
    int32_t l = BE::genOrdType(10, 8, 0, -1, 1, 0);
    int32_t f = BE::genRealType(4, 1);
    int32_t v = BE::genVoidType();
    int32_t s = BE::genLStringType();
    int32_t p = BE::genPointerType(v);
    int32_t card = BE::genOrdType(5, 4, i, 0, -1, 0);
    int32_t T = BE::genObjectType(u, 4);
    int32_t ts = BE::genSym(SY_TYPE, 0, 0, 0, T, 0, nullptr, "p_A", 3);
    // A type has symbol 0 until setSymbol links one; the same query after the link gives ts.
    EXPECT_EQ(BE::typeSymbol(T), 0);
    BE::setSymbol(T, ts);
    EXPECT_EQ(BE::typeSymbol(T), ts);
    int32_t c1 = BE::genLong(-1);
    BE::genLong(INT64_MIN);
    // The four doubles pin the number format: 0.1 stays short, 1e300 becomes 1.0E300, -0.0 keeps
    // its sign and 100.0 keeps its ".0".
    BE::genDouble(0.1);
    BE::genDouble(1e300);
    BE::genDouble(-0.0);
    BE::genDouble(100.0);
    // Slots and addresses are numbers of their own, not handles: the trace shows 1 and 4 here, and
    // the array type that follows still gets 18, right after constant 17. T was made with size 4,
    // so its first field lands at offset 4, and instanceSize later reports 8.
    int32_t slot = BE::newSlot(T);
    int32_t adr = BE::newAdr(T, 4);
    int32_t arr = BE::genArrayType(0x7ffffff3, card, i);
    int32_t fld = BE::genSym(SY_FIELD, 2, 0, 0, arr, adr, nullptr, "elements", 8);
    BE::addField(T, fld);
    int32_t konst = BE::genSym(SY_CONST, 4, 0, 0, l, c1, nullptr, "K", 1);
    int32_t pt = BE::genProcedureType(v, 0, 8);
    int32_t proc = BE::genSym(SY_PROC, 0x40, 0, 0, pt, 0, nullptr, "m", 1);
    // The slot and the procedure travel in two different arguments of genSym, and methodSlot and
    // methodProc read them back.
    int32_t meth = BE::genSym(SY_METHOD, 0x40, 0, slot, pt, proc, nullptr, "m", 1);
    EXPECT_EQ(BE::methodSlot(meth), slot);
    EXPECT_EQ(BE::methodProc(meth), proc);
    // methodProc does not look at the symbol's kind: for a field the same argument place holds the
    // address, so it returns 4 here.
    EXPECT_EQ(BE::methodProc(fld), adr);
    EXPECT_EQ(BE::typeOf(meth), pt);
    EXPECT_EQ(BE::typeOf(BE::pointerTarget(T)), T);
    EXPECT_EQ(BE::extraQuery1(1) + BE::extraQuery2(2) + BE::extraQuery3(3), 0);
    int32_t par = BE::genSym(SY_PAR, 2, 1, 0, i, 0, nullptr, "p0", 2);
    BE::addLocalSymbol(pt, par);
    BE::addImportedSymbol(us, konst);
    BE::addGlobalSymbol(u, proc);
    BE::addUsedUnit(u, us);
    BE::setMainSymbol(u, proc);
    int32_t T2 = BE::genObjectType(u, 0);
    BE::setAncestor(T2, T);
    // The first request creates the table symbol and a second one returns the same handle. Both
    // calls print a line with 26, and the next new handle is 27.
    int32_t vm = BE::VMT(T);
    EXPECT_EQ(BE::VMT(T), vm);
    EXPECT_EQ(BE::typeOf(vm), T);
    BE::addVMT(T);
    BE::instanceSize(T);
    // The text goes into the trace as it is, with comma and line feed unescaped, so this one call
    // covers two lines of the expected output.
    int32_t str = BE::genStringConst(vm, "a,b\nc", 5);
    int32_t k = BE::genConstNode(NK_CONST, 4, i, 3);
    int32_t add = BE::genOpNode(NK_ADD_ORDPTR, 0, i, par, k);
    BE::genOpNode(NK_ARRAY_CONSTRUCTOR, 0, i, 0, 0);
    int32_t idx = BE::genFldNode(NK_INDEX, 0, i, 8, str, k, 2);
    int32_t ret = BE::genStmtNode(NK_RETURN, 0, v, add, 0, 5);
    // A label starts without a name and without a statement; setLabel ties it to the NK_LABEL
    // statement made next. Flags are printed in decimal, so 0x20 appears as 32.
    int32_t lbl = BE::genSym(SY_LABEL, 0x20, 0, 0, 0, 0, nullptr, "", 0);
    int32_t ls = BE::genStmtNode(NK_LABEL, 0, v, 0, 0, 0);
    BE::setLabel(lbl, ls);
    BE::refLabel(lbl);
    int32_t cond = BE::genStmtNode(NK_NOP, 0, i, idx, 0, 6);
    int32_t ifn = BE::genIfNode(NK_IF_ELSE, 0, v, cond, ret, 6, ls);
    // The loop is made with body 0, and setRight puts the list in afterwards.
    int32_t loop = BE::genLoopNode(NK_WHILE, 0, v, cond, 0, 7);
    // Concatenating to 0 makes a new list, here 38; concatenating to an existing list returns that
    // list's own handle.
    int32_t list = BE::stmtConcat(0, ret);
    BE::setRight(loop, list);
    int32_t cfor = BE::genCForNode(NK_CFOR, 0, v, cond, list, 0, 8);
    int32_t alt = BE::genCaseAlt(0, ls, lbl);
    int32_t lab = BE::genCaseLabel(0, 1, 1, alt);
    int32_t cs = BE::genCaseNode(NK_CASE, 0, v, par, ls, 9, lab, alt, 0);
    int32_t on = BE::genOnNode(NK_ON_LIST, 0, v, ret, 0, 10, T, par);
    BE::setLeft(add, par);
    list = BE::stmtConcat(list, ifn);
    // The inner calls run first: 0 with the loop gives list 44, adding cfor keeps 44, and then 44
    // is appended to 38.
    BE::stmtConcat(list, BE::stmtConcat(BE::stmtConcat(0, loop), cfor));
    BE::stmtConcat(list, cs);
    BE::stmtConcat(list, on);
    BE::genFunction(proc, list, 3, 11);
    BE::makeMain(proc);
    BE::makeRoot(fld);
    BE::makeImplemented(vm, 1);
    BE::endCompilation(us, T, 0);
    (void)f;
    (void)s;
    (void)p;
    // The trace is compared as a whole, so a line written by one of the queries above would fail
    // it as surely as a wrong or missing one.
    EXPECT_EQ(takeOut(),
              "    BE.beginCompilation(src/A.java,10,0,1)\n"
              "    1 = BE.genUnit()\n"
              "    2 = BE.genSym(SY_UNIT,0,0,0,0,1,null,p_A,3)\n"
              "    1 = BE.setUnitSymbol(1,2[p_A])\n"
              "    BE.beginUnit(2)\n"
              "    3 = BE.genOrdType(5,4,0,-2147483648,2147483647,0)\n"
              "    4 = BE.genOrdType(10,8,0,-1,1,0)\n"
              "    5 = BE.genRealType(4,1)\n"
              "    6 = BE.genVoidType()\n"
              "    7 = BE.genLStringType()\n"
              "    8 = BE.genPointerType(6)\n"
              "    9 = BE.genOrdType(5,4,3,0,-1,0)\n"
              "    10 = BE.genObjectType(1,4)\n"
              "    11 = BE.genSym(SY_TYPE,0,0,0,10,0,null,p_A,3)\n"
              "    BE.setSymbol(10,11[p_A])\n"
              "    12 = BE.genLong(-1)\n"
              "    13 = BE.genLong(-9223372036854775808)\n"
              "    14 = BE.genDouble(0.1)\n"
              "    15 = BE.genDouble(1.0E300)\n"
              "    16 = BE.genDouble(-0.0)\n"
              "    17 = BE.genDouble(100.0)\n"
              "    1 = BE.newSlot(10)\n"
              "    4 = BE.newAdr(10,4)\n"
              "    18 = BE.genArrayType(2147483635,9,3)\n"
              "    19 = BE.genSym(SY_FIELD,2,0,0,18,4,null,elements,8)\n"
              "    BE.addField(10,19[elements])\n"
              "    20 = BE.genSym(SY_CONST,4,0,0,4,12,null,K,1)\n"
              "    21 = BE.genProcedureType(6,0,8)\n"
              "    22 = BE.genSym(SY_PROC,64,0,0,21,0,null,m,1)\n"
              "    23 = BE.genSym(SY_METHOD,64,0,1,21,22,null,m,1)\n"
              "    24 = BE.genSym(SY_PAR,2,1,0,3,0,null,p0,2)\n"
              "    24 = BE.addLocalSymbol(21,24[p0])\n"
              "    BE.addImportedSymbol(2[p_A],20[K])\n"
              "    BE.addGlobalSymbol(1,22[m])\n"
              "    BE.addUsedUnit(1,2[p_A])\n"
              "    BE.setMainSymbol(1,22[m])\n"
              "    25 = BE.genObjectType(1,0)\n"
              "    BE.setAncestor(25,10)\n"
              "    26 = BE.VMT(10)\n"
              "    26 = BE.VMT(10)\n"
              "    BE.addVMT(10)\n"
              "    8 = BE.instanceSize(10)\n"
              "    27 = BE.genStringConst(26,a,b\nc,5)\n"
              "    28 = BE.genConstNode(NK_CONST,4,3,3)\n"
              "    29 = BE.genOpNode(NK_ADD_ORDPTR,0,3,24[p0],28)\n"
              "    30 = BE.genOpNode(NK_ARRAY_CONSTRUCTOR,0,3,0,0)\n"
              "    31 = BE.genFldNode(NK_INDEX,0,3,8,27,28,2)\n"
              "    32 = BE.genStmtNode(NK_RETURN,0,6,29,0,5)\n"
              "    33 = BE.genSym(SY_LABEL,32,0,0,0,0,null,,0)\n"
              "    34 = BE.genStmtNode(NK_LABEL,0,6,0,0,0)\n"
              "    BE.setLabel(33,34)\n"
              "    BE.refLabel(33)\n"
              "    35 = BE.genStmtNode(NK_NOP,0,3,31,0,6)\n"
              "    36 = BE.genIfNode(NK_IF_ELSE,0,6,35,32,6,34)\n"
              "    37 = BE.genLoopNode(NK_WHILE,0,6,35,0,7)\n"
              "    38 = BE.stmtConcat(0,32)\n"
              "    BE.setRight(37,38)\n"
              "    39 = BE.genCForNode(NK_CFOR,0,6,35,38,0,8)\n"
              "    40 = BE.genCaseAlt(0,34,33)\n"
              "    41 = BE.genCaseLabel(0,1,1,40)\n"
              "    42 = BE.genCaseNode(NK_CASE,0,6,24[p0],34,9,41,40,0)\n"
              "    43 = BE.genOnNode(NK_ON_LIST,0,6,32,0,10,10,24)\n"
              "    BE.setLeft(29,24[p0])\n"
              "    38 = BE.stmtConcat(38,36)\n"
              "    44 = BE.stmtConcat(0,37)\n"
              "    44 = BE.stmtConcat(44,39)\n"
              "    38 = BE.stmtConcat(38,44)\n"
              "    38 = BE.stmtConcat(38,42)\n"
              "    38 = BE.stmtConcat(38,43)\n"
              "    BE.genFunction(22[m],38,3,11)\n"
              "    BE.makeMain(22[m])\n"
              "    BE.makeRoot(19[elements])\n"
              "    BE.makeImplemented(26,1)\n"
              "    BE.endCompilation(2[p_A],10,0)\n");
    // The names do not outlive their class compilation.
    EXPECT_EQ(BE::symbolName(proc), "???");
    // Without a registered name the label falls back to the bare handle.
    EXPECT_EQ(BE::symbolLabel(proc), "22");
}

// The argument checks: each failing row raises CompilerFault with its text and writes nothing.
TEST_F(BETrace, ArgumentChecks) {
    // These five creating calls get the handles 1 to 5. The expected text "bad opnode: 35 3 4"
    // contains those of i (3) and k (4), so a creating call added before them changes that row.
    BE::beginCompilation("A.java", 6, 0, 0);
    int32_t u = BE::genUnit();
    int32_t us = BE::genSym(SY_UNIT, 0, 0, 0, 0, u, nullptr, "A", 1);
    int32_t i = BE::genOrdType(5, 4, 0, 0, 9, 0);
    int32_t k = BE::genConstNode(NK_CONST, 4, i, 3);
    // Made with type 0, which gives the typeOf row a handle that exists and still has no type.
    int32_t label = BE::genSym(SY_LABEL, 0x20, 0, 0, 0, 0, nullptr, "", 0);
    takeOut();
    struct Row {
        const char* what;
        // The call is stored, not made, while the table is built, so its fault is raised inside
        // the try below. The lambdas refer to the locals above and must run while those are in
        // scope.
        std::function<void()> call;
        const char* text;  // null: the call succeeds
    };
    const Row rows[] = {
        {"typeOf of 0", [&] { BE::typeOf(0); }, "assertion failed"},
        {"typeOf of a typeless symbol", [&] { BE::typeOf(label); }, "assertion failed"},
        {"methodSlot of 0", [&] { BE::methodSlot(0); }, "assertion failed"},
        {"typeSymbol of 0", [&] { BE::typeSymbol(0); }, "assertion failed"},
        {"addUsedUnit without unit", [&] { BE::addUsedUnit(0, us); }, "assertion failed"},
        {"addUsedUnit without symbol", [&] { BE::addUsedUnit(u, 0); }, "assertion failed"},
        {"genOpNode without type", [&] { BE::genOpNode(NK_NEG_ORD, 0, 0, k, 0); },
         "assertion failed"},
        {"genOpNode without left", [&] { BE::genOpNode(NK_ADD_ORDPTR, 0, i, 0, k); },
         "assertion failed: bad opnode: 35 3 4"},
        {"array constructor without left",
         [&] { BE::genOpNode(NK_ARRAY_CONSTRUCTOR, 0, i, 0, 0); }, nullptr},
        {"genFldNode without base", [&] { BE::genFldNode(NK_INDIR, 0, i, 0, 0, 0, 0); },
         "assertion failed"},
        {"NK_INDEX without index", [&] { BE::genFldNode(NK_INDEX, 0, i, 8, k, 0, 2); },
         "assertion failed"},
        {"NK_INDIR without index", [&] { BE::genFldNode(NK_INDIR, 0, i, 4, k, 0, 0); },
         nullptr},
    };
    for (const Row& row : rows) {
        // All rows share the same assertions; this adds the row's description to a failure
        // message.
        SCOPED_TRACE(row.what);
        if (row.text == nullptr) {
            EXPECT_NO_THROW(row.call());
            // A permitted call must leave a line. Taking it also empties the buffer for the next
            // row.
            EXPECT_NE(takeOut(), "");
            continue;
        }
        try {
            row.call();
            // Records the failure without leaving the loop, so the remaining rows are still
            // checked.
            ADD_FAILURE() << "no fault";
        } catch (const CompilerFault& e) {
            EXPECT_STREQ(e.what(), row.text);
        }
        // Shows that the check comes before anything is printed, and leaves the buffer empty for
        // the next row.
        EXPECT_EQ(takeOut(), "");
    }
}

// A call the code generator refuses writes no line; the next one goes on.
TEST_F(BETrace, FailingCallLeavesNoLine) {
    BE::beginCompilation("A.java", 6, 0, 0);
    takeOut();
    // No handle has been given out yet, so 12345 names nothing. The refusal arrives as
    // CodeGeneratorFault, where the argument checks above raise CompilerFault.
    EXPECT_THROW(BE::genPointerType(12345), CodeGeneratorFault);
    EXPECT_EQ(takeOut(), "");
    BE::genVoidType();
    // The refused call used up no handle: the next type is still number 1.
    EXPECT_EQ(takeOut(), "    1 = BE.genVoidType()\n");
}

// Without -printtree nothing is written, yet the calls happen and names are registered.
TEST_F(BETrace, NoTraceWithoutPrintTree) {
    // SetUp switched the trace on, so it is switched off before the first call.
    CompilerContext::instance().options.printTree = false;
    BE::beginCompilation("A.java", 6, 0, 0);
    int32_t u = BE::genUnit();
    int32_t us = BE::genSym(SY_UNIT, 0, 0, 0, 0, u, nullptr, "A", 1);
    EXPECT_EQ(BE::symbolLabel(us), "2[A]");
    // A unit is no symbol and has no registered name, so the query gives the placeholder.
    EXPECT_EQ(BE::symbolName(u), "???");
    EXPECT_EQ(takeOut(), "");
}

// Needs no fixture, since kindName is asked without an installed back end or open compilation. The
// samples sit at the edges of the code ranges: 0 and 202 at the ends, 20 and 22 around the gap at
// 21, 101 and 103 around the gap at 102.
TEST(BEKindName, NamesAndFaults) {
    EXPECT_STREQ(BE::kindName(0), "SY_VAR");
    EXPECT_STREQ(BE::kindName(20), "SY_UNIT");
    EXPECT_STREQ(BE::kindName(22), "NK_NULL");
    EXPECT_STREQ(BE::kindName(101), "NK_ASG_DIV_REAL");
    EXPECT_STREQ(BE::kindName(103), "NK_PINC_REAL");
    EXPECT_STREQ(BE::kindName(166), "NK_CALL");
    EXPECT_STREQ(BE::kindName(202), "NK_UNDEFINED");
    // The two gaps and the first code beyond each end raise a fault whose text is empty.
    for (int32_t code : {21, 102, -1, 203}) {
        SCOPED_TRACE(code);
        try {
            BE::kindName(code);
            ADD_FAILURE() << "no fault";
        } catch (const CompilerFault& e) {
            EXPECT_STREQ(e.what(), "");
        }
    }
    int named = 0;
    for (int32_t code = 0; code <= 202; ++code) {
        if (code == 21 || code == 102) continue;
        EXPECT_NO_THROW(BE::kindName(code));
        ++named;
    }
    // Codes 0 to 202 are 203 values; less the gaps 21 and 102 that leaves 201.
    EXPECT_EQ(named, 201);
}

}  // namespace
}  // namespace kavo
