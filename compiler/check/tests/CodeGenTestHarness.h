// CodeGenTestHarness: wraps methods generated through CodeGenState in a minimal class file and
// asks the installed JDK about it (javap listings, runs under -Xverify:all).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../core/tests/FrontFixture.h"
#include "ClassQualifierOperand.h"
#include "ClassSymbol.h"
#include "CodeBuffer.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "CompilerMessage.h"
#include "CompilerStartup.h"
#include "Diagnostics.h"
#include "GenOperand.h"
#include "IErrorReporter.h"
#include "MemberOperand.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "PrimitiveType.h"
#include "TypeEnvironment.h"
#include "VariableSymbol.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kavo::test {
// The test pool stands in for the class's pool: entries by identity, index kept in the slot.
class TestPool {
  public:
    // The position in this vector is the index in the class file. Index 0 is never a valid
    // constant there, so it is filled with null from the start.
    std::vector<SlotObject*> entries{nullptr};

    // Answers the index of an entry, adding it on first use, so putting the same object twice
    // yields the same number.
    int32_t put(SlotObject* e) {
        const int32_t s = e->slot();
        // Symbols such as Object or println are shared between tests, and their slot may still
        // hold an index from an earlier pool. The slot counts only if this pool really has the
        // same object at that place.
        if (s > 0 && s < static_cast<int32_t>(entries.size()) &&
            entries[static_cast<size_t>(s)] == e)
            return s;
        const auto index = static_cast<int32_t>(entries.size());
        e->setSlot(index);
        entries.push_back(e);
        // The class file format gives a long or double constant two indexes. If one is put at 5,
        // the null fills 6 and the next entry gets 7.
        if (auto* t = dynamic_cast<Type*>(e);
            t && t->isPrimitive() && (t->tag == TypeTags::kLong || t->tag == TypeTags::kDouble))
            entries.push_back(nullptr);
        return index;
    }

    // The generator's pool pointer really addresses a TestPool. The cast is valid for pools made
    // by the port that setUp installs, and for no others.
    static TestPool* of(ConstantPoolBuilder* p) { return reinterpret_cast<TestPool*>(p); }
    static TestPool* current() { return of(CodeGenState::pool); }
};

// Every fixture that calls setUp calls tearDown after its test: the test pool's port must not
// outlive the test, or a later compilation in the same process writes its classes through it.
struct CodeGenHarness {
    // Prepares the compiler's static state and then redirects the pool port to TestPool. A pool
    // exists only once CodeGenState::newPool is called, which TestClass does.
    static void setUp() {
        CompilerStartup::initStatics();
        FrontFixture::get();
        CodeGenState::initClass();
        GenOperand::initClass();
        // The call is made for its side effect: it must capture the compiler's own port before the
        // assignments below overwrite it.
        compilerPort();
        CodeGenState::poolPort.make = [] {
            // Pools live until the program ends, as class symbols may keep theirs.
            static std::vector<std::unique_ptr<TestPool>> pools;
            // The vector holds pointers, so the pools keep their addresses when it grows and those
            // already handed out stay valid.
            pools.push_back(std::make_unique<TestPool>());
            return reinterpret_cast<ConstantPoolBuilder*>(pools.back().get());
        };
        CodeGenState::poolPort.put = [](ConstantPoolBuilder* p, SlotObject* e) {
            return TestPool::of(p)->put(e);
        };
        CodeGenState::poolPort.addReference = nullptr;
    }

    // Puts the compiler's own constant-pool port back.
    static void tearDown() { CodeGenState::poolPort = compilerPort(); }

    // The port the compiler installed, as it was before the first setUp replaced it.
    static const ConstantPoolPort& compilerPort() {
        // Initialised on the first call only. By the second setUp the value is already stored, so
        // a test port cannot be mistaken for the compiler's.
        static const ConstantPoolPort port = CodeGenState::poolPort;
        return port;
    }

    static Type* type(const std::string& key) { return FrontFixture::get()[key]; }

    // Makes a class directly below Object. Any package name other than java.io falls back to
    // java.lang.
    static ClassSymbol* javaClass(const char* pkg, const char* name, int flags = 1) {
        FrontFixture& f = FrontFixture::get();
        ClassSymbol* p = std::strcmp(pkg, "java.io") == 0 ? f.javaIo : f.javaLang;
        return f.cls(name, p, f["Object"]->typeSymbol, flags);
    }
};

// Records the diagnostics given while it is installed, as "number@line: text".
class RecordingReporter : public IErrorReporter {
  public:
    std::vector<std::string> reports;
    // Installs itself on construction and remembers the reporter it replaces. Nested recorders
    // must end in reverse order, which scoping them as local variables ensures.
    RecordingReporter() : previous_(Diagnostics::reporter()) { Diagnostics::setReporter(this); }
    ~RecordingReporter() override { Diagnostics::setReporter(previous_); }
    void print(std::string_view) override {}
    void println(std::string_view) override {}
    void error(const StoreRef&, int32_t position, const CompilerMessage& m) override {
        add(position, m);
    }
    // Recorded in the same form as an error and in the same list, so a test sees the order of the
    // diagnostics but not their severity.
    void warning(const StoreRef&, int32_t position, const CompilerMessage& m) override {
        add(position, m);
    }
    // The count stays 0 whatever was recorded, so diagnostics that a test provokes on purpose are
    // not counted as errors through this reporter.
    int32_t errorCount() override { return 0; }
    int32_t warningCount() override { return 0; }

  private:
    // Shifting by ten bits recovers the line that the tests put there: 7168 gives 7. The text is
    // narrowed one unit at a time, which is exact for ASCII messages.
    void add(int32_t position, const CompilerMessage& m) {
        std::u16string t = m.getText();
        reports.push_back(std::to_string(m.getNumber()) + "@" + std::to_string(position >> 10) +
                          ": " + std::string(t.begin(), t.end()));
    }
    IErrorReporter* previous_;
};

// A class under generation with its methods; every method gets parameters as locals.
struct TestClass {
    ClassSymbol* symbol;
    std::vector<MethodSymbol*> methods;
    std::vector<VariableSymbol*> fields;

    // Also starts a new constant pool, which becomes the current one. A test that needs two
    // classes must therefore write the first before it makes the second.
    explicit TestClass(const char* name) {
        FrontFixture& f = FrontFixture::get();
        symbol = ClassSymbol::newClassSymbol(0x21, nm(name), TypeEnvironment::rootPackage);
        symbol->superclass = f["Object"]->typeSymbol;
        CodeGenState::newPool();
    }

    VariableSymbol* field(const char* name, Type* t, int flags) {
        auto* v = new VariableSymbol(flags, nm(name), t, symbol);
        fields.push_back(v);
        return v;
    }

    // Records the method for writing in declaration order. One that is declared but has no code
    // buffer is written without a Code attribute.
    MethodSymbol* declare(const char* name, std::vector<Type*> args, Type* result, int flags) {
        auto* m = new MethodSymbol(flags, nm(name), MethodType::of(args, result, nullptr), symbol);
        methods.push_back(m);
        return m;
    }

    // Starts the method's code: reachable at depth 0, this and the parameters assigned locals.
    std::vector<VariableSymbol*> begin(MethodSymbol* m, bool wide = false) {
        // Starting the same method again gives it a new buffer, which is how a wide second pass
        // replaces the narrow one.
        CodeGenState::newMethod(m, wide);
        CodeGenState::enterReachable(0, BitVector(), BitVector());
        std::vector<VariableSymbol*> params;
        auto add = [&](const char* n, Type* t) {
            auto* v = new VariableSymbol(0, nm(n), t, m);
            // The number must be set before the variable is registered and marked, since both
            // steps identify the local by it.
            v->varNumber = CodeGenState::newLocal(t);
            CodeGenState::registerLocal(v);
            // The caller supplies the parameters, so they count as assigned and reading them gives
            // no diagnostic.
            CodeGenState::markAssigned(v->varNumber);
            params.push_back(v);
        };
        // An instance method receives this in slot 0, so it must be added first. In that case
        // element 0 of the result is this and the first declared parameter is element 1.
        if (!(m->flags & SymbolFlags::kStatic)) add("this", symbol->type);
        int i = 0;
        for (Type* t : *m->type->argTypes()) {
            static const char* names[] = {"p0", "p1", "p2", "p3", "p4", "p5"};
            // The names repeat after six parameters, which is harmless because they are needed
            // only for display; the code refers to slots.
            add(names[i++ % 6], t);
        }
        return params;
    }

    // A new local of the current method, unassigned.
    VariableSymbol* local(const char* name, Type* t, int flags = 0) {
        auto* v = new VariableSymbol(flags, nm(name), t, CodeGenState::code->method);
        v->varNumber = CodeGenState::newLocal(t);
        CodeGenState::registerLocal(v);
        CodeGenState::markUnassigned(v->varNumber);
        return v;
    }

    // Ends the current method's scopes and releases the operands.
    static void end() {
        CodeGenState::endScopes(0);
        GenOperand::releaseAll();
    }

    // Must be called while this class's pool is still the current one, because the indexes in the
    // generated code refer to it.
    std::vector<uint8_t> write();
};

// java.lang.System.out and the println overloads of java.io.PrintStream.
struct Printing {
    ClassSymbol* printStream;
    VariableSymbol* out;
    std::map<int, MethodSymbol*> byTag;
    MethodSymbol* ofObject;

    // Built on first use, which must come after the fixture is set up, and kept for the whole
    // process. Its symbols thus pass through the pools of many tests.
    static Printing& get() {
        static Printing* p = new Printing();
        return *p;
    }

    Printing() {
        FrontFixture& f = FrontFixture::get();
        printStream = CodeGenHarness::javaClass("java.io", "PrintStream");
        ClassSymbol* system = CodeGenHarness::javaClass("java.lang", "System");
        out = new VariableSymbol(SymbolFlags::kPublic | SymbolFlags::kStatic, nm("out"),
                                 printStream->type, system);
        for (const char* t : {"int", "long", "float", "double", "char", "boolean", "String"}) {
            Type* arg = f[t];
            // String is filed under 100 because its own tag would be the one shared by class types
            // in general. Types missing from the list, such as byte and short, have no overload
            // here.
            byTag[std::string(t) == "String" ? 100 : arg->tag] =
                new MethodSymbol(SymbolFlags::kPublic, nm("println"),
                                 MethodType::of({arg}, f["void"], nullptr), printStream);
        }
        ofObject = new MethodSymbol(SymbolFlags::kPublic, nm("println"),
                                    MethodType::of({f["Object"]}, f["void"], nullptr), printStream);
    }

    // System.out on the stack.
    void pushOut() { GenOperand::classQualifier()->select(nullptr, out)->load(printStream->type); }

    // System.out.println of the value that `push` leaves on the stack as `argTag`
    // (100: a String).
    template <typename F>
    void println(int argTag, F push) {
        // The receiver has to lie beneath the argument when the call is made, so it is pushed
        // before `push` runs.
        pushOut();
        push();
        // An unknown tag makes at() throw std::out_of_range instead of inserting a null method.
        GenOperand::makeMemberOperand(nullptr, byTag.at(argTag))->invoke();
    }
};

// Writes one class file from the symbols and code buffers made by a test.
class TestClassWriter {
  public:
    TestClassWriter(ClassSymbol* cls, TestPool* pool) : cls_(cls), pool_(pool) {}

    void addField(VariableSymbol* f) { fields_.push_back(f); }
    void addMethod(MethodSymbol* m) { methods_.push_back(m); }

    std::vector<uint8_t> write() {
        // Entries put during code generation keep their indexes; what they need is appended.
        const size_t codeEntries = pool_->entries.size();
        items_.assign(codeEntries, Item{});
        for (size_t i = 1; i < codeEntries; ++i) {
            if (pool_->entries[i]) convert(i, pool_->entries[i]);
        }
        // The body is assembled before the header, although it comes later in the file. Writing
        // names, signatures and attributes still appends constants, and the pool with its count
        // must be complete when it is output.
        std::vector<uint8_t> body;
        put2(body, 0x21);
        put2(body, classIndex(cls_));
        put2(body, classIndex(cls_->superclass));
        put2(body, 0);
        put2(body, static_cast<int>(fields_.size()));
        for (VariableSymbol* f : fields_) {
            // Keeps the 16 bits that the class file has room for, so any higher flag bits of a
            // symbol are not written.
            put2(body, f->flags & 0xFFFF);
            put2(body, utf8(f->name->str()));
            put2(body, utf8(f->type->typeSig()));
            put2(body, 0);
        }
        put2(body, static_cast<int>(methods_.size()));
        for (MethodSymbol* m : methods_) writeMethod(body, m);
        put2(body, 0);

        std::vector<uint8_t> out;
        put4(out, static_cast<int32_t>(0xCAFEBABE));
        // The minor version 3 comes before the major version 45. Class files this old are verified
        // by type inference, so the writer needs no stack map tables.
        put2(out, 3);
        put2(out, 45);
        // The format expects the number of constants plus one, which is the vector's size because
        // index 0 is present but unused.
        put2(out, static_cast<int>(items_.size()));
        for (size_t i = 1; i < items_.size(); ++i) {
            const Item& it = items_[i];
            if (it.tag == 0) continue;  // second slot of a long or double
            out.push_back(static_cast<uint8_t>(it.tag));
            // The layout follows the constant's tag: text with its length, four or eight bytes of
            // a number with the high half first, one index for a class or string, and two indexes
            // for member references and name-and-type pairs.
            switch (it.tag) {
                case 1:
                    put2(out, static_cast<int>(it.text.size()));
                    out.insert(out.end(), it.text.begin(), it.text.end());
                    break;
                case 3:
                case 4:
                    put4(out, static_cast<int32_t>(it.bits));
                    break;
                case 5:
                case 6:
                    put4(out, static_cast<int32_t>(it.bits >> 32));
                    put4(out, static_cast<int32_t>(it.bits));
                    break;
                case 7:
                case 8:
                    put2(out, it.a);
                    break;
                default:
                    put2(out, it.a);
                    put2(out, it.b);
                    break;
            }
        }
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

  private:
    // One constant in neutral form, where the tag decides which members count. Tag 0 marks an
    // index without an entry of its own.
    struct Item {
        int tag = 0;
        std::string text;
        uint64_t bits = 0;
        int a = 0, b = 0;
    };

    // Writes the low 16 bits, high byte first, as class files require. For example, -2 becomes FF
    // FE.
    static void put2(std::vector<uint8_t>& o, int v) {
        o.push_back(static_cast<uint8_t>(v >> 8));
        o.push_back(static_cast<uint8_t>(v));
    }
    static void put4(std::vector<uint8_t>& o, int32_t v) {
        // Going through an unsigned value keeps the sign bit out of the shift, so the magic number
        // comes out as CA FE BA BE.
        put2(o, static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16));
        put2(o, static_cast<uint16_t>(v));
    }

    int append(Item it) {
        items_.push_back(std::move(it));
        return static_cast<int>(items_.size() - 1);
    }

    // Equal texts share one constant, so a signature used by several methods is stored once.
    int utf8(const std::string& s) {
        auto found = utf8s_.find(s);
        if (found != utf8s_.end()) return found->second;
        Item it;
        it.tag = 1;
        it.text = s;
        return utf8s_[s] = append(it);
    }

    // Class files separate packages with slashes: java.io.PrintStream becomes java/io/PrintStream.
    static std::string internalName(Name* n) {
        std::string s = n->str();
        std::replace(s.begin(), s.end(), '.', '/');
        return s;
    }

    int classIndex(SlotObject* c) {
        int32_t s = c->slot();
        // A class that the generated code already refers to keeps that index. The identity check
        // is the one TestPool::put makes, for the same reason: the slot may date from another
        // pool.
        if (s > 0 && static_cast<size_t>(s) < pool_->entries.size() &&
            pool_->entries[static_cast<size_t>(s)] == c)
            return s;
        // Classes needed just by the writer, such as the superclass, are remembered here and not
        // through their slot, so the symbols are left unchanged.
        auto found = classes_.find(c);
        if (found != classes_.end()) return found->second;
        Item it;
        it.tag = 7;
        it.a = classText(c);
        return classes_[c] = append(it);
    }

    int classText(SlotObject* c) {
        if (auto* cs = dynamic_cast<ClassSymbol*>(c)) return utf8(internalName(cs->fullName()));
        return utf8(static_cast<Type*>(c)->typeSig());
    }

    void convert(size_t i, SlotObject* e) {
        // Filled in separately and stored at the end: the helpers called below append to items_,
        // and growing the vector would invalidate a reference into it.
        Item it;
        // Constants are tested first because a PrimitiveType is also a Type, and the next branch
        // would write it as a class reference.
        if (auto* t = dynamic_cast<PrimitiveType*>(e)) {
            switch (t->tag) {
                case TypeTags::kLong:
                    it.tag = 5;
                    it.bits = static_cast<uint64_t>(t->longValue());
                    break;
                case TypeTags::kFloat: {
                    float f = t->floatValue();
                    uint32_t u;
                    // Copying the bits instead of converting the value preserves negative zero and
                    // the exact pattern of a NaN.
                    std::memcpy(&u, &f, 4);
                    it.tag = 4;
                    it.bits = u;
                    break;
                }
                case TypeTags::kDouble: {
                    double d = t->doubleValue();
                    std::memcpy(&it.bits, &d, 8);
                    it.tag = 6;
                    break;
                }
                // A constant with the class tag is a string. Its characters are narrowed to single
                // bytes, so the text is expected to be ASCII.
                case TypeTags::kClass: {
                    std::u16string s = t->stringValue();
                    it.tag = 8;
                    it.a = utf8(std::string(s.begin(), s.end()));
                    break;
                }
                default:
                    // Int and the smaller types arrive here, since the class file has just one
                    // integer constant for them, four bytes wide.
                    it.tag = 3;
                    it.bits = static_cast<uint32_t>(t->intValue());
                    break;
            }
        } else if (dynamic_cast<ClassSymbol*>(e) || dynamic_cast<Type*>(e)) {
            it.tag = 7;
            it.a = classText(e);
        } else if (auto* sym = dynamic_cast<Symbol*>(e)) {
            // Fields get tag 9 whatever their owner is. Methods are told apart by the owner,
            // because the JVM wants tag 11 for a method of an interface and 10 for one of a class.
            it.tag = sym->kind == SymbolKinds::kVariable             ? 9
                     : (sym->owner->flags & SymbolFlags::kInterface) ? 11
                                                                     : 10;
            it.a = classIndex(sym->owner);
            Item nat;
            nat.tag = 12;
            nat.a = utf8(sym->name->str());
            nat.b = utf8(sym->type->typeSig());
            // Each member reference brings its own name-and-type item. Repeated items are
            // permitted, so they are not looked up first, while the texts inside them are shared.
            it.b = append(nat);
        }
        items_[i] = it;
    }

    void writeMethod(std::vector<uint8_t>& o, MethodSymbol* m) {
        put2(o, m->flags & 0xFFFF);
        put2(o, utf8(m->name->str()));
        put2(o, utf8(m->type->typeSig()));
        CodeBuffer* c = m->code;
        // A method without code has no attributes, and the count of 0 ends its entry.
        put2(o, c ? 1 : 0);
        if (!c) return;
        // The attribute is collected separately because its length is written in front of it and
        // is known only when the nested tables are finished.
        std::vector<uint8_t> a;
        put2(a, c->maxStack);
        put2(a, c->maxLocals);
        put4(a, c->codeLength);
        // The buffer may be larger than the code in it, so the copy stops at codeLength.
        a.insert(a.end(), c->code.begin(), c->code.begin() + c->codeLength);
        put2(a, c->handlerCount);
        for (int i = 0; i < c->handlerCount; ++i) {
            put2(a, c->handlerStart[i]);
            put2(a, c->handlerEnd[i]);
            put2(a, c->handlerPc[i]);
            put2(a, c->handlerType[i]);
        }
        // Adds two truth values to get the number of nested tables, from 0 to 2. An empty table is
        // left out altogether, so these conditions must match the two blocks below.
        put2(a, (c->lineCount > 0) + (c->varCount > 0));
        if (c->lineCount > 0) {
            put2(a, utf8("LineNumberTable"));
            // The length covers the two-byte count and four bytes for each line, so two lines take
            // 10 bytes.
            put4(a, 2 + 4 * c->lineCount);
            put2(a, c->lineCount);
            for (int i = 0; i < c->lineCount; ++i) {
                put2(a, c->linePc[i]);
                put2(a, c->lineNumber[i]);
            }
        }
        if (c->varCount > 0) {
            // Sorts indexes by start pc and leaves the parallel arrays of the buffer alone. Ranges
            // with the same start stay in the order in which they were recorded.
            std::vector<int> order(static_cast<size_t>(c->varCount));
            for (int i = 0; i < c->varCount; ++i) order[static_cast<size_t>(i)] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](int x, int y) { return c->varStart[x] < c->varStart[y]; });
            put2(a, utf8("LocalVariableTable"));
            // A row has five two-byte values, so two ranges take 22 bytes with the count.
            put4(a, 2 + 10 * c->varCount);
            put2(a, c->varCount);
            for (int i : order) {
                put2(a, c->varStart[i]);
                // The table stores a length, not an end: a range from 6 up to but not including 9
                // is written as 3.
                put2(a, c->varEnd[i] - c->varStart[i]);
                put2(a, utf8(c->varSymbol[i]->name->str()));
                put2(a, utf8(c->varSymbol[i]->type->typeSig()));
                put2(a, c->varSlot[i]);
            }
        }
        put2(o, utf8("Code"));
        put4(o, static_cast<int32_t>(a.size()));
        o.insert(o.end(), a.begin(), a.end());
    }

    ClassSymbol* cls_;
    TestPool* pool_;
    std::vector<VariableSymbol*> fields_;
    std::vector<MethodSymbol*> methods_;
    std::vector<Item> items_;
    std::map<std::string, int> utf8s_;
    std::map<SlotObject*, int> classes_;
};

inline std::vector<uint8_t> TestClass::write() {
    TestClassWriter w(symbol, TestPool::current());
    for (VariableSymbol* f : fields) w.addField(f);
    for (MethodSymbol* m : methods) w.addMethod(m);
    return w.write();
}

// The JDK's tools over a class written to a fresh directory.
class JdkCheck {
  public:
    // Tests ask this before using the class and skip themselves when it answers false. The probe
    // runs once per process and looks for javap.
    static bool available() {
#ifdef _WIN32
        return false;
#else
        static const bool ok = std::system("javap -version >/dev/null 2>&1") == 0;
        return ok;
#endif
    }

    explicit JdkCheck(const std::string& className, const std::vector<uint8_t>& bytes) {
#ifndef _WIN32
        const auto pid = ::getpid();
#else
        const int pid = 0;
#endif
        // The process id keeps test programs running at the same time apart, and the class name
        // separates the tests within one process.
        dir_ = std::filesystem::temp_directory_path() /
               ("kavo_codegen_" + std::to_string(pid) + "_" + className);
        std::filesystem::create_directories(dir_);
        // The file must be named after the class for java to find it. The stream closes when the
        // constructor ends, so the bytes are on disk before a tool reads them.
        std::ofstream f(dir_ / (className + ".class"), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        className_ = className;
    }
    // The directory goes away with the object, so it has to stay alive until the last listing or
    // run is done.
    ~JdkCheck() {
        std::filesystem::remove_all(dir_);
    }

    // The whole verbose listing.
    std::string javap() {
        return run("javap -c -v -p -cp " + dir_.string() + " " + className_);
    }

    // The instructions of one method: mnemonic, plain operands and javap's comment, e.g.
    // "bipush 6", "ldc // int 32768", "invokeinterface 2 // InterfaceMethod ...".
    std::vector<std::string> instructions(const std::string& method) {
        std::istringstream in(javap());
        std::vector<std::string> out;
        std::string line;
        bool inMethod = false, inCode = false;
        static const std::regex insn(R"(^\s+\d+: (\w+)\s*(.*)$)");
        while (std::getline(in, line)) {
            // A line indented by exactly two spaces opens a new member in javap's layout, so it
            // decides whether the wanted method starts or has ended. The space and the parenthesis
            // around the name keep far from matching a longer name, but overloads all match.
            if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') {
                inMethod = line.find(" " + method + "(") != std::string::npos;
                inCode = false;
                continue;
            }
            // Instructions count only between the Code heading and the first table after it, as
            // table rows could otherwise be taken for code.
            if (inMethod && line.find("Code:") != std::string::npos) inCode = true;
            if (inMethod && (line.find("LineNumberTable:") != std::string::npos ||
                             line.find("LocalVariableTable:") != std::string::npos ||
                             line.find("Exception table:") != std::string::npos))
                inCode = false;
            std::smatch m;
            if (inCode && std::regex_match(line, m, insn)) {
                std::string text = m[1];
                std::string rest = m[2];
                std::string comment;
                // The comment is cut off before the operands are split, because it contains spaces
                // and must stay in one piece.
                if (auto c = rest.find("//"); c != std::string::npos) {
                    comment = rest.substr(c);
                    rest = rest.substr(0, c);
                }
                std::istringstream ops(rest);
                std::string op;
                while (ops >> op) {
                    // Turns "iinc 1, 1" into "iinc 1 1". Pool indexes such as #7 are dropped on
                    // the next line, so expected texts do not depend on the order in which
                    // constants were added.
                    if (!op.empty() && op.back() == ',') op.pop_back();
                    if (!op.empty() && op[0] != '#') text += " " + op;
                }
                if (!comment.empty()) {
                    while (!comment.empty() && comment.back() == ' ') comment.pop_back();
                    text += " " + comment;
                }
                out.push_back(text);
            }
        }
        return out;
    }

    // Runs main under the strict verifier; answers the exit status and the output.
    int runJava(std::string& output) {
        // Error output is merged into the result, so a verifier message shows up in the text that
        // a failing test prints.
        output = run("java -Xverify:all -XX:-UsePerfData -Xshare:auto -cp " + dir_.string() + " " +
                         className_ + " 2>&1",
                     &status_);
        return status_;
    }

  private:
    // Runs a shell command and collects what it prints until the end of its output. On Windows
    // nothing is run and the status is -1.
    std::string run(const std::string& cmd, int* status = nullptr) {
        std::string out;
#ifdef _WIN32
        (void)cmd;
        if (status) *status = -1;
        return out;
#else
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int rc = pclose(p);
        // A process ended by a signal has no exit code, so it is reported as -1, which differs
        // from the 0 the tests expect.
        if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        return out;
#endif
    }

    std::filesystem::path dir_;
    std::string className_;
    int status_ = 0;
};

}  // namespace kavo::test
