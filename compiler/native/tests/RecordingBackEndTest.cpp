// The stand-in code generator: the promises the native path relies on, and each kind of misuse
// it refuses with a fault naming the operation and the handle.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BackEndKinds.h"
#include "JavaInternalError.h"
#include "RecordingBackEnd.h"

namespace kavo {
namespace {

using namespace BackEndKinds;

// A small class compilation: unit, its symbol, int and void types, an object type.
struct World {
    RecordingBackEnd be;
    int32_t unit, unitSym, intType, voidType, object, typeSym;
    World() {
        be.startBackEnd();
        be.beginCompilation("A.java", 6, 0, 0);
        unit = be.genUnit();
        unitSym = be.genSym(SY_UNIT, 0, 0, 0, 0, unit, nullptr, "A", 1);
        intType = be.genOrdType(5, 4, 0, 0, 9, 0);
        voidType = be.genVoidType();
        object = be.genObjectType(unit, 0);
        typeSym = be.genSym(SY_TYPE, 0, 0, 0, object, 0, nullptr, "A", 1);
    }
    void end() { be.endCompilation(unitSym, object, 0); }
};

TEST(RecordingBackEnd, Promises) {
    World w;
    RecordingBackEnd& be = w.be;
    // Handles count from 1 and every creating call returns a new one.
    EXPECT_EQ(w.unit, 1);
    EXPECT_EQ(w.typeSym, 6);
    // typeSymbol: 0 until setSymbol.
    EXPECT_EQ(be.typeSymbol(w.object), 0);
    be.setSymbol(w.object, w.typeSym);
    EXPECT_EQ(be.typeSymbol(w.object), w.typeSym);
    // typeOf: a symbol's type argument, a node's type.
    int32_t var = be.genSym(SY_VAR, 2, 1, 0, w.intType, 0, nullptr, "x", 1);
    EXPECT_EQ(be.typeOf(var), w.intType);
    int32_t k = be.genConstNode(NK_CONST, 4, w.intType, 7);
    EXPECT_EQ(be.typeOf(k), w.intType);
    // methodSlot: genSym's fourth argument; methodProc: its sixth.
    int32_t pt = be.genProcedureType(w.voidType, 0, 8);
    int32_t proc = be.genSym(SY_PROC, 0x40, 0, 0, pt, 0, nullptr, "m", 1);
    int32_t slot = be.newSlot(w.object);
    int32_t meth = be.genSym(SY_METHOD, 0x40, 0, slot, pt, proc, nullptr, "m", 1);
    EXPECT_EQ(be.methodSlot(meth), slot);
    EXPECT_EQ(be.methodProc(meth), proc);
    EXPECT_EQ(be.typeOf(meth), pt);
    // newSlot and newAdr count per type: slots 1, 2, ...; offsets from 4, aligned.
    int32_t other = be.genObjectType(w.unit, 0);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(be.newSlot(w.object), 2);
    EXPECT_EQ(be.newSlot(other), 1);
    EXPECT_EQ(be.newAdr(w.object, 1), 4);
    EXPECT_EQ(be.newAdr(w.object, 4), 8);
    EXPECT_EQ(be.newAdr(w.object, 2), 12);
    EXPECT_EQ(be.newAdr(w.object, 8), 16);
    EXPECT_EQ(be.newAdr(other, 4), 4);
    EXPECT_EQ(be.newAdr(other, 8), 8);
    EXPECT_EQ(be.instanceSize(w.object), 24);
    // VMT: one table symbol per object type, whose type is that object type.
    int32_t table = be.VMT(w.object);
    EXPECT_EQ(be.VMT(w.object), table);
    EXPECT_NE(be.VMT(other), table);
    EXPECT_EQ(be.typeOf(table), w.object);
    // pointerTarget of an array's object type: a handle whose typeOf is that type.
    EXPECT_EQ(be.typeOf(be.pointerTarget(other)), other);
    // A string constant has its table's type.
    EXPECT_EQ(be.typeOf(be.genStringConst(table, "hi", 2)), w.object);
    // stmtConcat: 0 on either side, a list joined whole.
    int32_t s1 = be.genStmtNode(NK_NULL, 0, w.voidType, 0, 0, 0);
    int32_t s2 = be.genStmtNode(NK_NULL, 0, w.voidType, 0, 0, 0);
    int32_t s3 = be.genStmtNode(NK_NULL, 0, w.voidType, 0, 0, 0);
    EXPECT_EQ(be.stmtConcat(0, 0), 0);
    int32_t a = be.stmtConcat(0, s1);
    EXPECT_NE(a, 0);
    EXPECT_EQ(be.stmtConcat(a, 0), a);
    int32_t b = be.stmtConcat(be.stmtConcat(0, s2), s3);
    EXPECT_EQ(be.stmtConcat(0, b), b);
    EXPECT_EQ(be.stmtConcat(a, b), a);
    EXPECT_EQ(be.find(a)->items, (std::vector<int32_t>{s1, s2, s3}));
    // setRight completes a loop made without a body.
    int32_t cond = be.genStmtNode(NK_NOP, 0, w.intType, k, 0, 3);
    int32_t loop = be.genLoopNode(NK_WHILE, 0, w.voidType, cond, 0, 3);
    EXPECT_FALSE(be.find(loop)->completed);
    be.setRight(loop, a);
    EXPECT_TRUE(be.find(loop)->completed);
    EXPECT_EQ(be.describe(loop), "NK_WHILE(NK_NOP(NK_CONST(7), -, -), {NK_NULL(-, -, -); "
                                 "NK_NULL(-, -, -); NK_NULL(-, -, -)}, -)");
    // genFunction is reported with its body; endCompilation keeps nothing.
    int32_t seen = 0;
    be.onFunction = [&](const RecordingBackEnd&, int32_t p, int32_t body) {
        EXPECT_EQ(p, proc);
        seen = body;
    };
    be.genFunction(proc, loop, 1, 2);
    EXPECT_EQ(seen, loop);
    int32_t last = be.nextHandle();
    w.end();
    EXPECT_EQ(be.find(loop), nullptr);
    EXPECT_TRUE(be.functions().empty());
    // The next class compilation goes on counting: no handle is used twice.
    be.beginCompilation("B.java", 6, 0, 0);
    EXPECT_EQ(be.genUnit(), last);
}

TEST(RecordingBackEnd, Misuse) {
    World w;
    RecordingBackEnd& be = w.be;
    int32_t var = be.genSym(SY_VAR, 2, 1, 0, w.intType, 0, nullptr, "x", 1);
    int32_t k = be.genConstNode(NK_CONST, 4, w.intType, 7);
    int32_t longConst = be.genLong(5);
    struct Row {
        const char* what;
        std::function<void()> call;
        std::string text;
    };
    const Row rows[] = {
        {"never issued", [&] { be.typeOf(999); }, "code generator: BE.typeOf: handle 999 was never issued"},
        {"negative", [&] { be.methodProc(-3); }, "code generator: BE.methodProc: handle -3 was never issued"},
        {"zero where needed", [&] { be.genPointerType(0); },
         "code generator: BE.genPointerType: handle 0 where a handle is needed"},
        {"a type where a symbol goes", [&] { be.addGlobalSymbol(w.unit, w.intType); },
         "code generator: BE.addGlobalSymbol: handle 3 is a type, not taken here"},
        {"a constant as an operand", [&] { be.genOpNode(NK_NEG_ORD, 0, w.intType, longConst, 0); },
         "code generator: BE.genOpNode: handle 9 is a constant, not taken here"},
        {"a node as a type", [&] { be.genConstNode(NK_CONST, 0, k, 1); },
         "code generator: BE.genConstNode: handle 8 is a node, not taken here"},
        {"not an object type", [&] { be.newSlot(w.intType); },
         "code generator: BE.newSlot: handle 3 is not an object type"},
        {"typeOf a type", [&] { be.typeOf(w.intType); },
         "code generator: BE.typeOf: handle 3 is a type other than an object type"},
        {"not a unit symbol", [&] { be.addUsedUnit(w.unit, var); },
         "code generator: BE.addUsedUnit: handle 7 is not a unit symbol"},
        {"label statement expected", [&] {
             int32_t l = be.genSym(SY_LABEL, 0x20, 0, 0, 0, 0, nullptr, "", 0);
             be.setLabel(l, k);
         }, "code generator: BE.setLabel: handle 8 is not a label statement"},
        {"bound twice", [&] {
             be.setSymbol(w.object, w.typeSym);
             be.setSymbol(w.object, w.typeSym);
         }, "code generator: BE.setSymbol: handle 5 is bound already"},
        {"bad node kind", [&] { be.genConstNode(102, 0, w.intType, 1); },
         "code generator: BE.genConstNode: no node kind 102"},
        {"bad symbol kind", [&] { be.genSym(21, 0, 0, 0, 0, 0, nullptr, "", 0); },
         "code generator: BE.genSym: no symbol kind 21"},
        {"nested compilation", [&] { be.beginCompilation("B.java", 6, 0, 0); },
         "code generator: BE.beginCompilation inside an unfinished class compilation"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            row.call();
            ADD_FAILURE() << "no fault";
        } catch (const CodeGeneratorFault& e) {
            EXPECT_EQ(e.what(), row.text);
        }
    }
    // After endCompilation the class's handles are refused, and calls outside a compilation too.
    w.end();
    try {
        be.typeOf(var);
        ADD_FAILURE() << "no fault";
    } catch (const CodeGeneratorFault& e) {
        EXPECT_EQ(std::string(e.what()),
                  "code generator: BE.typeOf: handle 7 belongs to a finished class compilation");
    }
    try {
        be.genUnit();
        ADD_FAILURE() << "no fault";
    } catch (const CodeGeneratorFault& e) {
        EXPECT_EQ(std::string(e.what()), "code generator: BE.genUnit outside a class compilation");
    }
    be.beginCompilation("B.java", 6, 0, 0);
    EXPECT_THROW(be.typeOf(var), CodeGeneratorFault);
}

// The test setting: the N-th traced call raises java.lang.InternalError; queries do not count.
TEST(RecordingBackEnd, FailsAtCallN) {
    RecordingBackEnd be;
    be.startBackEnd();
    be.failAtCall(4);
    be.beginCompilation("A.java", 6, 0, 0);
    int32_t u = be.genUnit();
    int32_t o = be.genObjectType(u, 0);
    EXPECT_EQ(be.typeSymbol(o), 0);
    EXPECT_THROW(be.genVoidType(), JavaInternalError);
    EXPECT_EQ(be.callCount(), 4);
    // A later run's start hook drops the unfinished compilation.
    be.failAtCall(0);
    be.startBackEnd();
    EXPECT_FALSE(be.inCompilation());
    be.beginCompilation("A.java", 6, 0, 0);
    EXPECT_THROW(be.typeSymbol(o), CodeGeneratorFault);
}

}  // namespace
}  // namespace kavo
