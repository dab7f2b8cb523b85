// TestClassFile.cpp: class-file reading and the resolving pool of the analysis tests.
#include "TestClassFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "JitOpcodes.h"

namespace jittest {

namespace {

// A cursor over the bytes of a class file. `ok` is sticky: once a read runs past the end it stays
// false, so callers can read several values and test it afterwards. The bytes are held by
// reference and must outlive the reader.
struct Reader {
    const std::vector<uint8_t>& d;
    size_t p = 0;
    bool ok = true;
    uint32_t U1() {
        // At the end of the data the comma expression clears `ok` and answers 0, and the position
        // stays where it is.
        if (p + 1 > d.size()) return ok = false, 0;
        return d[p++];
    }
    uint32_t U2() { return (U1() << 8) | U1(); }
    uint32_t U4() { return (U2() << 16) | U2(); }
    // The position moves even when the skip is too long; it then lies past the end, so the next U1
    // fails as well.
    void Skip(size_t n) {
        if (p + n > d.size()) ok = false;
        p += n;
    }
};

}  // namespace

// Compares names alone, so of several overloads the first one wins. The pointer refers into
// `methods` and holds only until that vector changes.
const TestMethod* TestClass::Find(const std::string& n) const {
    for (const TestMethod& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Index 0 is kept as an empty entry, as in a class file, so the first index given out is 1 and 0
// can stand for "no entry".
uint32_t TestClass::Add(PoolEntry e) {
    if (pool.empty()) pool.emplace_back();
    pool.push_back(std::move(e));
    return static_cast<uint32_t>(pool.size() - 1);
}

// Equal texts are not shared: every call appends an entry of its own.
uint32_t TestClass::AddUtf8(const std::string& s) {
    return Add({1, 0, 0, s});
}

// The name is appended before the class entry that points to it: on an empty pool the text gets
// index 1 and the class 2.
uint32_t TestClass::AddClass(const std::string& n) {
    return Add({jit::CP_CLASS, AddUtf8(n), 0, {}});
}

// Appends six entries and answers the last. On an empty pool they are the class name 1, the class
// 2, the member's name 3, its descriptor 4, the name-and-type 5 and the member 6.
uint32_t TestClass::AddMember(uint8_t tag, const std::string& c, const std::string& n,
                              const std::string& descriptor) {
    uint32_t ci = AddClass(c);
    uint32_t nt = Add({12, AddUtf8(n), AddUtf8(descriptor), {}});
    return Add({tag, ci, nt, {}});
}

// Methods are appended to `out`, so it should start empty. When the answer is false, `out` may
// already be partly filled.
bool ReadClassFile(const std::string& path, TestClass* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r{d};
    if (r.U4() != 0xCAFEBABE) return false;
    r.U4();
    uint32_t count = r.U2();
    out->pool.assign(count, PoolEntry{});
    // The count in the file is one more than the highest index, because entry 0 is not stored.
    for (uint32_t i = 1; i < count && r.ok; ++i) {
        PoolEntry& e = out->pool[i];
        e.tag = static_cast<uint8_t>(r.U1());
        switch (e.tag) {
            case 1: {
                uint32_t n = r.U2();
                // Checked before the copy, since assign reads the bytes directly and not through
                // the reader.
                if (r.p + n > d.size()) return false;
                e.text.assign(reinterpret_cast<const char*>(d.data() + r.p), n);
                r.Skip(n);
                break;
            }
            case 3:
            case 4:
                e.a = r.U4();
                break;
            case 5:
            case 6:
                // High word in `a`, low word in `b`. Such a constant takes two indexes, hence the
                // extra step: after a long at 5 the next entry read is 7, and 6 stays empty.
                e.a = r.U4();
                e.b = r.U4();
                ++i;
                break;
            case 7:
            case 8:
            case 16:
                e.a = r.U2();
                break;
            case 9:
            case 10:
            case 11:
            case 12:
                e.a = r.U2();
                e.b = r.U2();
                break;
            case 15:
                r.U1();
                e.a = r.U2();
                break;
            case 18:
                e.a = r.U2();
                e.b = r.U2();
                break;
            default:
                // The size of an entry follows from its tag, so nothing after an unknown tag could
                // be located.
                return false;
        }
    }
    r.U2();
    // Two steps: the class entry's `a` is the index of the text that holds the name.
    out->name = out->pool[out->pool[r.U2()].a].text;
    r.U2();
    r.Skip(2 * r.U2());
    for (uint32_t f = r.U2(); f > 0 && r.ok; --f) {
        // Access, name and descriptor of a field, two bytes each; fields are passed over and not
        // kept.
        r.Skip(6);
        for (uint32_t a = r.U2(); a > 0 && r.ok; --a) {
            r.U2();
            r.Skip(r.U4());
        }
    }
    for (uint32_t m = r.U2(); m > 0 && r.ok; --m) {
        TestMethod tm;
        tm.access = r.U2();
        tm.name = out->pool[r.U2()].text;
        tm.descriptor = out->pool[r.U2()].text;
        for (uint32_t a = r.U2(); a > 0 && r.ok; --a) {
            std::string an = out->pool[r.U2()].text;
            uint32_t len = r.U4();
            // Taken right after the length has been read. Jumping there afterwards passes over
            // attributes that are not wanted and the part of Code behind the catch table.
            size_t end = r.p + len;
            if (an == "Code") {
                tm.maxStack = r.U2();
                tm.maxLocals = r.U2();
                uint32_t n = r.U4();
                if (r.p + n > d.size()) return false;
                tm.code.assign(d.begin() + r.p, d.begin() + r.p + n);
                r.Skip(n);
                // Order is kept, since the first matching range decides which handler runs. A
                // catch type of 0 catches everything.
                for (uint32_t e = r.U2(); e > 0 && r.ok; --e) {
                    jit::JitCatchRange c;
                    c.startPc = r.U2();
                    c.endPc = r.U2();
                    c.handlerPc = r.U2();
                    c.catchType = r.U2();
                    tm.catches.push_back(c);
                }
            }
            r.p = end;
        }
        out->methods.push_back(std::move(tm));
    }
    for (uint32_t a = r.U2(); a > 0 && r.ok; --a) {
        std::string an = out->pool[r.U2()].text;
        uint32_t len = r.U4();
        size_t end = r.p + len;
        if (an == "SourceFile") out->sourceFile = out->pool[r.U2()].text;
        r.p = end;
    }
    return r.ok;
}

namespace {

// The context is the TestPool that Access stored as the first value of the table.
TestPool* P(void* ctx) {
    return static_cast<TestPool*>(ctx);
}
// The common bounds check: null for index 0 and for indexes past the end. It needs `cls`, which
// MakeView sets.
const PoolEntry* Entry(TestPool* p, uint32_t i) {
    if (i == 0 || i >= p->cls->pool.size()) return nullptr;
    return &p->cls->pool[i];
}

uint8_t Tag(void* ctx, uint32_t i) {
    const PoolEntry* e = Entry(P(ctx), i);
    if (!e) return 0;
    // The resolved mark is added when the tag is asked for and is not stored in the entry, so a
    // Resolve during compilation shows at the next query.
    return static_cast<uint8_t>(e->tag | (P(ctx)->resolved.count(i) ? jit::CP_RESOLVED : 0));
}

uint32_t RefClassIndex(void* ctx, uint32_t i) {
    const PoolEntry* e = Entry(P(ctx), i);
    // The meaning of `a` depends on the tag; for a member it is the index of its class.
    return e ? e->a : 0;
}

const char* ClassName(void* ctx, uint32_t i) {
    const PoolEntry* e = Entry(P(ctx), i);
    if (!e || e->tag != jit::CP_CLASS) return nullptr;
    const PoolEntry* n = Entry(P(ctx), e->a);
    return n ? n->text.c_str() : nullptr;
}

int IsLoaded(void* ctx, const char* name) {
    return P(ctx)->loaded.count(name) ? 1 : 0;
}

// The mask has one bit per tag: an entry with tag 10 passes only if bit 0x400 is set. Every
// attempt is logged before any check, failed ones too, so tests can see what was asked for.
int Resolve(void* ctx, uint32_t i, uint32_t mask) {
    TestPool* p = P(ctx);
    p->resolveCalls.push_back(i);
    const PoolEntry* e = Entry(p, i);
    if (!e || !((1u << e->tag) & mask) || p->failing.count(i)) {
        // A failure leaves an exception pending until ClearException sets the count back to 0.
        ++p->pending;
        return 0;
    }
    p->resolved.insert(i);
    if (e->tag >= jit::CP_FIELD && e->tag <= jit::CP_INTERFACE_METHOD) {
        // Resolving a member also resolves its class entry and marks that class as loaded, so
        // later questions about the class agree with it.
        p->resolved.insert(e->a);
        if (const char* n = ClassName(ctx, e->a)) p->loaded.insert(n);
    } else if (e->tag == jit::CP_CLASS) {
        if (const char* n = ClassName(ctx, i)) p->loaded.insert(n);
    }
    return 1;
}

void ClearException(void* ctx) {
    P(ctx)->pending = 0;
}

const char* MemberSignature(void* ctx, uint8_t, uint32_t i) {
    const PoolEntry* e = Entry(P(ctx), i);
    if (!e || e->tag < jit::CP_FIELD || e->tag > jit::CP_INTERFACE_METHOD) return nullptr;
    // From the member through `b` to the name-and-type, and through that entry's `b` to the
    // descriptor. The kind argument is ignored.
    const PoolEntry* nt = Entry(P(ctx), e->b);
    if (!nt) return nullptr;
    const PoolEntry* d = Entry(P(ctx), nt->b);
    return d ? d->text.c_str() : nullptr;
}

// Value words in the virtual machine's order: a long or double low word first; strings and
// classes get a stand-in handle.
const uint32_t* Words(void* ctx, uint32_t i) {
    TestPool* p = P(ctx);
    const PoolEntry* e = Entry(p, i);
    if (!e) return nullptr;
    std::array<uint32_t, 2>& w = p->values[i];
    switch (e->tag) {
        case jit::CP_INTEGER:
        case jit::CP_FLOAT:
            w = {e->a, 0};
            break;
        case jit::CP_LONG:
        case jit::CP_DOUBLE:
            // The reader keeps the high word in `a`, so the words are swapped here:
            // 0x0000000100000002 is stored as a = 1, b = 2 and handed out as {2, 1}.
            w = {e->b, e->a};
            break;
        case jit::CP_STRING:
        case jit::CP_CLASS:
            w = {0x50000000u + i, 0};
            break;
        default:
            return nullptr;
    }
    return w.data();
}

// A resolved member: the record a test gave, or for the classes whose records the stand-in knows
// (java/lang/Math and java/lang/System: static members of initialised classes) one made up from
// the class file's names, at a stand-in record address of its own per entry.
int ResolvedMember(void* ctx, uint32_t i, jit::JitMemberInfo* out) {
    TestPool* p = P(ctx);
    const PoolEntry* e = Entry(p, i);
    if (!e || e->tag < jit::CP_FIELD || e->tag > jit::CP_INTERFACE_METHOD || !p->resolved.count(i))
        return 0;
    const char* cls = ClassName(ctx, e->a);
    // A record given by the test takes precedence over one made up for its class. A member with
    // neither is reported as unknown, even though it is marked resolved.
    auto known = p->members.find(i);
    if (known != p->members.end()) {
        *out = known->second;
    } else if (cls && p->recordClasses.count(cls)) {
        *out = jit::JitMemberInfo{};
        out->access = 0x0009;
        out->initialized = 1;
    } else {
        return 0;
    }
    // Only gaps are filled from here on, so whatever a test set itself is kept. The address
    // depends on the index, which keeps two entries apart: 6 gives 0x60000600 and 12 gives
    // 0x60000C00.
    if (!out->record) out->record = reinterpret_cast<void*>(uintptr_t(0x60000000u + 0x100u * i));
    const PoolEntry* nt = Entry(p, e->b);
    if (!out->className) out->className = cls;
    if (!out->name && nt) out->name = Entry(p, nt->a)->text.c_str();
    if (!out->signature) out->signature = MemberSignature(ctx, 0, i);
    return 1;
}

// The field behind another method's trivial-body summary, as the test gave it.
int CalleeField(void* ctx, void*, uint32_t index, jit::JitMemberInfo* out) {
    TestPool* p = P(ctx);
    // The method argument is ignored and the index alone decides, so one entry serves all callees
    // of a test.
    auto known = p->calleeFields.find(index);
    if (known == p->calleeFields.end()) return 0;
    *out = known->second;
    return 1;
}

}  // namespace

jit::JitConstantAccess TestPool::Access() {
    // The values are matched by position and must follow the order of the fields in
    // JitConstantAccess. The table holds `this`, so the pool must neither move nor die while it is
    // in use.
    return {this,     Tag,     RefClassIndex,  ClassName,
            IsLoaded, Resolve, ClearException, MemberSignature, Words, ResolvedMember,
            CalleeField};
}

// Counts the argument words of a descriptor; long and double take two, all else one. For
// "(J[DLjava/lang/String;I)V" that is 2 + 1 + 1 + 1 = 5: the array of doubles is a single
// reference.
uint32_t ArgumentWords(const std::string& d) {
    uint32_t words = 0;
    for (size_t i = 1; i < d.size() && d[i] != ')'; ++i) {
        char c = d[i];
        bool array = false;
        while (c == '[') {
            array = true;
            c = d[++i];
        }
        // Jumps to the semicolon so that the letters of a class name are not taken for types; the
        // loop's own step then moves past it.
        if (c == 'L') i = d.find(';', i);
        words += (!array && (c == 'J' || c == 'D')) ? 2 : 1;
    }
    return words;
}

// The view borrows everything: code, catch ranges and names point into `cls` and `m`, so these
// must stay alive and unchanged while it is used. It also ties the pool to the class, without
// which the pool's callbacks have no entries to look up.
jit::JitMethodView MakeView(const TestClass& cls, const TestMethod& m, TestPool* pool) {
    pool->cls = &cls;
    jit::JitMethodView v{};
    v.code = m.code.data();
    v.codeLength = static_cast<uint32_t>(m.code.size());
    v.catches = m.catches.data();
    v.catchCount = static_cast<uint32_t>(m.catches.size());
    v.access = m.access;
    // An instance method gets one more word for `this`: "(I)I" takes 2 words, or 1 when the static
    // bit 0x0008 is set.
    v.argWords = ArgumentWords(m.descriptor) + ((m.access & 0x0008) ? 0 : 1);
    v.maxStack = m.maxStack;
    v.localWords = m.maxLocals;
    v.name = m.name.c_str();
    v.signature = m.descriptor.c_str();
    v.className = cls.name.c_str();
    v.sourceFile = cls.sourceFile.c_str();
    v.pool = pool->Access();
    return v;
}

}  // namespace jittest
