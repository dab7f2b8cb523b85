// Tests of the VM's records and services as the JIT and the debugger see them.
#include <gtest/gtest.h>

#include <cstring>

#include "Vm.h"

namespace vm {
// Declared by hand in the VM's namespace, so this signature has to be kept equal to the
// definition's.
Env* BootForTools(const std::string& classPath);
}

namespace {
using namespace vm;

// One VM serves all tests of this process: it boots on the first call, and classes loaded or arena
// space used by one test stay that way for the next.
Env* env() {
    static Env* e = [] {
        // Has to be set before the boot call below for the VM to start with the small heap.
        gOptions.heapBytes = 4u << 20;  // small, so that exhausting it is quick
        return BootForTools(".");
    }();
    return e;
}

class VmCore : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running with a null environment.
    void SetUp() override { ASSERT_NE(env(), nullptr); }
    // Several tests end with an exception pending on purpose; taking it here lets the next test
    // start without one.
    void TearDown() override { TakeException(env()); }
};

// The top byte is the first character of the return type, the low bits a small class: 1 long, 2
// float, 3 double, 4 void, 0 for int, boolean, arrays and objects. For ()J that is 0x4A000001. An
// array of long counts as '[' and 0, not as a long.
TEST_F(VmCore, ReturnTypeCodes) {
    struct Case {
        const char* sig;
        uint32_t code;
    } cases[] = {
        {"()J", 'J' << 24 | 1},   {"(I)F", 'F' << 24 | 2},
        {"(JJ)D", 'D' << 24 | 3}, {"()V", 'V' << 24 | 4},
        {"()I", 'I' << 24 | 0},   {"()Z", 'Z' << 24 | 0},
        {"()[J", '[' << 24 | 0},  {"()Ljava/lang/Object;", 'L' << 24 | 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReturnTypeCode(c.sig), c.code) << c.sig;
}

// An array handle has no method table address; the word holds the length shifted left by 5 with
// the type code in the low 5 bits. Length 7 gives 224 | type, and shifting right by 5 gives back
// 7.
TEST_F(VmCore, ArrayHandlesCarryLengthTypeAndElementClass) {
    struct Case {
        uint32_t type;
        uint32_t elementSize;
    } cases[] = {{VM_T_BOOLEAN, 1}, {VM_T_CHAR, 2},  {VM_T_FLOAT, 4}, {VM_T_DOUBLE, 8},
                 {VM_T_BYTE, 1},    {VM_T_SHORT, 2}, {VM_T_INT, 4},   {VM_T_LONG, 8}};
    for (const Case& c : cases) {
        Handle* a = NewArray(env(), c.type, 7);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->methodTable, 7u << 5 | c.type);
        EXPECT_EQ(ElementSize(c.type), c.elementSize);
        // The elements begin directly behind the handle, and the handle's data pointer says the
        // same.
        EXPECT_EQ(static_cast<void*>(a + 1), a->data);
    }
    Handle* strings = NewObjectArray(env(), gStringClass, 3);
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->methodTable, 3u << 5 | VM_T_CLASS);
    // An object array has one more word than its length: index 3 of a 3-element array holds the
    // element class, from which the array's class name is made out below.
    EXPECT_EQ(elements<uint32_t>(strings)[3], reinterpret_cast<uint32_t>(gStringClass));
    EXPECT_STREQ(rec(ClassOf(strings))->name, "[Ljava/lang/String;");
    // A negative length returns null and leaves the exception pending in the environment; TearDown
    // takes it away.
    EXPECT_EQ(NewArray(env(), VM_T_INT, -1), nullptr);
    EXPECT_STREQ(rec(ClassOf(env()->exception))->name, "java/lang/NegativeArraySizeException");
}

TEST_F(VmCore, ObjectsPointAtAlignedMethodTables) {
    const char* names[] = {"java/lang/Object", "java/lang/String", "java/lang/Thread",
                           "java/lang/StringBuilder", "java/lang/ArithmeticException"};
    for (const char* name : names) {
        ClassH* cls = FindClass(env(), name);
        ASSERT_NE(cls, nullptr) << name;
        Handle* h = NewObject(env(), cls);
        ASSERT_NE(h, nullptr);
        // The low 5 bits are where an array keeps its type code, so a method table must be aligned
        // to 32 bytes for an object's word to have them clear.
        EXPECT_EQ(h->methodTable & 31, 0u) << name;
        auto* table = reinterpret_cast<uint32_t*>(h->methodTable);
        // Word 0 of the table is the class itself; method slots therefore start at word 1, hence
        // the 1 + index below.
        EXPECT_EQ(table[0], reinterpret_cast<uint32_t>(cls)) << name;
        VmClassRecord* r = rec(cls);
        for (uint32_t i = 0; i < r->methodCount; ++i) {
            Method* m = &r->methods[i];
            // Method records lie exactly 100 bytes apart. Code that walks them by raw offsets, as
            // the debug event test does, depends on this size.
            EXPECT_EQ(reinterpret_cast<char*>(m) - reinterpret_cast<char*>(r->methods),
                      100 * int(i));
            // Static and private methods, and names such as <init> and <clinit>, are not called
            // through the table, so their index is not checked.
            if (!(m->access & (VM_ACC_STATIC | VM_ACC_PRIVATE)) && m->name[0] != '<') {
                EXPECT_EQ(table[1 + m->methodTableIndex], reinterpret_cast<uint32_t>(m)) << m->name;
            }
        }
        EXPECT_EQ(r->self, cls);
        EXPECT_EQ(r->state & VM_CLASS_LINKED, VM_CLASS_LINKED);
    }
}

// A call through an interface takes two steps: the interface method's own index picks an entry in
// methodTableIndexes, and that number is a slot in the class's method table. The implementation
// found there must match in name and signature and must not be abstract.
TEST_F(VmCore, InterfaceTablesMapInterfaceMethodsToImplementations) {
    ClassH* sb = FindClass(env(), "java/lang/StringBuilder");
    ClassH* seq = FindClass(env(), "java/lang/CharSequence");
    ASSERT_TRUE(sb && seq);
    VmInterfaceTable* t = rec(sb)->interfaceTable;
    ASSERT_NE(t, nullptr);
    bool found = false;
    for (uint32_t i = 0; i < t->count; ++i) {
        if (t->entries[i].iface != seq) continue;
        found = true;
        VmClassRecord* ir = rec(seq);
        for (uint32_t k = 0; k < ir->methodCount; ++k) {
            Method* im = &ir->methods[k];
            uint32_t slot = t->entries[i].methodTableIndexes[im->methodTableIndex];
            // The 1 skips the class pointer in word 0 of the method table.
            auto* impl = reinterpret_cast<Method*>(rec(sb)->methodTable[1 + slot]);
            EXPECT_STREQ(impl->name, im->name);
            EXPECT_STREQ(impl->signature, im->signature);
            EXPECT_FALSE(impl->access & VM_ACC_ABSTRACT) << impl->name;
        }
    }
    // Without this the test would pass with no check made if the interface were absent from the
    // table.
    EXPECT_TRUE(found);
}

TEST_F(VmCore, MonitorsAreRecursiveAndCheckTheOwner) {
    Handle* o = NewObject(env(), gObjectClass);
    MonitorEnter(o);
    MonitorEnter(o);
    EXPECT_TRUE(MonitorExit(env(), o));
    EXPECT_TRUE(MonitorExit(env(), o));
    EXPECT_FALSE(Pending(env()));
    // Two enters are balanced by the two exits above, so the thread no longer owns the monitor:
    // this third exit returns false and raises the exception.
    EXPECT_FALSE(MonitorExit(env(), o));
    ASSERT_TRUE(Pending(env()));
    EXPECT_STREQ(rec(ClassOf(env()->exception))->name, "java/lang/IllegalMonitorStateException");
}

TEST_F(VmCore, LocalReferencesSurviveAFreedTable) {
    VmJniEnv* jni = &env()->jni;
    Handle* o = NewObject(env(), gObjectClass);
    uint32_t first = JniNewLocalRef(jni, o, 0);
    for (int i = 0; i < 100; ++i) JniNewLocalRef(jni, o, 0);
    // The first reference must still read back its object after 100 more have been added, whatever
    // the table had to do to hold them.
    EXPECT_EQ(JniDeref(jni, first), o);
    // Null gets the reference 0, which is why references to objects start at 1.
    EXPECT_EQ(JniNewLocalRef(jni, nullptr, 0), 0u);
    // A caller that empties the frame frees the table with the C library and clears the pointer.
    free(jni->localRefs);
    jni->localRefs = nullptr;
    // The positions are reset along with the pointer; the next call must then make a new table and
    // hand out 1 again.
    jni->top = jni->frameStart = 0;
    uint32_t again = JniNewLocalRef(jni, o, 0);
    EXPECT_EQ(again, 1u);
    EXPECT_EQ(JniDeref(jni, again), o);
}

TEST_F(VmCore, ConstantPoolEntriesBeforeAndAfterResolution) {
    ClassH* cls = FindClass(env(), "java/lang/Thread");
    VmClassRecord* r = rec(cls);
    // Entry 0 of the pool is not a constant but the address of the tag bytes, one per index, so
    // the search below starts at 1.
    auto* tags = reinterpret_cast<uint8_t*>(r->constantPool[0]);
    uint32_t classIndex = 0, interfaceIndex = 0;
    for (uint32_t i = 1; i < r->constantCount; ++i) {
        // The mask drops the top bit of the tag, so that a class constant is found whether or not
        // it has been resolved.
        if ((tags[i] & 0x7F) != VM_CONSTANT_CLASS) continue;
        const char* name = ConstantClassName(r->constantPool, i);
        if (!std::strcmp(name, "java/lang/IllegalThreadStateException")) classIndex = i;
        if (!std::strcmp(name, "java/lang/Runnable")) interfaceIndex = i;
    }
    ASSERT_NE(classIndex, 0u);
    ASSERT_NE(interfaceIndex, 0u);
    EXPECT_EQ(tags[interfaceIndex],
              VM_CONSTANT_CLASS | VM_CONSTANT_RESOLVED);  // declared interface
    // A class that is only mentioned in code is still unresolved here. This holds only as long as
    // nothing run earlier in this VM has resolved it.
    EXPECT_EQ(tags[classIndex], VM_CONSTANT_CLASS);
    // The last argument is a set of accepted kinds, one bit per tag. With only the string bit set
    // a class constant is refused with ClassFormatError; with the class bit, below, it resolves.
    EXPECT_FALSE(ResolveConstant(cls, classIndex, env(), 1u << VM_CONSTANT_STRING));
    EXPECT_STREQ(rec(ClassOf(TakeException(env())))->name, "java/lang/ClassFormatError");
    ASSERT_TRUE(ResolveConstant(cls, classIndex, env(), 1u << VM_CONSTANT_CLASS));
    EXPECT_EQ(tags[classIndex], VM_CONSTANT_CLASS | VM_CONSTANT_RESOLVED);
    EXPECT_STREQ(ConstantClassName(r->constantPool, classIndex),
                 "java/lang/IllegalThreadStateException");
    // After resolution the pool entry itself is the class handle, yet ConstantClassName must still
    // give the name.
    EXPECT_STREQ(rec(reinterpret_cast<ClassH*>(r->constantPool[classIndex]))->name,
                 "java/lang/IllegalThreadStateException");
}

TEST_F(VmCore, LinkVectorHasEveryEntryAndTheVersionWord) {
    for (int i = 0; i < VM_LINK_VECTOR_ENTRIES; ++i) EXPECT_NE(gLinkVector[i], nullptr) << i;
    // Entries for data hold the address of a variable and are read through it; an entry for a
    // function, such as the invoker below, is the function's address itself.
    EXPECT_EQ(*static_cast<uint32_t*>(gLinkVector[VM_LINK_VERSION]), VM_INTERFACE_VERSION);
    EXPECT_EQ(*static_cast<ClassH**>(gLinkVector[VM_LINK_OBJECT_CLASS]), gObjectClass);
    EXPECT_EQ(*static_cast<ClassH**>(gLinkVector[VM_LINK_CLONEABLE_CLASS]), gCloneableClass);
    EXPECT_EQ(gLinkVector[VM_LINK_INTERPRETED_INVOKER],
              reinterpret_cast<void*>(InterpretedInvoker));
    auto newArray = reinterpret_cast<Handle* (*)(int, int)>(gLinkVector[VM_LINK_NEW_ARRAY]);
    // Unlike NewArray with an environment, this entry point reports a negative length by null
    // alone and leaves no exception pending.
    EXPECT_EQ(newArray(VM_T_INT, -3), nullptr);
    EXPECT_FALSE(Pending(env()));
}

// Arena space is not given back, so this test leaves little for any that runs after it; keep it
// last.
TEST_F(VmCore, ExhaustedArenaRaisesOutOfMemoryError) {
    int made = 0;
    while (NewArray(env(), VM_T_BYTE, 64 * 1024)) ++made;
    // 4 MiB hold at most 63 arrays of 64 KiB with their headers. The bounds are wide because the
    // boot and the earlier tests have used part of the space.
    EXPECT_GT(made, 10);
    EXPECT_LT(made, 100);
    ASSERT_EQ(env()->exceptionKind, 1);
    EXPECT_STREQ(rec(ClassOf(env()->exception))->name, "java/lang/OutOfMemoryError");
}
}  // namespace
