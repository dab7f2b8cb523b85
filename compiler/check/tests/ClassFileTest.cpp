// Tests of the class-file writer and reader: round trips checked by javap, crafted and truncated
// files, class files of another compiler, the generated class library, and the writer's limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../core/tests/TestDirectory.h"
#include "ArrayType.h"
#include "CheckTestEnvironment.h"
#include "ClassFormatFault.h"
#include "ClassNaming.h"
#include "CodeBuffer.h"
#include "Console.h"
#include "ConstantPoolBuilder.h"
#include "FileEntry.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "PrimitiveType.h"
#include "RuntimeProperties.h"
#include "StoreBase.h"
#include "TypeList.h"
#include "VariableSymbol.h"
#include "ZipStore.h"

#ifndef KAVO_CLASSES_ZIP
// Drives the class-file writer and reader against each other: symbols built in memory are written
// to a byte sink, and the bytes are read into a fresh class world and compared. Other tests patch,
// cut or overfill the data and expect a ClassFormatFault, or load classes from directories and a
// zip. Two kinds of state outlive a single step: the class tables, which SetUp clears even in
// mid-test when read calls it, and the pool slots kept on written objects, which resetAllSlots
// clears.
#define KAVO_CLASSES_ZIP ""  // no JDK at configure time: no class library
#endif

namespace kavo::test {
namespace {

using TypeTags::kInt;

// A write sink that keeps what the writer hands it.
class Capture : public StoreBase {
  public:
    Bytes bytes;
    // Replaces what was kept before, so bytes holds the latest write and stays empty if the writer
    // throws before it hands anything over.
    void write(std::span<const uint8_t> b) override { bytes.assign(b.begin(), b.end()); }
    std::string toString() override { return "capture"; }
};

Type* basic(int tag) {
    return TypeEnvironment::typeByTag[tag];
}

class ClassFileTest : public CheckTest {
  protected:
    // demo.Sample: public abstract, with a constant field of each kind, a deprecated array
    // field, an abstract method with throws, a deprecated method and a source-file name.
    ClassSymbol* sample() {
        // The class path is empty after SetUp, so the classes that the sample names are declared
        // by hand instead of being loaded.
        ClassSymbol* object = declareClass("java.lang.Object", 1);
        ClassSymbol* ioException = declareClass("java.io.IOException", 1);
        ClassSymbol* interrupted = declareClass("java.lang.InterruptedException", 1);
        ClassSymbol* string = declareClass("java.lang.String", 1);
        ClassSymbol* c = declareClass("demo.Sample", 1 | 1024);
        c->superclass = object;
        c->sourceFileName = nm("Sample.java");
        auto field = [&](const char* name, int flags, Type* type) {
            c->members->enter(new VariableSymbol(flags, nm(name), type, c));
        };
        // The flags are access bits of the class-file format: 1 public, 8 static and 16 final. The
        // constant's value is carried by the field's type, so there is no separate initialiser to
        // set.
        field("LIMIT", 1 | 8 | 16, IntConstantType::of(kInt, 7));
        // This is -1099511627776, which does not fit in 32 bits: the high word is 0xFFFFFF00 and
        // the low word 0, so swapped or lost halves would show.
        field("BIG", 1 | 8 | 16, LongConstantType::of(TypeTags::kLong, -(int64_t{1} << 40)));
        field("HALF", 1 | 8 | 16, DoubleConstantType::of(TypeTags::kDouble, 0.5));
        field("RATE", 1 | 8 | 16, FloatConstantType::of(TypeTags::kFloat, 1.25f));
        // The last character takes two bytes in UTF-8, so the text has 4 characters but 5 bytes,
        // and a length counted in characters would cut it short.
        field("GREETING", 1 | 8 | 16, StringConstantType::of(TypeTags::kClass, u"hi \u00e9"));
        // The file records deprecation as an attribute and not in this bit, which is why the
        // reader is later expected to set kDeprecatedClassFile instead.
        field("old", 1 | SymbolFlags::kDeprecated, ArrayType::of(basic(kInt)));
        TypeList* thrown =
            new TypeList(ioException->type, new TypeList(interrupted->type, nullptr));
        c->members->enter(
            new MethodSymbol(1 | 1024, nm("run"),
                             MethodType::of({basic(kInt), ArrayType::of(string->type)},
                                            basic(TypeTags::kVoid), thrown),
                             c));
        c->members->enter(new MethodSymbol(1 | 1024 | SymbolFlags::kDeprecated, nm("legacy"),
                                           MethodType::of({}, string->type, nullptr), c));
        return c;
    }

    // Keeps a pool that the test has already filled and makes a new one otherwise. When the writer
    // throws, the reset below is skipped, so a test that expects a fault has to clear the slots
    // itself.
    Bytes write(ClassSymbol* c) {
        if (c->constantPool == nullptr) c->constantPool = new ConstantPoolBuilder;
        auto out = std::make_shared<Capture>();
        manager().writeClassFile(c, out);
        SlotObject::resetAllSlots();
        return out->bytes;
    }

    // Reads the bytes as the class of that full name in a fresh class world.
    ClassSymbol* read(const std::string& fullName, Bytes bytes) {
        // Drops the class table, nested classes and options of the written class, so what the
        // reader finds comes from the bytes. Symbols held from before this call belong to the old
        // world.
        SetUp();
        ClassSymbol* c = manager().enterClass(nm(fullName));
        context().classes[c->fullName()] = c;
        manager().readClassBytes(c, std::move(bytes));
        return c;
    }

    // Turns the outcome into text that can be compared: the fault's message, or "(read)" on
    // success. An exception of another type is not caught and fails the test.
    std::string readError(const std::string& fullName, Bytes bytes) {
        try {
            read(fullName, std::move(bytes));
        } catch (const ClassFormatFault& e) {
            return e.what();
        }
        return "(read)";
    }
};

Symbol* member(ClassSymbol* c, const char* name) {
    // A miss is told by a null scope on the returned symbol, not by a null pointer, so the result
    // is turned into null here for the callers.
    Symbol* s = c->members->lookup(nm(name));
    return s->scope != nullptr ? s : nullptr;
}

TEST_F(ClassFileTest, WrittenClassReadsBackEqual) {
    Bytes bytes = write(sample());
    ClassSymbol* c = read("demo.Sample", bytes);
    EXPECT_EQ(c->flags, 1 | 1024);
    ASSERT_NE(c->superclass, nullptr);
    EXPECT_EQ(c->superclass->fullName()->str(), "java.lang.Object");
    EXPECT_EQ(c->sourceFileName->str(), "Sample.java");
    struct Expect {
        const char* name;
        std::string sig;
        int flags;
    } expected[] = {
        {"LIMIT", "I", 1 | 8 | 16},
        {"BIG", "J", 1 | 8 | 16},
        {"HALF", "D", 1 | 8 | 16},
        {"RATE", "F", 1 | 8 | 16},
        {"GREETING", "Ljava/lang/String;", 1 | 8 | 16},
        {"old", "[I", 1 | SymbolFlags::kDeprecatedClassFile},
        {"run", "(I[Ljava/lang/String;)V", 1 | 1024},
        {"legacy", "()Ljava/lang/String;", 1 | 1024 | SymbolFlags::kDeprecatedClassFile},
    };
    for (const auto& e : expected) {
        Symbol* s = member(c, e.name);
        // Stops the test when a member is absent, since the next checks dereference it.
        ASSERT_NE(s, nullptr) << e.name;
        EXPECT_EQ(s->type->typeSig(), e.sig) << e.name;
        EXPECT_EQ(s->flags, e.flags) << e.name;
    }
    EXPECT_EQ(static_cast<PrimitiveType*>(member(c, "LIMIT")->type)->intValue(), 7);
    EXPECT_EQ(static_cast<PrimitiveType*>(member(c, "BIG")->type)->longValue(),
              -(int64_t{1} << 40));
    EXPECT_EQ(static_cast<PrimitiveType*>(member(c, "HALF")->type)->doubleValue(), 0.5);
    EXPECT_EQ(static_cast<PrimitiveType*>(member(c, "RATE")->type)->floatValue(), 1.25f);
    EXPECT_EQ(static_cast<PrimitiveType*>(member(c, "GREETING")->type)->stringValue(),
              u"hi \u00e9");
    // The reader builds the thrown list by putting each class in front: reverse file order.
    std::vector<std::string> thrown;
    for (TypeList* l = member(c, "run")->type->thrownTypes(); l; l = l->tail)
        thrown.push_back(l->head->typeSymbol->fullName()->str());
    EXPECT_EQ(thrown,
              (std::vector<std::string>{"java.lang.InterruptedException", "java.io.IOException"}));
    // Members are written and read in declaration order (the scope lists the newest first).
    std::vector<std::string> order;
    for (Symbol* s = c->members->elements(); s; s = s->nextInScope)
        order.insert(order.begin(), s->name->str());
    EXPECT_EQ(order, (std::vector<std::string>{"LIMIT", "BIG", "HALF", "RATE", "GREETING", "old",
                                               "run", "legacy"}));
}

#ifndef _WIN32
// javap, the JDK's own class-file printer, reads what the writer wrote.
TEST_F(ClassFileTest, JavapShowsVersionAndAttributes) {
    // The redirections in these commands are written for a POSIX shell, which is why the test is
    // left out on Windows.
    if (std::system("javap -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no javap";
    TestDirectory dir;
    Bytes bytes = write(sample());
    std::string path = dir.file("Sample.class");
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // javap opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::string listing = dir.file("javap.txt");
    ASSERT_EQ(std::system(("javap -v -p -constants " + path + " > " + listing + " 2>&1").c_str()),
              0);
    std::ifstream in(listing);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The throws clause is expected in file order here, IOException first, while the list built by
    // the reader runs the other way round.
    for (const char* needle : {"minor version: 3", "major version: 45",
                               "public abstract class demo.Sample", "ConstantValue: int 7",
                               "ConstantValue: long -1099511627776l", "ConstantValue: double 0.5d",
                               "ConstantValue: float 1.25f", "ConstantValue: String hi \u00e9",
                               "throws java.io.IOException, java.lang.InterruptedException",
                               "Exceptions:", "Deprecated: true", "SourceFile: \"Sample.java\""})
        EXPECT_NE(text.find(needle), std::string::npos) << needle << "\n" << text;
}
#endif

// Patches overwrite bytes in place and leave the length alone. Offset 0 is the magic number, 4 the
// minor and then the major version, and 10 the tag of the first pool entry; {0, 2, 0, 45}
// therefore reads as 45.2. Minor version 4 is accepted although the message for refused versions
// names 45.3.
TEST_F(ClassFileTest, CraftedFilesGiveFormatErrors) {
    const Bytes good = write(sample());
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> patch;
        std::string expected;
    } cases[] = {
        {"magic", 0, {0xCA, 0xFE, 0xBA, 0xBF}, "bad class file"},
        {"version 46.0", 4, {0, 0, 0, 46}, "class file has wrong version 46.0, should be 45.3"},
        {"version 45.2", 4, {0, 2, 0, 45}, "class file has wrong version 45.2, should be 45.3"},
        {"version 45.4 is read", 4, {0, 4, 0, 45}, "(read)"},
        {"pool tag 13", 10, {13}, "bad constant pool tag: 13 at 10"},
        {"pool tag 0", 10, {0}, "bad constant pool tag: 0 at 10"},
    };
    for (const auto& c : cases) {
        Bytes b = good;
        std::copy(c.patch.begin(), c.patch.end(), b.begin() + static_cast<ptrdiff_t>(c.at));
        EXPECT_EQ(readError("demo.Sample", b), c.expected) << c.what;
    }
    EXPECT_EQ(readError("demo.Other", good),
              "class file: demo.Other contains wrong class: demo.Sample");
    // read puts demo.Other in the class table before it parses the bytes, so a count of 0 shows
    // that the failed read took the entry out again.
    EXPECT_EQ(context().classes.count(nm("demo.Other")), 0u);
}

// The pool index of this class, the super class and the first field's name: each pointed outside
// the pool, at slot 0 or at an entry of the wrong kind gives a format error, never a crash.
TEST_F(ClassFileTest, BadPoolIndexesAreRefused) {
    const Bytes good = write(sample());
    // Find the end of the pool by reading it the way the reader does.
    size_t pos = 10;
    // The stored count is one more than the highest index, so entries run from 1 to count - 1 and
    // count itself is the first index outside the pool.
    int count = good[8] << 8 | good[9];
    // The tag gives the size of what follows: a Utf8 entry has a two-byte length and that many
    // bytes, Class and String entries have 2 bytes, and the rest here 4. Longs and doubles have 8
    // bytes and also use up two indexes, hence the extra step of i; without it the walk would run
    // past the end of the pool.
    for (int i = 1; i < count; i++) {
        int tag = good[pos++];
        if (tag == 1)
            pos += 2 + (good[pos] << 8 | good[pos + 1]);
        else if (tag == 5 || tag == 6)
            pos += 8, i++;
        else if (tag == 7 || tag == 8)
            pos += 2;
        else
            pos += 4;
    }
    // Two bytes of access flags follow the pool, then the indexes of this class and of its super
    // class, two bytes each.
    const size_t thisClass = pos + 2, superClass = pos + 4;
    for (size_t at : {thisClass, superClass}) {
        for (int index : {count, 0xFFFF, 1 /* a Utf8 entry or not a Class */}) {
            Bytes b = good;
            b[at] = static_cast<uint8_t>(index >> 8);
            b[at + 1] = static_cast<uint8_t>(index);
            std::string error = readError("demo.Sample", b);
            // When entry 1 happens to be a Class entry (tag 7), index 1 is of the right kind and
            // need not give this message, so that combination is passed over.
            if (good[10] == 7 && index == 1) continue;
            EXPECT_EQ(error, "bad constant pool index: " + std::to_string(index))
                << at << " " << index;
        }
    }
}

// Cuts the file at each length from 0 to one byte short of the whole. The message depends on where
// the cut falls, so the test asks only that a format fault was raised.
TEST_F(ClassFileTest, EveryTruncationIsAFormatError) {
    const Bytes good = write(sample());
    for (size_t n = 0; n < good.size(); n++) {
        Bytes b(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
        std::string error = readError("demo.Sample", b);
        EXPECT_NE(error, "(read)") << n;
    }
}

TEST_F(ClassFileTest, PoolKeepsOneSlotAfterLongsAndSharesEqualConstants) {
    ConstantPoolBuilder pool;
    Type* big = LongConstantType::of(TypeTags::kLong, 5);
    Type* seven = IntConstantType::of(kInt, 7);
    // Index 0 is not used, so the long gets 1 and also occupies 2, the int lands on 3, and the
    // size is 4. Putting the long again returns 1 and adds nothing.
    EXPECT_EQ(pool.put(big), 1);
    EXPECT_EQ(pool.put(seven), 3);
    EXPECT_EQ(pool.put(big), 1);
    EXPECT_EQ(pool.entries[2], nullptr);
    EXPECT_EQ(pool.size(), 4);
    // A slot left from another pool is not trusted.
    ConstantPoolBuilder other;
    // The int still carries slot 3 and the long slot 1 from the first pool; here they must get 1
    // and 2 by order of entry.
    EXPECT_EQ(other.put(seven), 1);
    EXPECT_EQ(other.put(big), 2);
    SlotObject::resetAllSlots();
}

TEST_F(ClassFileTest, PoolGrowthWhileWritingIsChecked) {
    ClassSymbol* object = declareClass("java.lang.Object", 1);
    ClassSymbol* c = declareClass("Big", 1);
    c->superclass = object;
    c->constantPool = new ConstantPoolBuilder;
    // Fill the pool so that the body's own entries reach 65535 exactly; the class names that the
    // pool adds for its Class entries go past it.
    for (int i = 0; c->constantPool->count < 65533; i++)
        c->constantPool->put(nm("filler" + std::to_string(i)));
    auto out = std::make_shared<Capture>();
    try {
        // Calls the writer directly and not through the helper, because the sink has to stay
        // within reach after the fault to show that it received nothing.
        manager().writeClassFile(c, out);
        FAIL() << "written";
    } catch (const ClassFormatFault& e) {
        EXPECT_STREQ(e.what(), "constant pool size exceeded");
    }
    EXPECT_TRUE(out->bytes.empty());
    SlotObject::resetAllSlots();
}

// The code length must fit in 16 bits: 65535 is the largest that does, and 65536 is the first that
// does not. Each round starts with a new class world, since it declares the same two classes
// again.
TEST_F(ClassFileTest, CodeBeyond16BitsIsRefused) {
    for (int32_t length : {65535, 65536}) {
        SetUp();
        ClassSymbol* object = declareClass("java.lang.Object", 1);
        ClassSymbol* c = declareClass("Long", 1);
        c->superclass = object;
        auto* m =
            new MethodSymbol(9, nm("m"), MethodType::of({}, basic(TypeTags::kVoid), nullptr), c);
        m->code = new CodeBuffer(m, false);
        m->code->code.assign(static_cast<size_t>(length), 0);
        // The buffer keeps its length apart from the vector, so both are set by hand to stand for
        // a generated method of that size.
        m->code->codeLength = length;
        c->members->enter(m);
        std::string result = "written";
        try {
            write(c);
        } catch (const ClassFormatFault& e) {
            result = e.what();
        }
        EXPECT_EQ(result, length == 65535 ? "written" : "code size of m exceeded") << length;
        // Needed for the refused round, where the fault leaves write before its own reset.
        SlotObject::resetAllSlots();
    }
}

TEST_F(ClassFileTest, ObfuscatedPrivateMembersAndInnerClassRows) {
    context().options.obfuscate = true;
    ClassSymbol* object = declareClass("java.lang.Object", 1);
    ClassSymbol* outer = declareClass("p.Outer", 1);
    outer->superclass = object;
    ClassSymbol* inner = ClassSymbol::newClassSymbol(1 | 8, nm("Inner"), outer);
    TypeEnvironment::nestedClasses[nm("p.Outer$Inner")] =
        new ClassNaming(outer, nm("Inner"), 1 | 8);
    // The nested class is known by its flat name.
    ClassSymbol* flat = declareClass("p.Outer$Inner", 1 | 8);
    (void)inner;
    outer->members->enter(flat);
    Type* voidType = basic(TypeTags::kVoid);
    auto* hidden = new MethodSymbol(2, nm("hidden"), MethodType::of({}, voidType, nullptr), outer);
    auto* shown = new MethodSymbol(1, nm("shown"), MethodType::of({}, voidType, nullptr), outer);
    outer->members->enter(hidden);
    outer->members->enter(shown);
    outer->constantPool = new ConstantPoolBuilder;
    outer->constantPool->put(hidden);  // a call of the private method from inside the class
    // The expected name is "_$" followed by the hash code of the old name. Only the private method
    // (flag 2) changes; the public one keeps its name.
    Name* obfuscated = nm("_$" + std::to_string(nm("hidden")->hashCode()));
    Bytes bytes = write(outer);
    // Reading clears the nested-class table first, so the naming found below was rebuilt from the
    // file, and its outer class is the newly read symbol rather than the one declared above.
    ClassSymbol* c = read("p.Outer", bytes);
    EXPECT_EQ(member(c, "hidden"), nullptr);
    ASSERT_NE(member(c, obfuscated->str().c_str()), nullptr);
    EXPECT_NE(member(c, "shown"), nullptr);
    Symbol* alias = member(c, "Inner");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->origin->fullName()->str(), "p.Outer$Inner");
    ClassNaming* naming = ClassNaming::find(nm("p.Outer$Inner"));
    ASSERT_NE(naming, nullptr);
    EXPECT_EQ(naming->outer, c);
    EXPECT_EQ(naming->flags, 1 | 8);
}

// Class files of different builds can name each other as outer classes, or a class as nested in
// itself: reading them leaves no ring of owners, and names are still shown.
TEST_F(ClassFileTest, InnerClassRowsThatFormARingAreReadSafely) {
    ClassSymbol* object = declareClass("java.lang.Object", 1);
    ClassSymbol* a = declareClass("p.A", 1);
    ClassSymbol* b = declareClass("p.B", 1);
    a->superclass = b->superclass = object;
    TypeEnvironment::nestedClasses[nm("p.A")] = new ClassNaming(b, nm("A"), 1);
    TypeEnvironment::nestedClasses[nm("p.B")] = new ClassNaming(a, nm("B"), 1);
    Bytes aBytes = write(a);
    Bytes bBytes = write(b);
    // Replaces the row of p.A after both ring files have been written, so the third file names p.A
    // as nested in itself.
    TypeEnvironment::nestedClasses[nm("p.A")] = new ClassNaming(a, nm("A"), 1);
    Bytes selfBytes = write(a);

    ClassSymbol* readA = read("p.A", aBytes);
    // The second class is entered by hand, because the read helper would clear the class table and
    // with it p.A, and the ring would never come together.
    ClassSymbol* readB = manager().enterClass(nm("p.B"));
    context().classes[readB->fullName()] = readB;
    manager().readClassBytes(readB, bBytes);
    for (ClassSymbol* c : {readA, readB}) {
        EXPECT_NE(c->topLevelClass(), nullptr);
        EXPECT_FALSE(c->toString().empty());
    }
    // The walk along the outer classes ends after one turn of the ring: p.A comes first, then B
    // inside it, then A inside that.
    EXPECT_EQ(ClassNaming::sourceName(nm("p.A")), u"p.A.B.A");

    ClassSymbol* self = read("p.A", selfBytes);
    EXPECT_EQ(self->topLevelClass(), self);
    EXPECT_EQ(self->toString(), u"class p.A");
}

TEST_F(ClassFileTest, ClassPathSplitsAndSearchesInOrder) {
    const std::string sep = RuntimeProperties::pathSeparator();
    // The leading, doubled and trailing separators produce empty pieces, which are dropped, so two
    // entries remain.
    auto pieces = ClassFileManager::splitClassPath(sep + "a" + sep + sep + "b.ZIP" + sep);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NE(dynamic_cast<FileEntry*>(pieces[1].get()), nullptr);

    TestDirectory one, two;
    context().classPath = {FileEntry::make(one.path), FileEntry::make(two.path)};
    context().options.printSearch = true;
    std::string out;
    Console::captureOutput(&out);
    std::string error;
    try {
        // Both directories are empty, so the search runs through the whole path and fails. The
        // fault is caught here so that the capture is ended before the results are compared.
        manager().getClass(nm("nosuch.Thing"));
    } catch (const ClassFormatFault& e) {
        error = e.what();
    }
    Console::captureOutput(nullptr);
    const std::string file = ClassFileManager::nameToPath(nm("nosuch.Thing"));
    EXPECT_EQ(error, "file " + file + ".class not found");
    const std::string tries = " in " + context().classPath[0]->toString() + "\n in " +
                              context().classPath[1]->toString() + "\n";
    // The class file is looked for in both entries before the source file is tried in either.
    EXPECT_EQ(out, "looking for " + file + ".class\n" + tries + "looking for " + file + ".java\n" +
                       tries);
    // A failed search leaves no entry behind in the class table.
    EXPECT_EQ(context().classes.count(nm("nosuch.Thing")), 0u);
}

TEST_F(ClassFileTest, MissingPackageIsReportedEveryTime) {
    TestDirectory dir;
    // An empty file is enough, since loading a package lists classes by file name without reading
    // them.
    dir.write("there/A.class", "");
    context().classPath = {FileEntry::make(dir.path)};
    ClassSymbol* missing = manager().getPackage(nm("nosuch"));
    EXPECT_FALSE(manager().loadPackage(missing));
    // Asked twice, because a package that was not found must not count as loaded the second time.
    EXPECT_FALSE(manager().loadPackage(missing));
    ClassSymbol* there = manager().getPackage(nm("there"));
    EXPECT_TRUE(manager().loadPackage(there));
    EXPECT_TRUE(manager().loadPackage(there));
    EXPECT_NE(member(there, "A"), nullptr);
}

// Classes known to the run but not on the class path are listed with their own package only:
// not with the package above or below it, not when nested in a class, not in the unnamed
// package unless they are top-level there.
TEST_F(ClassFileTest, ListedPackageHoldsItsKnownClassesOnly) {
    TestDirectory dir;
    dir.write("p/OnPath.class", "");
    context().classPath = {FileEntry::make(dir.path)};
    declareClass("p.Known", 1);
    declareClass("p.q.Deeper", 1);
    declareClass("Top", 1);
    ClassSymbol* outer = declareClass("r.Outer", 1);
    ClassSymbol* nested = declareClass("p.Outer$In", 1);
    // declareClass made package p the owner, judging by the name alone. The owner is changed to a
    // class, so the symbol has p in its name but is nested elsewhere.
    nested->owner = outer;
    ClassSymbol* p = manager().getPackage(nm("p"));
    EXPECT_TRUE(manager().loadPackage(p));
    EXPECT_NE(member(p, "OnPath"), nullptr);
    EXPECT_NE(member(p, "Known"), nullptr);
    EXPECT_EQ(member(p, "Deeper"), nullptr);
    EXPECT_EQ(member(p, "Outer$In"), nullptr);
    EXPECT_EQ(member(p, "Top"), nullptr);
    ClassSymbol* root = manager().getPackage(nullptr);
    manager().loadPackage(root);
    EXPECT_NE(member(root, "Top"), nullptr);
    EXPECT_EQ(member(root, "Known"), nullptr);
    ClassSymbol* q = manager().getPackage(nm("p.q"));
    // Nothing on the class path belongs to p.q and the result is not checked, yet the class
    // declared in it must still be listed.
    manager().loadPackage(q);
    EXPECT_NE(member(q, "Deeper"), nullptr);
}

// The clash is found in either order: a package that was asked for first blocks the class, and a
// declared class blocks the package.
TEST_F(ClassFileTest, PackageAndClassOfOneNameClash) {
    manager().getPackage(nm("a.b"));
    try {
        manager().enterClass(nm("a.b"));
        FAIL();
    } catch (const ClassFormatFault& e) {
        EXPECT_STREQ(e.what(), "package and class with same name: a.b");
    }
    declareClass("x.Y", 1);
    try {
        manager().getPackage(nm("x.Y"));
        FAIL();
    } catch (const ClassFormatFault& e) {
        EXPECT_STREQ(e.what(), "package and class with same name: x.Y");
    }
}

// Class files that javac wrote for nested, local and anonymous classes (version bytes set to
// 45.3), read against the generated class library.
TEST_F(ClassFileTest, ClassesOfAnotherCompilerRead) {
    if (std::string(KAVO_CLASSES_ZIP).empty()) GTEST_SKIP() << "no class library";
    // The directory comes first, so the nested classes are found there, while library classes they
    // refer to come from the zip.
    context().classPath = {FileEntry::make(std::string(KAVO_TEST_DATA) + "/javac"),
                           ZipStore::make(KAVO_CLASSES_ZIP)};
    for (const char* name : {"Outer", "Outer$1", "Outer$1Local", "Outer$Member", "Outer$Nested"})
        EXPECT_NO_THROW(manager().getClass(nm(name))) << name;
    ClassSymbol* outer = manager().getClass(nm("Outer"));
    EXPECT_NE(member(outer, "Member"), nullptr);
    EXPECT_NE(member(outer, "Nested"), nullptr);
    EXPECT_EQ(static_cast<PrimitiveType*>(member(outer, "LIMIT")->type)->intValue(), 42);
    EXPECT_EQ(static_cast<PrimitiveType*>(member(outer, "GREETING")->type)->stringValue(), u"hi");
    EXPECT_EQ(member(outer, "old")->flags & SymbolFlags::kDeprecatedClassFile,
              SymbolFlags::kDeprecatedClassFile);
    EXPECT_EQ(TypeList::length(member(outer, "local")->type->thrownTypes()), 2);
}

// Every class of the generated release-7 library reads without fault.
TEST_F(ClassFileTest, WholeClassLibraryReads) {
    if (std::string(KAVO_CLASSES_ZIP).empty()) GTEST_SKIP() << "no class library";
    auto zip = ZipStore::make(KAVO_CLASSES_ZIP);
    context().classPath = {zip};
    std::vector<std::string> names;
    const char separator = RuntimeProperties::fileSeparator()[0];
    for (std::string n : zip->entryNames()) {
        if (!n.ends_with(".class")) continue;
        // Drops the 6 characters of ".class" and then turns separators into dots, so
        // java/lang/String.class becomes java.lang.String, the form getClass expects.
        n.resize(n.size() - 6);
        for (char& ch : n)
            if (ch == separator) ch = '.';
        names.push_back(n);
    }
    // Guards against an empty or cut-down list, for which the loop below would succeed without
    // proving anything.
    EXPECT_GT(names.size(), 4000u);
    size_t failures = 0;
    for (const std::string& n : names) {
        try {
            manager().getClass(nm(n));
        } catch (const ClassFormatFault& e) {
            // The first nine failures are reported one by one and later ones are only counted, so
            // a broad fault does not flood the output; the check after the loop still sees the
            // total.
            if (++failures < 10) ADD_FAILURE() << n << ": " << e.what();
        }
    }
    EXPECT_EQ(failures, 0u);
    ClassSymbol* string = manager().getClass(nm("java.lang.String"));
    EXPECT_EQ(string->superclass->fullName()->str(), "java.lang.Object");
    EXPECT_NE(member(string, "valueOf"), nullptr);
}

}  // namespace
}  // namespace kavo::test
