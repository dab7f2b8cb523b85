// The Java symbol table over a fake virtual machine: files, classes, line tables, positions,
// fields, locals and the guards against records that name each other.
#include <gtest/gtest.h>

#include <cstddef>

#include "FakeJavaVm.h"
#include "JavaSymbols.h"
#include "JavaValues.h"

using namespace dbk;
using namespace dbktest;

// Where the virtual machine's records are 32-bit, the kernel's offsets are the VM's own.
#if UINTPTR_MAX == 0xFFFFFFFFu
#include "javavm/VmRecords.h"
// Each assert compares a record layout with the offset the kernel reads at, so a field moved in
// VmRecords.h stops the build instead of making every read land on a neighbouring field. The guard
// around them is needed because wider pointers would shift the offsets of the native structs.
static_assert(offsetof(VmClassRecord, name) == kClassName);
static_assert(offsetof(VmClassRecord, sourceFile) == kClassSourceFile);
static_assert(offsetof(VmClassRecord, super) == kClassSuper);
static_assert(offsetof(VmClassRecord, self) == kClassSelf);
static_assert(offsetof(VmClassRecord, constantPool) == kClassPool);
static_assert(offsetof(VmClassRecord, methods) == kClassMethods);
static_assert(offsetof(VmClassRecord, fields) == kClassFields);
static_assert(offsetof(VmClassRecord, interfaceIndexes) == kClassInterfaces);
static_assert(offsetof(VmClassRecord, methodCount) == kClassMethodCount);
static_assert(offsetof(VmClassRecord, fieldCount) == kClassFieldCount);
static_assert(offsetof(VmClassRecord, interfaceCount) == kClassInterfaceCount);
static_assert(offsetof(VmClassRecord, access) == kClassAccess);
static_assert(offsetof(VmClassRecord, state) == kClassFlags);
static_assert(VM_CLASS_NEVER_COMPILE == kClassWantsBreakpoints);
// The stride matters as much as the offsets: records lie in arrays and are reached as index times
// stride, so a wrong size would spoil every record but the first.
static_assert(VM_METHOD_RECORD_SIZE == kMethodStride);
static_assert(offsetof(VmMethodRecord, name) == kMethodName);
static_assert(offsetof(VmMethodRecord, code) == kMethodCode);
static_assert(offsetof(VmMethodRecord, lineTable) == kMethodLines);
static_assert(offsetof(VmMethodRecord, localTable) == kMethodLocals);
static_assert(offsetof(VmMethodRecord, lineCount) == kMethodLineCount);
static_assert(offsetof(VmMethodRecord, localCount) == kMethodLocalCount);
static_assert(VM_FIELD_RECORD_SIZE == kFieldStride);
static_assert(offsetof(VmFieldRecord, signature) == kFieldDescriptor);
static_assert(offsetof(VmFieldRecord, name) == kFieldName);
static_assert(offsetof(VmFieldRecord, access) == kFieldAccess);
static_assert(offsetof(VmFieldRecord, value) == kFieldValue);
static_assert(offsetof(VmFrame, locals) == kFrameLocals);
static_assert(offsetof(VmFrame, previous) == kFrameCaller);
static_assert(offsetof(VmFrame, lastPc) == kFramePc);
static_assert(offsetof(VmFrame, method) == kFrameMethod);
static_assert(offsetof(VmThreadRecord, threadId) == kThreadOsId);
static_assert(offsetof(VmThreadRecord, next) == kThreadNext);
static_assert(sizeof(VmThreadRecord) == kThreadRecordBytes);
#endif

namespace {

// Stands in for the kernel's side of the symbol table. It logs each callback in call order for the
// tests to compare, and answers every breakpoint question with want, which is 0 unless a test sets
// it.
struct Host : JavaClassHost {
    int32_t want = 0;
    std::vector<std::string> asked;
    std::vector<std::pair<std::string, uint32_t>> internal;
    std::vector<std::string> planted;
    int32_t wantClassBreakpoints(int32_t n, const std::string& name) override {
        // Number and name go into one string, so a single vector comparison checks the numbering,
        // the names and the order of the questions together.
        asked.push_back(std::to_string(n) + ":" + name);
        return want;
    }
    void setInternalBreakpoint(JavaSourceFile* f, uint32_t line) override {
        // Keeps the path by value rather than the file pointer, so the log can be compared without
        // the table.
        internal.push_back({f->path, line});
    }
    void plantSourceBreakpoints(const std::string& path) override { planted.push_back(path); }
};

// Member order is construction order: b and files are initialised from vm and host, so those two
// must stay declared before their users. Destruction runs the other way, which lets the table go
// before the memory and the host it was given.
struct Fixture : ::testing::Test {
    FakeJavaVm vm;
    FakeClassBuilder b{vm};
    Host host;
    JavaFiles files{vm, &host};
};

using JavaSymbols = Fixture;

// The path is the package with backslashes plus the source file's name, so a/b/C and a/b/Helper
// both give a\b\C.java and share one file object. Files and classes are numbered separately from
// 1: Helper is class 2 in file 1, and Top is class 3 in file 2.
TEST_F(JavaSymbols, ClassesOfOneSourceShareTheFileAndPackagesBecomeFolders) {
    ClassSpec c1{"a/b/C"};
    ClassSpec c2{"a/b/Helper"};  // same source file C.java
    ClassSpec c3{"Top", "Top.java"};
    JavaClass* k1 = files.addClass(b.build(c1).record);
    JavaClass* k2 = files.addClass(b.build(c2).record);
    JavaClass* k3 = files.addClass(b.build(c3).record);
    ASSERT_TRUE(k1 && k2 && k3);
    EXPECT_EQ(k1->name, "a.b.C");
    EXPECT_EQ(k1->file->path, "a\\b\\C.java");
    EXPECT_EQ(k1->file, k2->file);
    EXPECT_EQ(k1->file->number, 1);
    EXPECT_EQ(k3->file->path, "Top.java");
    EXPECT_EQ(k3->file->number, 2);
    EXPECT_EQ(files.files().size(), 2u);
    EXPECT_EQ(k2->number, 2);
    // Asked in arrival order with the class numbers; every arrival lets breakpoints plant.
    EXPECT_EQ(host.asked, (std::vector<std::string>{"1:a.b.C", "2:a.b.Helper", "3:Top"}));
    EXPECT_EQ(host.planted.size(), 3u);
    // The lookup takes a path from another folder tree and in another case: top.JAVA under D:\src
    // finds Top.java, and C.java under /home/x finds a\b\C.java although none of the folders
    // agree.
    EXPECT_EQ(files.fileNumberOf("D:\\src\\top.JAVA"), 2);
    EXPECT_EQ(files.fileNumberOf("/home/x/C.java"), 1);
}

// The second report of a record hands back the existing class and asks the host nothing, so class
// numbers and pointers held by others stay as they were.
TEST_F(JavaSymbols, AClassReportedTwiceIsAddedOnce) {
    FakeClass c = b.build({"Twice", "Twice.java"});
    JavaClass* first = files.addClass(c.record);
    EXPECT_EQ(files.addClass(c.record), first);
    EXPECT_EQ(files.classes().size(), 1u);
    EXPECT_EQ(host.asked.size(), 1u);
}

TEST_F(JavaSymbols, WantedBreakpointsOrTheFlagIntoTheVmsWord) {
    host.want = 1;
    ClassSpec s{"W", "W.java"};
    s.flags = 0x0003;  // initialised and linked, set by the VM
    FakeClass c = b.build(s);
    files.addClass(c.record);
    uint16_t flags;
    vm.readRaw(c.record + kClassFlags, &flags, 2);
    // 0x0003 | 0x0080 = 0x0083. Storing the breakpoint bit alone would wipe the two state bits
    // that the virtual machine itself keeps in this word.
    EXPECT_EQ(flags, 0x0083);
    // An interface is never asked.
    ClassSpec i{"I", "I.java"};
    // In class file access flags 0x601 is public, interface and abstract. The count of questions
    // below therefore stays at the one asked for W.
    i.access = 0x601;
    files.addClass(b.build(i).record);
    EXPECT_EQ(host.asked.size(), 1u);
}

TEST_F(JavaSymbols, LineTablesGiveStartEndAndTheFirstEntryOfALine) {
    ClassSpec s{"L", "L.java"};
    s.methods.push_back({"run", {{0, 5}, {4, 7}, {9, 7}, {12, 8}}});
    s.methods.push_back({"back", {{0, 20}, {3, 18}, {6, 21}}});  // out of order
    s.methods.push_back({"tail", {{0, 30}, {2, 31}, {5, 29}}});  // last entry below: in order
    FakeClass c = b.build(s);
    JavaClass* k = files.addClass(c.record);
    JavaMethod* run = k->methods[0].get();
    EXPECT_EQ(run->startLine, 5u);
    EXPECT_EQ(run->endLine, 8u);
    EXPECT_FALSE(run->outOfOrder);
    EXPECT_TRUE(k->methods[1]->outOfOrder);
    EXPECT_FALSE(k->methods[2]->outOfOrder);
    JavaCodePos p = files.positionToCode(k->file->number, 7);
    EXPECT_EQ(p.method, run);
    EXPECT_EQ(p.address, c.code[0] + 4);
    EXPECT_EQ(run->lineOf(c.code[0] + 10), 7u);
    EXPECT_EQ(run->lineOf(c.code[0] + 12), 8u);
    EXPECT_EQ(run->lineOf(c.code[0] - 1), 0u);
    EXPECT_EQ(files.methodByRecord(c.methodRecords[1]), k->methods[1].get());
}

TEST_F(JavaSymbols, AConstructorIsAlwaysOutOfOrderSoTheSearchGoesOn) {
    ClassSpec s{"K", "K.java"};
    s.methods.push_back({"<init>", {{0, 3}, {4, 10}}});   // spans line 6 without code there
    s.methods.push_back({"m", {{0, 6}, {2, 7}}});
    FakeClass c = b.build(s);
    JavaClass* k = files.addClass(c.record);
    EXPECT_TRUE(k->methods[0]->outOfOrder);
    JavaCodePos p = files.positionToCode(k->file->number, 6);
    EXPECT_EQ(p.method, k->methods[1].get());
    EXPECT_EQ(p.address, c.code[1]);
    // An ordinary method that spans the line without code ends the search without an address.
    ClassSpec s2{"K2", "K2.java"};
    s2.methods.push_back({"a", {{0, 3}, {4, 10}}});
    s2.methods.push_back({"b", {{0, 6}}});
    JavaClass* k2 = files.addClass(b.build(s2).record);
    p = files.positionToCode(k2->file->number, 6);
    EXPECT_EQ(p.method, k2->methods[0].get());
    EXPECT_EQ(p.address, 0u);
}

TEST_F(JavaSymbols, TheMainClassGetsAnInternalBreakpointOnMainsFirstLine) {
    // The name has to be set before the class arrives, because addClass makes the comparison and
    // requests the breakpoint during the call.
    files.mainClassName = "demo.hello";  // compared without regard to case
    ClassSpec s{"demo/Hello", "Hello.java"};
    s.methods.push_back({"<init>", {{0, 1}}});
    s.methods.push_back({"main", {{0, 4}, {5, 6}}});
    FakeClass c = b.build(s);
    JavaClass* k = files.addClass(c.record);
    EXPECT_EQ(files.mainClass, k);
    EXPECT_EQ(k->wantsBreakpoints, 1);
    ASSERT_EQ(host.internal.size(), 1u);
    EXPECT_EQ(host.internal[0], (std::pair<std::string, uint32_t>{"demo\\Hello.java", 4}));
    uint16_t flags;
    vm.readRaw(c.record + kClassFlags, &flags, 2);
    EXPECT_EQ(flags & 0x80, 0x80);
    // The applet's class gets one on init.
    files.appletClassName = "Ap";
    ClassSpec a{"Ap", "Ap.java"};
    a.methods.push_back({"init", {{0, 9}}});
    files.addClass(b.build(a).record);
    ASSERT_EQ(host.internal.size(), 2u);
    EXPECT_EQ(host.internal[1].second, 9u);
    // The applet's class gets its breakpoint without replacing the main class found earlier.
    EXPECT_EQ(files.mainClass, k);
}

TEST_F(JavaSymbols, UntrustedCountsAreBoundedAndUnreadableTablesCountAsEmpty) {
    ClassSpec s{"Big", "Big.java"};
    s.methods.push_back({"m", {{0, 1}, {2, 2}}});
    FakeClass c = b.build(s);
    // 0x20000001 entries of 8 bytes make 0x100000008, which is 8 in 32 bits. A size check in
    // 32-bit arithmetic would see one harmless entry, so the count has to be bounded before or
    // without the multiplication.
    vm.put32(c.methodRecords[0] + kMethodLineCount, 0x20000001);  // x 8 wraps 32 bits
    vm.put16(c.record + kClassMethodCount, 60000);                 // array holds one record
    JavaClass* k = files.addClass(c.record);
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->methods[0]->lines.empty());
    EXPECT_LE(k->methods.size(), 2u);
    // A local table with 2^31 entries is none.
    vm.put32(c.methodRecords[0] + kMethodLocalCount, 0x80000000u);
    // The table address points at memory that does exist, so it is the count that must cause the
    // refusal.
    vm.put32(c.methodRecords[0] + kMethodLocals, c.pool);
    EXPECT_EQ(files.localsOf(k->methods[0].get()), nullptr);
    // addClass answers null for this address, so its result has to be tested before use.
    EXPECT_EQ(files.addClass(0x7FFFFF00), nullptr);
}

TEST_F(JavaSymbols, SuperclassCyclesAndInterfacesNamingEachOtherEnd) {
    ClassSpec a{"A", "A.java"}, bb{"B", "B.java"};
    FakeClass ca = b.build(a), cb = b.build(bb);
    // The superclass words are patched after building because each class needs the handle of the
    // other, which exists only once both are built.
    vm.put32(ca.record + kClassSuper, cb.handle);
    vm.put32(cb.record + kClassSuper, ca.handle);
    JavaClass* ka = files.addClass(ca.record);
    JavaClass* kb = files.addClass(cb.record);
    EXPECT_EQ(files.superclass(ka), kb);
    EXPECT_EQ(files.isAncestor("B", "A"), 1);
    EXPECT_EQ(files.isAncestor("A", "B"), 1);  // the cycle, walked once
    // The search for a name that is not there has to walk the whole chain, so without a guard
    // against repeats it would circle between A and B for ever.
    EXPECT_EQ(files.isAncestor("Z", "A"), 0);
    // Two interfaces that name each other, each with a constant.
    ClassSpec i1{"I1", "I1.java"}, i2{"I2", "I2.java"};
    i1.access = i2.access = 0x601;
    i1.fields.push_back({"X", "I", 0x19, 1});
    i2.fields.push_back({"Y", "I", 0x19, 2});
    // Any value will do here: it only makes the builder reserve the constant pool entry, whose
    // word at pool + 4 is overwritten once I2 has a handle.
    i1.interfaces = {0x7000};  // replaced by I2's handle below
    FakeClass f1 = b.build(i1);
    i2.interfaces = {f1.handle};
    FakeClass f2 = b.build(i2);
    vm.put32(f1.pool + 4, f2.handle);
    files.addClass(f1.record);
    files.addClass(f2.record);
    ClassSpec user{"U", "U.java"};
    user.interfaces = {f1.handle};
    FakeClass cu = b.build(user);
    JavaClass* ku = files.addClass(cu.record);
    JavaValues values(files);
    JavaVarInfo cv = JavaValues::classValue(ku);
    // U leads to I1, I1 to I2 and I2 back to I1. The walk has to remember the interfaces it has
    // visited, or it would count X and Y again on each round.
    EXPECT_EQ(values.memberCount(cv), 2u);  // X and Y once each
    // An interface entry that is not a resolved class means no interfaces at all.
    vm.put8(vm.get32(cu.pool) + 1, 7);
    // The count above already had the interfaces read and kept. Setting the state back to -1 drops
    // that answer, so the changed pool entry is looked at.
    ku->interfaceState = -1;
    EXPECT_TRUE(files.interfacesOf(ku).empty());
}

TEST_F(JavaSymbols, FieldTablesPutStaticsLastWithTheirLocations) {
    ClassSpec s{"F", "F.java"};
    s.fields.push_back({"si", "I", 0x8, 42});
    s.fields.push_back({"a", "I", 0x0, 0});
    s.fields.push_back({"sl", "J", 0x8, 0x12345678});
    s.fields.push_back({"o", "Ljava/lang/Object;", 0x0, 4});
    s.fields.push_back({"K", "Ljava/lang/String;", 0x18, 0x5000});
    FakeClass c = b.build(s);
    JavaClass* k = files.addClass(c.record);
    // Statics move behind the instance fields while both groups keep their own order, so si, a,
    // sl, o, K becomes a, o, si, sl, K. Indexes into this list are therefore not indexes into the
    // virtual machine's field array.
    ASSERT_TRUE(files.readFields(k));
    ASSERT_EQ(k->fieldCount, 5);
    EXPECT_EQ(k->staticCount, 3);
    std::vector<std::string> names;
    for (auto& f : k->fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "o", "si", "sl", "K"}));
    // Descriptors are stored with dots for slashes and without the closing semicolon, and
    // comparisons elsewhere must use that form.
    EXPECT_EQ(k->fields[1].descriptor, "Ljava.lang.Object");
    EXPECT_EQ(k->fields[1].flags, 0x100);
    // For an instance field the location is its offset within the object, not an address. Statics
    // below have addresses or a handle instead: an int lives in its own record, and a long does
    // not fit that word, which then holds the address of its value.
    EXPECT_EQ(k->fields[1].location, 4u);
    EXPECT_EQ(k->fields[2].location, c.fieldArray + kFieldValue);  // the value's own word
    EXPECT_EQ(k->fields[3].location, 0x12345678u);                 // a long's value address
    EXPECT_EQ(k->fields[4].location, 0x5000u);                     // a String constant's handle
    EXPECT_TRUE(k->fields[4].locationIsHandle);
}

TEST_F(JavaSymbols, LocalsWithRepeatedNamesFollowTheSameNameRule) {
    ClassSpec s{"V", "V.java"};
    MethodSpec m{"m", {{0, 1}}};
    // The numbers are start and length, so the first i covers offsets 2 to 11, the second 14 to
    // 23, and s covers 30 to 34.
    m.locals = {{0, 40, "this", "LV;", 0},
                {2, 10, "i", "I", 1},
                {14, 10, "i", "I", 1},
                {30, 5, "s", "Ljava/lang/String;", 2}};
    s.methods.push_back(m);
    FakeClass c = b.build(s);
    JavaClass* k = files.addClass(c.record);
    JavaLocalVarCache* cache = files.localsOf(k->methods[0].get());
    ASSERT_TRUE(cache);
    ASSERT_EQ(cache->vars.size(), 4u);
    // Only the first variable of each name counts as distinct. The order this, i, i, s becomes
    // this, i, s, i, so the first three entries list each name once.
    EXPECT_EQ(cache->distinct, 3u);
    EXPECT_EQ(cache->vars[3].name, "i");  // the repeated one moved behind
    EXPECT_EQ(cache->vars[1].flags, 0x600);
    EXPECT_EQ(cache->vars[2].flags, 0x500);
    EXPECT_EQ(cache->vars[2].descriptor, "Ljava.lang.String");
    uint32_t code = c.code[0];
    // find answers even where no range covers the offset. At offset 12 the first i has just ended,
    // as 2 + 10 is exclusive, and the second is taken although it starts at 14. At offset 0 the
    // first one is taken.
    struct Case {
        uint32_t at;
        int want;  // index into the cache
    } cases[] = {
        {code + 3, 1},   // inside the first i
        {code + 15, 3},  // inside the second
        {code + 12, 3},  // between them: the later start displaces the first
        {code + 30, 3},  // past both: the later one
        {code + 0, 1},   // before both
    };
    for (const Case& t : cases) EXPECT_EQ(cache->find("i", t.at), t.want) << t.at - code;
    // covering has no such fallback: one byte before its start s is not found, while find would
    // still give a variable of that name.
    EXPECT_EQ(cache->covering("s", code + 29), -1);
    EXPECT_EQ(cache->covering("s", code + 30), 2);
    EXPECT_EQ(cache->find("nope", code), -1);
}

}  // namespace
