// Inspectors of Java values and expression lookup over a fake virtual machine: locals before
// fields before classes, paths into members and elements, revalidation after the thread ran,
// ranges, changes, and evaluation through the IDE's callback.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "DbkResult.h"
#include "FakeJavaVm.h"
#include "JavaInspector.h"

using namespace dbk;
using namespace dbktest;

namespace {

// Lays out one stopped thread in the fake machine's memory and checks how expressions over it
// become inspectors, values, writes and variable lists. The thread record leads to a block, the
// block to a frame of Main.main, and the frame to its slots, bytecode address and method. Tests
// reach all this through scope, which ties together the class files, the value reader and the
// loaded stack. A test that moves the thread on first rewrites slots or frame words in vm and then
// calls ranAgain(), before it asks the older inspectors again.
class JavaInspectorTest : public ::testing::Test {
  protected:
    // The order matters: a class spec takes the handle of its already built superclass, and the
    // frame takes code and method addresses of mainClass. The stack is read last, when all the
    // memory it walks is in place.
    void SetUp() override {
        objectClass = b.build({"java/lang/Object", "Object.java"});
        ClassSpec base{"demo/Base", "Base.java", objectClass.handle};
        base.fields = {{"inh", "I", 0, 0}};
        baseClass = b.build(base);
        ClassSpec p{"demo/P", "P.java", baseClass.handle};
        // Offsets follow the inherited field: inh at 0, x at 4, arr at 8. The words given to
        // b.object for pObject must keep that order.
        p.fields = {{"x", "I", 0, 4}, {"arr", "Ljava/lang/Object;", 0, 8}};
        pClass = b.build(p);
        ClassSpec m{"demo/Main", "Main.java", objectClass.handle};
        MethodSpec main{"main", {{0, 10}, {4, 11}, {8, 12}, {16, 13}}};
        // Each row is start, length, name, signature, slot. The frame stops at bytecode 8, so the
        // first k (0 to 5) is out of range and the second (8 to 15) is live in slot 5.
        main.locals = {{0, 24, "p", "Ldemo/P;", 0},  {0, 24, "n", "I", 1},
                       {4, 20, "b", "B", 2},         {0, 24, "x", "I", 3},
                       {0, 6, "k", "I", 4},          {8, 8, "k", "I", 5},
                       {0, 24, "arr", "[I", 6}};
        m.methods.push_back(main);
        // Access 0x8 marks a static field, whose last number is its value; for inst it is an
        // offset in the object. The static x is 99 and the local x is 7, so a lookup that picks
        // the wrong one shows at once.
        m.fields = {{"x", "I", 0x8, 99}, {"total", "I", 0x8, 5}, {"inst", "I", 0, 0}};
        mainClass = b.build(m);
        for (const FakeClass* c : {&objectClass, &baseClass, &pClass, &mainClass}) files.addClass(c->record);

        int32_t ints[3] = {10, 20, 30};
        arr = b.array(10, 3, ints, sizeof ints);
        pObject = b.object(pClass, {4, 3, arr});  // inh 4, x 3, arr
        locals = vm.alloc(4 * 8, 4);
        // One 32-bit word per slot, in the slot order of main.locals: n is at locals + 4 and b at
        // locals + 8. The byte b is held sign-extended, so -1 fills the whole word.
        uint32_t slots[8] = {pObject, 5, uint32_t(-1), 7, 100, 200, arr, 0};
        vm.writeRaw(locals, slots, sizeof slots);
        frame = vm.alloc(44, 8);
        vm.put32(frame + kFrameLocals, locals);
        vm.put32(frame + kFramePc, mainClass.code[0] + 8);
        vm.put32(frame + kFrameMethod, mainClass.methodRecords[0]);
        uint32_t block = vm.alloc(44, 8);
        vm.put32(block + kBlockName, b.chars(u"main"));
        vm.put32(block + kBlockFrame, frame);
        uint32_t record = vm.alloc(48, 8);
        vm.put32(record + kThreadBlock, block);
        ASSERT_TRUE(stack.readRecord(record));
        ASSERT_TRUE(stack.loadFrames());
    }

    // The thread ran and stopped again: the register view is reloaded.
    void ranAgain() {
        // A change written to the frame words reaches the stack view through this reload; the new
        // generation number tells existing inspectors that what they hold may be out of date.
        stack.unloadFrames();
        ASSERT_TRUE(stack.loadFrames());
        ++scope.generation;
    }

    std::unique_ptr<JavaInspector> inspect(const std::string& e) {
        return inspectJavaExpression(scope, e, JavaPosition{}, 0);
    }

    // Members are constructed in declaration order and the initializers below use the ones above,
    // so vm stays first and scope after files, values and stack.
    FakeJavaVm vm;
    FakeClassBuilder b{vm};
    NoHost host;
    JavaFiles files{vm, &host};
    JavaValues values{files};
    JavaStack stack{files};
    JavaInspectScope scope{files, values, stack};
    FakeClass objectClass, baseClass, pClass, mainClass;
    uint32_t arr = 0, pObject = 0, locals = 0, frame = 0;
};

TEST_F(JavaInspectorTest, ExpressionsFindLocalsThenStaticsThenClassesAndPaths) {
    struct Row {
        const char* expr;
        const char* type;  // null: no inspector
        const char* value;
        const char* title;
    } rows[] = {
        {"n", "int", "5", "n"},
        {"x", "int", "7", "x"},  // the local, not the static field x
        {"total", "int", "5", "total"},
        {"inst", nullptr, nullptr, nullptr},  // instance fields are not searched
        {"k", "int", "200", "k"},             // the k whose range holds the frame's bytecode
        {"b", "byte", "-1", "b"},
        {"Main", "class", "{...}", "Main"},
        {"demo.P", "class", "{}", "P"},
        {"p", "demo.P", "{...}", "p"},
        {"p.x", "int", "3", "x"},
        {"p.inh", "int", "4", "inh"},
        {"p.arr", "int[3]", "{...}", "arr"},
        {"p.arr[2]", "int", "30", "arr[2]"},
        {"arr[1]", "int", "20", "arr[1]"},
        {"arr[3]", nullptr, nullptr, nullptr},
        {"arr[1", nullptr, nullptr, nullptr},
        {"n[0]", nullptr, nullptr, nullptr},
        {"n.x", nullptr, nullptr, nullptr},
        {"p.nosuch", nullptr, nullptr, nullptr},
        {"nosuch", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
        {"\\x6e", "int", "5", "n"},  // escapes are decoded first
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expr);
        auto in = inspect(r.expr);
        if (!r.type) {
            EXPECT_EQ(in, nullptr);
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below dereference the inspector.
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->typeName(), r.type);
        EXPECT_EQ(in->value(), r.value);
        EXPECT_EQ(in->title(), r.title);
    }
    // The path keeps the whole expression, while the title of the same inspector is just its last
    // step, arr[2].
    EXPECT_EQ(inspect("p.arr[2]")->path(), "p.arr[2]");
    EXPECT_EQ(inspect("p")->kind(), 0);
    EXPECT_EQ(inspect("n")->kind(), 1);
    EXPECT_EQ(inspect("n")->flags(), JavaInspector::SIMPLE);
    EXPECT_EQ(inspect("arr")->flags(), JavaInspector::ARRAY);
}

TEST_F(JavaInspectorTest, NothingWithoutFrames) {
    // n is a local, so it has no slot to be read from once the frames are gone.
    stack.unloadFrames();
    EXPECT_EQ(inspect("n"), nullptr);
}

TEST_F(JavaInspectorTest, RevalidationRefindsLocalsAndPathsAfterTheThreadRan) {
    // All three are made while the thread stands at bytecode 8, where b is in range; the steps
    // below change memory under them.
    auto n = inspect("n");
    auto px = inspect("p.x");
    auto bi = inspect("b");
    ASSERT_TRUE(n && px && bi);
    vm.put32(locals + 4, 6);
    uint32_t other = b.object(pClass, {4, 9, arr});
    vm.put32(locals, other);  // p now refers to another P
    ranAgain();
    EXPECT_EQ(n->refresh(), 0);
    EXPECT_EQ(n->value(), "6");
    EXPECT_EQ(px->value(), "9");  // the path is walked again from the re-read local
    // The frame moved before b's range: b is invalid, but its type still shows.
    vm.put32(frame + kFramePc, mainClass.code[0] + 2);
    // b covers offsets 4 to 23, so offset 2 lies before it, while n and p start at 0.
    ranAgain();
    EXPECT_EQ(bi->refresh(), -1);
    EXPECT_EQ(bi->value(), "");
    EXPECT_EQ(bi->typeName(), "byte");
    EXPECT_TRUE(bi->flags() & JavaInspector::STALE);
    // Another activation of main (its locals elsewhere): every local inspector is stale.
    uint32_t moved = vm.alloc(32, 4);
    vm.put32(frame + kFrameLocals, moved);
    vm.put32(frame + kFramePc, mainClass.code[0] + 8);
    ranAgain();
    // n covers offsets 2 and 8 alike, so the new locals address alone makes it stale. Unlike b
    // above, it loses its type name too.
    EXPECT_EQ(n->refresh(), -1);
    EXPECT_EQ(n->typeName(), "");
    // A static field is found again wherever the thread is.
    auto total = inspect("total");
    ranAgain();
    EXPECT_EQ(total->refresh(), 0);
    // While an evaluation's result is outstanding every inspector counts as stale.
    scope.deferred = true;
    // An exact comparison: no other flag may remain beside STALE, although the same inspector was
    // just refreshed with success.
    EXPECT_EQ(total->flags(), JavaInspector::STALE);
    EXPECT_EQ(total->setOptions(1, 1, 0, 0, 1), -1);
}

TEST_F(JavaInspectorTest, MembersRangesAndMemberInspectors) {
    auto p = inspect("p");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->memberCount(), 3u);  // x, arr, then the inherited inh
    JavaInspector::Member m;
    ASSERT_EQ(p->getMember(0, m), 0);
    EXPECT_EQ(m.name, "x");
    EXPECT_EQ(m.type, "int");
    EXPECT_EQ(m.value, "3");
    EXPECT_EQ(m.editable, 3);
    ASSERT_EQ(p->getMember(1, m), 0);
    EXPECT_EQ(m.type, "int[3]");
    EXPECT_EQ(m.editable, 2);
    // Valid indexes are 0 to 2. The error value tells the cases apart: 2 for an index past the end
    // here, 0 further down for n, which has no members at all.
    EXPECT_EQ(p->getMember(3, m), int32_t(ERR_EVAL));
    EXPECT_EQ(m.error, 2);
    auto arrIn = p->memberInspector(1);
    ASSERT_TRUE(arrIn);
    EXPECT_EQ(arrIn->path(), "p.arr");
    EXPECT_EQ(arrIn->memberCount(), 3u);
    // The range is clipped to the array: from index 1 of three elements, 1 and 2 are left, so the
    // count is 2 and member index 2 fails.
    arrIn->setRange(1, 5);
    EXPECT_EQ(arrIn->memberCount(), 2u);
    EXPECT_TRUE(arrIn->flags() & JavaInspector::RANGE);
    ASSERT_EQ(arrIn->getMember(0, m), 0);
    EXPECT_EQ(m.name, "[1]");
    EXPECT_EQ(m.value, "20");
    EXPECT_EQ(arrIn->getMember(2, m), int32_t(ERR_EVAL));
    // Member 1 of a range starting at 1 is element 1 + 1 = 2, whose value is 30; the path names
    // the real index.
    auto elem = arrIn->memberInspector(1);  // counted from the range start
    ASSERT_TRUE(elem);
    EXPECT_EQ(elem->path(), "p.arr[2]");
    EXPECT_EQ(elem->value(), "30");
    arrIn->setRange(0, 3);  // the whole array: no range bit
    EXPECT_FALSE(arrIn->flags() & JavaInspector::RANGE);
    auto n = inspect("n");
    EXPECT_EQ(n->getMember(0, m), int32_t(ERR_EVAL));
    EXPECT_EQ(m.error, 0);
    ASSERT_EQ(n->setOptions(1, 1, 0, 0, 1), 1);
    EXPECT_EQ(n->value(), "0x5");
    ASSERT_EQ(n->setOptions(1, 1, 0, 1, 1), 1);  // X set: decimal
    EXPECT_EQ(n->value(), "5");
}

TEST_F(JavaInspectorTest, ChangesWriteOnlyValuesThatFit) {
    auto n = inspect("n");
    EXPECT_EQ(n->changeValue("41"), 0);
    EXPECT_EQ(vm.get32(locals + 4), 41u);
    auto bi = inspect("b");
    // 300 is outside a byte's -128 to 127, so the change is turned down with 1 and the slot keeps
    // its old word.
    EXPECT_EQ(bi->changeValue("300"), 1);
    EXPECT_EQ(vm.get32(locals + 8), 0xffffffffu);
    EXPECT_EQ(bi->changeValue("5"), 0);
    EXPECT_EQ(vm.get32(locals + 8), 5u);  // the whole slot
    // An object reference can't be changed this way, which gives -1 and not the 1 of a value that
    // doesn't fit.
    EXPECT_EQ(inspect("p")->changeValue("0"), -1);
}

TEST_F(JavaInspectorTest, EvaluateAndModify) {
    std::map<std::string, std::string> answers = {
        {"n+1", "6"},
        {"n+", "error in expression (column = 7): missing operand"},
        {"41", "41"},
        {"300", "300"},
    };
    int calls = 0;
    JavaEvalCallback cb = [&](int32_t len, char* buf, const JavaPosition& pos, const std::string& e) {
        ++calls;
        EXPECT_EQ(pos.file, mainClass.record ? files.classByName("demo.Main")->file->number : 0);
        EXPECT_EQ(pos.line, 12);
        std::snprintf(buf, size_t(len), "%s", answers.count(e) ? answers[e].c_str() : "?");
    };
    char buf[100];
    // No row expects -5, so the first row shows that both outputs are really written.
    int32_t flags = -5, col = -5;
    std::unique_ptr<JavaInspector> kept;
    struct Row {
        const char* expr;
        int32_t result;
        const char* text;
        int32_t flags, column, calls;
    } rows[] = {
        {"n", 0, "5", 1, 0, 0},
        {"p", 0, "{...}", 0, 0, 0},
        {"n+1", 0, "6", 0, 0, 1},
        {"n+", int32_t(ERR_EVAL), "missing operand", 0, 7, 1},
        {"nosuch", 0, "?", 0, 0, 1},  // no inspector: the callback decides
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expr);
        // Reset per row, so 0 means an inspector answered by itself and 1 that the callback was
        // asked. For "n+" the callback's error text is split into column 7 and the bare message.
        calls = 0;
        int32_t res = evaluateJava(scope, r.expr, buf, sizeof buf, flags, JavaPosition{}, cb, col, &kept);
        EXPECT_EQ(res, r.result);
        EXPECT_STREQ(buf, r.text);
        EXPECT_EQ(flags, r.flags);
        EXPECT_EQ(col, r.column);
        EXPECT_EQ(calls, r.calls);
    }
    // Without a callback an operator expression fails; so does an empty position without frames.
    EXPECT_EQ(evaluateJava(scope, "n+1", buf, sizeof buf, flags, JavaPosition{}, nullptr, col, &kept),
              int32_t(ERR_EVAL));
    EXPECT_EQ(col, -1);

    int32_t out = 0;
    ASSERT_EQ(evaluateJava(scope, "b", buf, sizeof buf, flags, JavaPosition{}, cb, col, &kept), 0);
    // kept holds the inspector of b from the evaluation just before. 300 is a valid int but no
    // byte, so the modification fails and the slot stays as it was.
    EXPECT_EQ(modifyJava(scope, kept, "300", buf, sizeof buf, out, cb), int32_t(ERR_MODIFY));
    EXPECT_EQ(out, -1);
    EXPECT_EQ(vm.get32(locals + 8), 0xffffffffu);
    ASSERT_EQ(evaluateJava(scope, "n", buf, sizeof buf, flags, JavaPosition{}, cb, col, &kept), 0);
    EXPECT_EQ(modifyJava(scope, kept, "41", buf, sizeof buf, out, cb), 0);
    EXPECT_EQ(out, 0);
    EXPECT_STREQ(buf, "41");
    EXPECT_EQ(vm.get32(locals + 4), 41u);
    kept.reset();
    // With no kept inspector there is nothing to write to, even though "41" worked a moment ago.
    EXPECT_EQ(modifyJava(scope, kept, "41", buf, sizeof buf, out, cb), int32_t(ERR_MODIFY));

    stack.unloadFrames();
    // Fails although a callback is given: without frames an empty position has no place to stand
    // for.
    EXPECT_EQ(evaluateJava(scope, "n", buf, sizeof buf, flags, JavaPosition{}, cb, col, &kept),
              int32_t(ERR_EVAL));
}

TEST_F(JavaInspectorTest, ScopesAndVariablesOfAPosition) {
    std::vector<int32_t> kinds;
    EXPECT_EQ(javaScopes(scope, JavaPosition{}, [&](const JavaScope& s) {
                  kinds.push_back(s.kind());
                  return 1;
              }),
              2);
    // Kind 1 is the method's locals and kind 8 the class's fields, the same numbers that end the
    // rows below.
    EXPECT_EQ(kinds, (std::vector<int32_t>{1, 8}));
    // Returning 0 stops the walk, and the scope that stopped it is still counted.
    EXPECT_EQ(javaScopes(scope, JavaPosition{}, [](const JavaScope&) { return 0; }), 1);

    JavaMethod* main = files.methodByRecord(mainClass.methodRecords[0]);
    // Hides the fixture's locals address for the rest of this test.
    JavaScope locals;
    locals.method = main;
    // Turns each variable into name:type=value/kind, with a ? before the slash when it has no
    // location. first counts from 1, so 2 starts at n.
    auto list = [&](const JavaScope& s, int32_t selector, int32_t first, int32_t flags, int stopAfter = 100) {
        std::vector<std::string> rows;
        int32_t n = javaVariables(scope, s, selector, first, flags, [&](const JavaVariable& v) {
            rows.push_back(v.name + ":" + v.type + "=" + v.value + (v.hasLocation ? "" : "?") +
                           "/" + std::to_string(v.scopeKind));
            return int32_t(rows.size()) < stopAfter ? 1 : 0;
        });
        EXPECT_EQ(n, int32_t(rows.size()));
        return rows;
    };
    // Distinct names first; both k entries show the k whose range holds the frame's bytecode.
    EXPECT_EQ(list(locals, 0, 1, 0),
              (std::vector<std::string>{"p:demo.P={...}/1", "n:int=5/1", "b:byte=-1/1", "x:int=7/1",
                                        "k:int=200/1", "arr:int[3]={...}/1", "k:int=200/1"}));
    // Flag 0x8 asks for hexadecimal; the byte b shows all 32 bits of its sign-extended value.
    EXPECT_EQ(list(locals, 0, 2, 0x8, 2), (std::vector<std::string>{"n:int=0x5/1", "b:byte=0xffffffff/1"}));
    // Flag 0x1 leaves the value text empty, but n keeps its type and location.
    EXPECT_EQ(list(locals, 0, 2, 0x1, 1), (std::vector<std::string>{"n:int=/1"}));
    // A selector naming no frame: every local without a location and without texts.
    auto none = list(locals, 3, 6, 0);
    EXPECT_EQ(none, (std::vector<std::string>{"arr:=?/1", "k:=?/1"}));

    JavaScope fields;
    fields.cls = files.classByName("demo.Main");
    // No object is at hand, so inst has a type but neither value nor location. Here x is the
    // static 99, not the local 7.
    EXPECT_EQ(list(fields, 0, 1, 0),
              (std::vector<std::string>{"inst:int=?/8", "x:int=99/8", "total:int=5/8"}));
}

}  // namespace
