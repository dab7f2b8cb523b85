// Tests of the symbol view over constant pools: symbol entries and full-name walks of kept pools
// read from the class library (checked against javap), and reference lines credited through
// array and method types, with referenced members added to the pool.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../../core/tests/TestDirectory.h"
#include "ArrayType.h"
#include "CheckTestEnvironment.h"
#include "ClassEntryEnumerator.h"
#include "ConstantPoolBuilder.h"
#include "FileEntry.h"
#include "FullNameEnumerator.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "PrimitiveType.h"
#include "ScopeEntry.h"
#include "SlotArray.h"
#include "VariableSymbol.h"
#include "ZipStore.h"

#ifndef KAVO_CLASSES_ZIP
#define KAVO_CLASSES_ZIP ""  // no JDK at configure time: no class library
#endif

namespace kavo::test {
namespace {

// An entry as "kind full-name [lines]" ("-" for no lines).
std::string describe(void* element) {
    auto* entry = static_cast<ScopeEntry*>(element);
    std::string s = std::to_string(entry->getSymbol()->getKind()) + " " +
                    entry->getSymbol()->getFullName()->str();
    if (entry->getValue() == nullptr) return s + " -";
    for (int32_t line : entry->getValue()->values()) s += " " + std::to_string(line);
    return s;
}

std::vector<std::string> drain(Enumeration* e) {
    std::vector<std::string> out;
    if (e == nullptr) return out;
    while (e->hasMoreElements()) out.push_back(describe(e->nextElement()));
    EXPECT_EQ(e->nextElement(), nullptr);
    return out;
}

class PoolViewTest : public CheckTest {
  protected:
    ClassSymbol* libraryClass(const char* name) {
        context().classPath = {ZipStore::make(KAVO_CLASSES_ZIP)};
        context().options.keepConstantPool = true;
        ClassSymbol* c = manager().getClass(nm(name));
        context().options.keepConstantPool = false;
        return c;
    }
};

TEST(SlotArrayTest, GrowsSortsAndDropsDuplicates) {
    SlotArray a;
    EXPECT_EQ(a.array.size(), 16u);
    for (int32_t i = 40; i > 0; i--) a.add(i % 20);
    EXPECT_EQ(a.length, 40);
    a.addAll(a);  // appending a list to itself doubles it
    EXPECT_EQ(a.length, 80);
    a.sortUnique();
    ASSERT_EQ(a.length, 20);
    for (int32_t i = 0; i < 20; i++) EXPECT_EQ(a.at(i), i);
}

// Lines recorded on array and method type entries go to the classes they mention; a class met
// only there is added to the pool; referenced members and their owners join the pool; classes of
// one simple name in different packages stay apart.
TEST_F(PoolViewTest, LinesAreCreditedAndReferencedMembersAdded) {
    ClassSymbol* a = declareClass("demo.A", 1);
    ClassSymbol* demoList = declareClass("demo.List", 1);
    ClassSymbol* utilList = declareClass("java.util.List", 1 | 512);
    ClassSymbol* b = declareClass("demo.B", 1);
    ClassSymbol* c = declareClass("demo.C", 1);
    ClassSymbol* k = declareClass("demo.K", 1);
    ClassSymbol* main = declareClass("demo.Main", 1);
    auto* pool = new ConstantPoolBuilder;
    int32_t ia = pool->put(a);
    pool->put(demoList);
    pool->put(utilList);
    Type* intType = TypeEnvironment::typeByTag[TypeTags::kInt];
    int32_t im = pool->put(MethodType::of({b->type, ArrayType::of(c->type)}, intType, nullptr));
    int32_t iarr = pool->put(ArrayType::of(ArrayType::of(c->type)));
    for (auto [index, line] :
         {std::pair{ia, 7}, {ia, 3}, {ia, 7}, {im, 30}, {im, 10}, {im, 30}, {iarr, 5}})
        pool->addReference(index, line);
    main->constantPool = pool;
    VariableSymbol* limit =
        new VariableSymbol(1 | 8 | 16, nm("LIMIT"), IntConstantType::of(TypeTags::kInt, 3), k);
    k->members->enter(limit);
    main->noteReference(limit);

    const ISymbolView* view = main;
    EXPECT_EQ(drain(view->getPoolClassEntries()),
              (std::vector<std::string>{"2 demo.A 3 7", "2 demo.List -", "2 java.util.List -",
                                        "4 demo.K.LIMIT -", "2 demo.K -", "2 demo.B 10 30",
                                        "2 demo.C 5 10 30"}));
    EXPECT_EQ(main->referenced, nullptr);
    struct Case {
        const char* fullName;
        int kind;
        std::vector<std::string> expected;
    } cases[] = {
        {"demo.A", 2, {"2 demo.A 3 7"}},
        {"demo.List", 2, {"2 demo.List -"}},
        {"java.util.List", 2, {"2 java.util.List -"}},
        {"demo.B", 2, {"2 demo.B 10 30"}},
        {"demo.C", 2, {"2 demo.C 5 10 30"}},
        {"demo.K", 2, {"2 demo.K -"}},
        {"demo.B", 8, {}},        // kind must match
        {"other.List", 2, {}},    // simple name present, full name not
        {"demo.Absent", 2, {}},   // name absent
        {"demo.K.LIMIT", 4, {}},  // the class scope holds classes only
    };
    for (const Case& t : cases)
        EXPECT_EQ(drain(view->getPoolEntries(t.kind, nm(t.fullName))), t.expected) << t.fullName;
    // A second walk answers the same: the lists are built once.
    EXPECT_EQ(drain(view->getPoolEntries(2, nm("demo.C"))), cases[4].expected);
}

// A read pool names classes through symbols of its own: lines of a type mentioning the class are
// credited to that entry, not to a second one.
TEST_F(PoolViewTest, KeptPoolCreditsItsOwnClassEntries) {
    ClassSymbol* declared = declareClass("demo.B", 1);
    ClassSymbol* own = ClassSymbol::newClassSymbol(0, nm("B"), declared->owner);
    Type* voidType = TypeEnvironment::typeByTag[TypeTags::kVoid];
    auto* pool = new ConstantPoolBuilder(
        {nullptr, own, MethodType::of({declared->type}, voidType, nullptr)});
    pool->addReference(2, 12);
    ClassSymbol* holder = declareClass("demo.Holder", 1);
    holder->constantPool = pool;
    EXPECT_EQ(drain(holder->getPoolClassEntries()), std::vector<std::string>{"2 demo.B 12"});
    EXPECT_EQ(pool->count, 3);
}

TEST_F(PoolViewTest, NoPoolNoEntries) {
    ClassSymbol* c = declareClass("demo.Plain", 1);
    EXPECT_EQ(c->getPoolClassEntries(), nullptr);
    EXPECT_EQ(c->getPoolEntries(2, nm("java.lang.Object")), nullptr);
}

// Kept pools of library classes: the class entries of a simple name in two packages are told
// apart, and a class's superclass and interfaces are among its entries.
TEST_F(PoolViewTest, LibraryPoolsByFullName) {
    if (std::string(KAVO_CLASSES_ZIP).empty()) GTEST_SKIP() << "no class library";
    struct Case {
        const char* cls;
        const char* fullName;
        int kind;
        size_t count;
    } cases[] = {
        {"java.util.ArrayList", "java.util.AbstractList", 2, 1},
        {"java.util.ArrayList", "java.util.List", 2, 1},
        {"java.util.ArrayList", "java.awt.List", 2, 0},
        {"java.util.ArrayList", "java.util.List", 8, 0},
        {"java.lang.String", "java.lang.Comparable", 2, 1},
        {"java.awt.List", "java.awt.List", 2, 1},
        {"java.awt.List", "java.util.List", 2, 0},
        {"java.lang.Object", "java.lang.Object", 2, 1},
    };
    for (const Case& t : cases) {
        SetUp();
        ClassSymbol* c = libraryClass(t.cls);
        ASSERT_NE(c->constantPool, nullptr) << t.cls;
        std::vector<std::string> found = drain(c->getPoolEntries(t.kind, nm(t.fullName)));
        EXPECT_EQ(found.size(), t.count) << t.cls << " " << t.fullName;
        for (const std::string& f : found)
            EXPECT_EQ(f, std::to_string(t.kind) + " " + t.fullName + " -");
    }
}

#ifndef _WIN32
// javap lists the class and member-reference entries of class files (library classes taken out of
// the archive by unzip, and javac's classes with code); the view yields the same symbols in the
// same order.
TEST_F(PoolViewTest, PoolEntriesMatchJavap) {
    if (std::string(KAVO_CLASSES_ZIP).empty()) GTEST_SKIP() << "no class library";
    if (std::system("javap -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no javap";
    TestDirectory dir;
    const std::vector<std::string> library = {"java/util/ArrayList", "java/lang/Thread",
                                              "java/io/File"};
    std::string unzip = "unzip -q -o " + std::string(KAVO_CLASSES_ZIP) + " -d " + dir.file("");
    std::string files;
    for (const std::string& n : library) {
        unzip += " " + n + ".class";
        files += " " + dir.file(n + ".class");
    }
    if (std::system((unzip + " > /dev/null 2>&1").c_str()) != 0) GTEST_SKIP() << "no unzip";
    const std::string javac = std::string(KAVO_TEST_DATA) + "/javac/";
    for (const char* n : {"Outer", "Outer$1Local"}) files += " '" + javac + n + ".class'";
    std::string listing = dir.file("javap.txt");
    ASSERT_EQ(std::system(("javap -v" + files + " > " + listing + " 2>&1").c_str()), 0);
    // Per class file, in order: the expected entries.
    std::vector<std::vector<std::string>> expected;
    std::ifstream in(listing);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("Classfile ")) expected.emplace_back();
        std::istringstream words(line);
        std::string index, eq, kind;
        words >> index >> eq >> kind;
        if (index.empty() || index[0] != '#' || eq != "=" || expected.empty()) continue;
        std::string comment = line.substr(line.find("// ") + 3);
        int k = kind == "Class"                                       ? 2
                : kind == "Fieldref"                                  ? 4
                : kind == "Methodref" || kind == "InterfaceMethodref" ? 8
                                                                      : 0;
        if (k == 0 || comment[0] == '"') continue;  // not a symbol, or an array class
        if (k != 2) comment = comment.substr(0, comment.find(':'));
        std::string full;
        for (char ch : comment)
            if (ch != '"') full += ch == '/' ? '.' : ch;
        expected.back().push_back(std::to_string(k) + " " + full + " -");
    }
    std::vector<std::string> names;
    for (std::string n : library) {
        for (char& ch : n)
            if (ch == '/') ch = '.';
        names.push_back(n);
    }
    names.insert(names.end(), {"Outer", "Outer$1Local"});
    ASSERT_EQ(expected.size(), names.size());
    for (size_t i = 0; i < names.size(); i++) {
        SetUp();
        context().classPath = {FileEntry::make(javac), ZipStore::make(KAVO_CLASSES_ZIP)};
        context().options.keepConstantPool = true;
        ClassSymbol* c = manager().getClass(nm(names[i]));
        context().options.keepConstantPool = false;
        EXPECT_GE(expected[i].size(), 5u) << names[i];
        EXPECT_EQ(drain(c->getPoolClassEntries()), expected[i]) << names[i];
    }
}
#endif

}  // namespace
}  // namespace kavo::test
