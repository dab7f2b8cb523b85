// Class loading and linking: class files become class, method and field records with method
// tables and interface tables; array classes; class initialisation.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "ClassFile.h"
#include "Vm.h"

namespace vm {

// Turns class files into linked runtime records and hands them out by name. FindClass is the entry
// point: under the table lock it scans gClassTable and, on a miss, builds an array class or parses
// the file through defineClass, which loads the superclass and interfaces by calling FindClass
// again. A record joins the table only once its pool, fields, methods and dispatch tables are
// built, so a lookup under the lock meets finished entries. Linking does not run static
// initialisers; InitializeClass does that later, using each class's own monitor instead of the
// table lock. Failures leave a Java exception in Env and come back as null or false.
ClassH* gObjectClass;
ClassH* gClassClass;
ClassH* gStringClass;
ClassH* gCloneableClass;
ClassH* gThrowableClass;
ClassH* gThreadClass;
ClassH** gClassTable;
uint32_t gClassCount;

namespace {
CRITICAL_SECTION tableLock;
uint32_t tableCapacity;
// Touched only inside defineClass, whose one caller, FindClass, holds tableLock, so the set needs
// no lock of its own.
std::set<std::string> loading;  // classes whose superclasses are being loaded
struct LockInit {
    LockInit() { InitializeCriticalSection(&tableLock); }
} lockInit;

// Indexed directly by the primitive array type code; ClassOf's letter table shows the codes run
// from 4 to 11, hence 12 slots.
ClassH* primitiveArrayClasses[12];

// The caller must hold tableLock: growth (256, 512, 1024 and so on) may move the array, and a
// reader without the lock could keep a stale gClassTable pointer.
void addToTable(ClassH* cls) {
    if (gClassCount == tableCapacity) {
        tableCapacity = tableCapacity ? tableCapacity * 2 : 256;
        gClassTable =
            static_cast<ClassH**>(vmRealloc(gClassTable, tableCapacity * sizeof(ClassH*)));
    }
    gClassTable[gClassCount++] = cls;
}

// Creates the handle and its two-way link with the record. Until gClassClass is set, the handle
// gets a zero method table word, which defineClass fills in when java/lang/Class itself is loaded.
ClassH* newClassHandle(VmClassRecord* r) {
    ClassH* h = static_cast<ClassH*>(vmCalloc(1, sizeof(ClassH)));
    h->data = r;
    h->methodTable = gClassClass ? reinterpret_cast<uint32_t>(rec(gClassClass)->methodTable) : 0;
    r->self = h;
    return h;
}

// Method tables are 32-byte aligned: an object's method-table word with any of its low five bits
// set is an array's length and element type instead.
uint32_t* newMethodTable(size_t entries) {
    // One extra word holds the class handle and eight more give 32 bytes of slack for rounding up.
    // A block at 0x1004 yields a table at 0x1020, still with room for all the entries. The raw
    // address is not kept, so the result must not be passed to a free or realloc function.
    auto raw = reinterpret_cast<uintptr_t>(vmCalloc(entries + 1 + 8, 4));
    return reinterpret_cast<uint32_t*>((raw + 31) & ~uintptr_t(31));
}

// The signature includes the return type, so two methods that differ only there count as different
// members and get separate table slots.
bool sameMember(Method* a, Method* b) {
    return !std::strcmp(a->name, b->name) && !std::strcmp(a->signature, b->signature);
}

// Tells which methods get a table slot. The '<' test leaves out constructors and static
// initialisers; final methods still get a slot.
bool isVirtual(const Method* m) {
    return !(m->access & (VM_ACC_STATIC | VM_ACC_PRIVATE)) && m->name[0] != '<';
}

// Every interface a class implements: its superclass's, then its own with their superinterfaces.
void collectInterfaces(ClassH* iface, std::vector<ClassH*>& out) {
    // The duplicate check keeps each interface once when it is reachable by several paths, and
    // also ends the recursion early for an interface already collected. The search is linear and
    // keeps the order of first discovery.
    for (ClassH* c : out)
        if (c == iface) return;
    out.push_back(iface);
    VmInterfaceTable* t = rec(iface)->interfaceTable;
    for (uint32_t i = 0; t && i < t->count; ++i) collectInterfaces(t->entries[i].iface, out);
}

VmInterfaceTable* makeInterfaceTable(const std::vector<ClassH*>& ifaces) {
    // Four bytes for the count, then eight per entry: the interface handle and the pointer to its
    // index map. The maps start null; buildMethodTable fills them for ordinary classes.
    auto* t = static_cast<VmInterfaceTable*>(vmCalloc(1, 4 + 8 * ifaces.size()));
    t->count = ifaces.size();
    for (size_t i = 0; i < ifaces.size(); ++i) t->entries[i].iface = ifaces[i];
    return t;
}

// Builds the dispatch table by starting from the superclass's slots, replacing overridden ones in
// place and appending new ones. With inherited slots [a, b] and declared methods b and c, b takes
// index 1 and c index 2, giving [a, b, c] with the new b. An inherited index therefore stays valid
// in each subclass, so slots must never be reordered.
void buildMethodTable(VmClassRecord* r, const std::vector<ClassH*>& ifaces) {
    std::vector<Method*> vt;
    if (r->super) {
        VmClassRecord* s = rec(r->super);
        // methodTableSize leaves out word 0, which holds the class handle, so slot i is at word 1
        // + i.
        for (uint32_t i = 0; i < s->methodTableSize; ++i)
            vt.push_back(reinterpret_cast<Method*>(s->methodTable[1 + i]));
    }
    for (uint32_t k = 0; k < r->methodCount; ++k) {
        Method* m = &r->methods[k];
        if (!isVirtual(m)) continue;
        size_t i = 0;
        while (i < vt.size() && !sameMember(vt[i], m)) ++i;
        if (i == vt.size())
            vt.push_back(m);
        else
            vt[i] = m;
        m->methodTableIndex = i;
    }
    r->interfaceTable = makeInterfaceTable(ifaces);
    for (size_t e = 0; e < ifaces.size(); ++e) {
        VmClassRecord* ir = rec(ifaces[e]);
        // The map translates an interface method's ordinal within its interface into a slot of
        // this class. If an interface's second virtual method is implemented in slot 7, map[1] is
        // 7. The extra element keeps the allocation non-empty for an interface without methods.
        auto* map = static_cast<uint32_t*>(vmCalloc(ir->methodCount + 1, 4));
        for (uint32_t k = 0; k < ir->methodCount; ++k) {
            Method* im = &ir->methods[k];
            if (!isVirtual(im)) continue;
            size_t i = 0;
            while (i < vt.size() && !sameMember(vt[i], im)) ++i;
            // The appended slot is inherited by subclasses, which can override it in place like
            // any other. A later interface declaring the same member finds this slot and shares
            // it. The record's own methodTableIndex is left alone, because it is the ordinal
            // within the interface and is the key to the map.
            if (i == vt.size())
                vt.push_back(
                    im);  // not implemented here: the interface's own record (abstract or default)
            map[im->methodTableIndex] = i;
        }
        r->interfaceTable->entries[e].methodTableIndexes = map;
    }
    r->methodTableSize = vt.size();
    r->methodTable = newMethodTable(vt.size());
    r->methodTable[0] = reinterpret_cast<uint32_t>(r->self);
    for (size_t i = 0; i < vt.size(); ++i)
        r->methodTable[1 + i] = reinterpret_cast<uint32_t>(vt[i]);
}

// Recognises bodies that merely return, read a field or store one argument in a field, and packs
// kind and operands into one word; 0 means no such shape. The exact code length is part of each
// test, so a longer body that starts the same way does not match. Synchronized methods are still
// summarised but carry VM_TRIVIAL_NO_INLINE.
uint32_t trivialSummary(const Method* m) {
    const uint8_t* c = static_cast<const uint8_t*>(m->code);
    uint32_t n = m->codeLength;
    uint32_t noInline = (m->access & VM_ACC_SYNCHRONIZED) ? VM_TRIVIAL_NO_INLINE : 0;
    auto isReturn1 = [](uint8_t op) { return op == 0xac || op == 0xae || op == 0xb0; };
    auto isReturn2 = [](uint8_t op) { return op == 0xad || op == 0xaf; };
    // Places the two pool index bytes in bits 8 to 23 in their class file order, first byte
    // lowest: bytes 0x00 0x12 become 0x120000. A reader has to swap them to get the index back.
    auto operands = [&](int at) { return uint32_t(c[at]) << 8 | uint32_t(c[at + 1]) << 16; };
    if (!c || (m->access & VM_ACC_NATIVE)) return 0;
    // Bits 8 and up carry the argument word count, and bit 16 is set for instance methods. An
    // instance method with two int arguments has argWords 3, which adds 0x10300.
    if (n == 1 && c[0] == 0xb1)
        return VM_TRIVIAL_RETURN | uint32_t(m->argWords) << 8 |
               uint32_t(m->access & VM_ACC_STATIC ? 0 : 1) << 16 | noInline;
    if (n == 4 && c[0] == 0xb2 && isReturn1(c[3]))
        return VM_TRIVIAL_GETSTATIC | operands(1) | noInline;
    if (n == 4 && c[0] == 0xb2 && isReturn2(c[3]))
        return VM_TRIVIAL_GETSTATIC2 | operands(1) | noInline;
    if (!(m->access & VM_ACC_STATIC) && n == 5 && c[0] == 0x2a && c[1] == 0xb4 &&
        (isReturn1(c[4]) || isReturn2(c[4])))
        return VM_TRIVIAL_GETFIELD | operands(2) | noInline;
    if (!(m->access & VM_ACC_STATIC) && n == 6 && c[0] == 0x2a &&
        (c[1] == 0x1b || c[1] == 0x1f || c[1] == 0x23 || c[1] == 0x27 || c[1] == 0x2b) &&
        c[2] == 0xb5 && c[5] == 0xb1)
        return VM_TRIVIAL_PUTFIELD | operands(3) | noInline;
    return 0;
}

// Lays the pool out as one word per entry with a parallel tag array whose address sits in word 0,
// which the class file format leaves unused. Numbers and text are final at once and marked
// resolved; class, string and member references keep their raw indexes until something resolves
// them.
uint32_t* buildPool(const javavm::ClassFile& cf) {
    size_t n = cf.pool.size();
    auto* pool = static_cast<uint32_t*>(vmCalloc(n, 4));
    auto* tags = static_cast<uint8_t*>(vmCalloc(n, 1));
    pool[0] = reinterpret_cast<uint32_t>(tags);
    for (size_t i = 1; i < n; ++i) {
        const javavm::CpEntry& e = cf.pool[i];
        tags[i] = e.tag;
        switch (e.tag) {
            case VM_CONSTANT_UTF8:
                pool[i] = reinterpret_cast<uint32_t>(vmStrdup(e.text));
                tags[i] |= VM_CONSTANT_RESOLVED;
                break;
            case VM_CONSTANT_INTEGER:
            case VM_CONSTANT_FLOAT:
                pool[i] = uint32_t(e.bits);
                tags[i] |= VM_CONSTANT_RESOLVED;
                break;
            case VM_CONSTANT_LONG:
            case VM_CONSTANT_DOUBLE:
                pool[i] = uint32_t(e.bits);
                // A long or double takes two pool entries in the class file format, so the high
                // half goes into the following word.
                pool[i + 1] = uint32_t(e.bits >> 32);
                tags[i] |= VM_CONSTANT_RESOLVED;
                break;
            case VM_CONSTANT_CLASS:
            case VM_CONSTANT_STRING:
                pool[i] = e.index1;
                break;
            case VM_CONSTANT_FIELDREF:
            case VM_CONSTANT_METHODREF:
            case VM_CONSTANT_INTERFACEMETHODREF:
                // Packs both indexes into one word: class index 5 and name-and-type index 9 become
                // 0x00050009.
                pool[i] = uint32_t(e.index1) << 16 | e.index2;
                break;
            case VM_CONSTANT_NAMEANDTYPE:
                pool[i] =
                    NameTypeId(cf.pool[e.index1].text.c_str(), cf.pool[e.index2].text.c_str());
                break;
            default:
                break;
        }
    }
    return pool;
}

// Copies the elements with memcpy, so T must be a plain data type. An empty vector gives null, so
// readers must go by the stored count.
template <class T>
T* copyTable(const std::vector<T>& v) {
    if (v.empty()) return nullptr;
    T* p = static_cast<T*>(vmMalloc(v.size() * sizeof(T)));
    std::memcpy(p, v.data(), v.size() * sizeof(T));
    return p;
}

// Fills a zeroed method record with its own copies of the parsed data, so nothing points into the
// ClassFile once defineClass returns. Without code, m->code stays null and codeLength 0.
void fillMethod(Method* m, ClassH* cls, const javavm::MemberInfo& mi) {
    m->clazz = cls;
    m->name = vmStrdup(mi.name);
    m->signature = vmStrdup(mi.descriptor);
    m->access = mi.access;
    // Counts words, not arguments, and adds one for the receiver. An instance method with
    // signature (IJ)V has 1 + 2 + 1 = 4.
    m->argWords =
        uint16_t(javavm::descriptorArgWords(mi.descriptor) + (mi.access & VM_ACC_STATIC ? 0 : 1));
    m->maxStack = mi.maxStack;
    // The locals area must hold at least the incoming arguments, even where maxLocals is smaller.
    m->localWords = std::max<uint16_t>(mi.maxLocals, m->argWords);
    if (mi.hasCode) {
        m->code = vmMalloc(mi.code.size());
        std::memcpy(m->code, mi.code.data(), mi.code.size());
        m->codeLength = mi.code.size();
    }
    std::vector<VmCatchEntry> catches;
    for (const javavm::CatchInfo& c : mi.catches)
        catches.push_back(VmCatchEntry{c.startPc, c.endPc, c.handlerPc, 0, c.catchType, 0});
    m->catchTable = copyTable(catches);
    m->catchCount = catches.size();
    std::vector<VmLineEntry> lines;
    for (const javavm::LineInfo& l : mi.lines) lines.push_back(VmLineEntry{l.pc, l.line});
    m->lineTable = copyTable(lines);
    m->lineCount = lines.size();
    std::vector<VmLocalVarEntry> locals;
    for (const javavm::LocalVarInfo& l : mi.locals)
        locals.push_back(
            VmLocalVarEntry{l.startPc, l.length, l.nameIndex, l.descriptorIndex, l.slot});
    m->localTable = copyTable(locals);
    m->localCount = locals.size();
    // The order of the tests matters: a method that is both native and synchronized gets
    // LazyNativeInvoker, not the synchronized interpreter entry.
    if (mi.access & VM_ACC_NATIVE)
        m->invoker = LazyNativeInvoker;
    else if (mi.access & VM_ACC_ABSTRACT)
        m->invoker = AbstractInvoker;
    else if (mi.access & VM_ACC_SYNCHRONIZED)
        m->invoker = InterpretedSyncInvoker;
    else
        m->invoker = InterpretedInvoker;
    m->returnTypeCode = ReturnTypeCode(m->signature);
    // Must come after access, argWords, code and codeLength are set, since the summary is computed
    // from them.
    m->trivialSummary = trivialSummary(m);
}

void fail(Env* env, const char* cls, const std::string& msg) {
    SignalException(env, cls, msg.c_str());
}

// Does everything that can fail before allocating the class record, so an error return leaves no
// half-built class in the table. Must be called with tableLock held, as FindClass does.
ClassH* defineClass(Env* env, const std::string& name, const std::vector<uint8_t>& bytes) {
    javavm::ClassFile cf;
    try {
        cf = javavm::parseClassFile(bytes.data(), bytes.size());
    } catch (const javavm::ClassFileError& e) {
        fail(env, "java/lang/ClassFormatError", name + ": " + e.what());
        return nullptr;
    }
    if (cf.name != name) {
        fail(env, "java/lang/NoClassDefFoundError", name + " (wrong name: " + cf.name + ")");
        return nullptr;
    }
    // If A extends B and B extends A, loading A inserts A, then loads B, which asks for A again. A
    // is not in the table yet, so its bytes are read a second time and the name is found here.
    if (loading.count(name)) {
        fail(env, "java/lang/ClassCircularityError", ExternalName(name.c_str()));
        return nullptr;
    }
    loading.insert(name);
    ClassH* super = cf.superName.empty() ? nullptr : FindClass(env, cf.superName.c_str());
    std::vector<ClassH*> declared;
    bool ok = cf.superName.empty() || super;
    for (size_t i = 0; ok && i < cf.interfaces.size(); ++i) {
        ClassH* iface = FindClass(env, cf.className(cf.interfaces[i]).c_str());
        ok = iface != nullptr;
        if (ok && !(rec(iface)->access & VM_ACC_INTERFACE)) {
            fail(env, "java/lang/IncompatibleClassChangeError", "Implementing class");
            ok = false;
        }
        declared.push_back(iface);
    }
    // Has to run on success and failure alike. A return between the insert and this line would
    // leave the name behind, and a later attempt to load the class would wrongly report
    // circularity.
    loading.erase(name);
    if (!ok) return nullptr;
    if (super && (rec(super)->access & (VM_ACC_INTERFACE | VM_ACC_FINAL))) {
        fail(env, "java/lang/IncompatibleClassChangeError", "Cannot inherit from " + cf.superName);
        return nullptr;
    }

    auto* r = static_cast<VmClassRecord*>(vmCalloc(1, sizeof(VmClassRecord)));
    ClassH* cls = newClassHandle(r);
    r->name = vmStrdup(cf.name);
    r->sourceFile = cf.sourceFile.empty() ? nullptr : vmStrdup(cf.sourceFile);
    r->super = super;
    r->constantPool = buildPool(cf);
    r->constantCount = cf.pool.size();
    r->majorVersion = cf.majorVersion;
    r->minorVersion = cf.minorVersion;
    r->access = cf.access;
    r->interfaceCount = cf.interfaces.size();
    r->interfaceIndexes = copyTable(cf.interfaces);
    // The declared interfaces are loaded already: their pool entries start resolved (debuggers
    // read a class's interfaces only through resolved entries).
    auto* tags = reinterpret_cast<uint8_t*>(r->constantPool[0]);
    for (size_t i = 0; i < cf.interfaces.size(); ++i) {
        // Replaces the name index with the class handle. The names had to be read through cf
        // earlier, as this word no longer leads to them.
        r->constantPool[cf.interfaces[i]] = reinterpret_cast<uint32_t>(declared[i]);
        tags[cf.interfaces[i]] |= VM_CONSTANT_RESOLVED;
    }

    // Fields: instance fields after the superclass's, one word each, two for long and double.
    uint32_t size = super ? rec(super)->instanceSize : 0;
    r->fieldCount = cf.fields.size();
    r->fields = static_cast<Field*>(vmCalloc(cf.fields.size() + 1, sizeof(Field)));
    for (size_t i = 0; i < cf.fields.size(); ++i) {
        const javavm::MemberInfo& fi = cf.fields[i];
        Field* f = &r->fields[i];
        f->clazz = cls;
        f->name = vmStrdup(fi.name);
        f->signature = vmStrdup(fi.descriptor);
        f->access = fi.access;
        bool wide = fi.descriptor == "J" || fi.descriptor == "D";
        if (fi.access & VM_ACC_STATIC) {
            const javavm::CpEntry* cv = fi.constantValue ? &cf.pool[fi.constantValue] : nullptr;
            if (wide) {
                // A wide static does not fit the 32-bit value word, so value holds the address of
                // a separate 8-byte cell. Narrow statics live in value itself, and for instance
                // fields value is the byte offset. Code using a Field must check access and
                // signature first.
                auto* v = static_cast<uint64_t*>(vmCalloc(1, 8));
                if (cv && (cv->tag == VM_CONSTANT_LONG || cv->tag == VM_CONSTANT_DOUBLE))
                    *v = cv->bits;
                f->value = reinterpret_cast<uint32_t>(v);
            } else if (cv && (cv->tag == VM_CONSTANT_INTEGER || cv->tag == VM_CONSTANT_FLOAT)) {
                f->value = uint32_t(cv->bits);
            }
            f->reserved0c =
                fi.constantValue;  // String constants are set when the class initialises
        } else {
            f->value = size;
            size += wide ? 8 : 4;
        }
    }
    r->instanceSize = size;

    r->methodCount = cf.methods.size();
    r->methods = static_cast<Method*>(vmCalloc(cf.methods.size() + 1, sizeof(Method)));
    uint32_t ifaceIndex = 0;
    for (size_t i = 0; i < cf.methods.size(); ++i) {
        Method* m = &r->methods[i];
        fillMethod(m, cls, cf.methods[i]);
        // For interfaces the index is the ordinal among their virtual methods, not a table slot.
        // It must be set here because buildMethodTable is skipped for interfaces, yet indexes its
        // maps by this number.
        if ((r->access & VM_ACC_INTERFACE) && isVirtual(m)) m->methodTableIndex = ifaceIndex++;
    }

    std::vector<ClassH*> ifaces;
    // The superclass's interfaces go first, so they keep their positions in each subclass's table.
    if (super && rec(super)->interfaceTable)
        for (uint32_t i = 0; i < rec(super)->interfaceTable->count; ++i)
            ifaces.push_back(rec(super)->interfaceTable->entries[i].iface);
    for (ClassH* d : declared) collectInterfaces(d, ifaces);
    if (r->access & VM_ACC_INTERFACE) {
        r->interfaceTable = makeInterfaceTable(ifaces);
        // An interface's table holds just word 0, the class handle.
        r->methodTable = newMethodTable(0);
        r->methodTable[0] = reinterpret_cast<uint32_t>(cls);
    } else {
        buildMethodTable(r, ifaces);
    }
    r->state |= VM_CLASS_LINKED;  // ORed: a debugger may have set 0x80 already
    addToTable(cls);
    if (gOptions.verbose) std::fprintf(stderr, "[Loaded %s]\n", ExternalName(r->name).c_str());
    if (name == "java/lang/Class") {
        // Class handles made before java/lang/Class existed get their method table now.
        for (uint32_t i = 0; i < gClassCount; ++i)
            gClassTable[i]->methodTable = reinterpret_cast<uint32_t>(r->methodTable);
        for (ClassH* p : primitiveArrayClasses)
            if (p) p->methodTable = reinterpret_cast<uint32_t>(r->methodTable);
    }
    return cls;
}

// Builds an array class without a class file. It borrows Object's method table rather than copying
// it, so word 0 there names Object; ClassOf therefore recognises arrays by their tagged word
// instead. It starts out initialised, so InitializeClass returns at once for it.
ClassH* makeArrayClass(const std::string& name, ClassH* element, uint32_t type) {
    auto* r = static_cast<VmClassRecord*>(vmCalloc(1, sizeof(VmClassRecord)));
    ClassH* cls = newClassHandle(r);
    r->name = vmStrdup(name);
    r->super = gObjectClass;
    r->access = VM_ACC_PUBLIC | VM_ACC_FINAL | VM_ACC_ABSTRACT;
    r->constantPool = static_cast<uint32_t*>(vmCalloc(1, 4));
    // One tag byte and an otherwise empty pool let code that reads the tags through word 0 work on
    // array classes too.
    r->constantPool[0] = reinterpret_cast<uint32_t>(vmCalloc(1, 1));
    r->methodTable = rec(gObjectClass)->methodTable;
    r->methodTableSize = rec(gObjectClass)->methodTableSize;
    std::vector<ClassH*> ifaces;
    if (gCloneableClass) ifaces.push_back(gCloneableClass);
    if (ClassH* ser = FindLoadedClass("java/io/Serializable")) ifaces.push_back(ser);
    r->interfaceTable = makeInterfaceTable(ifaces);
    r->arrayType = type;
    r->elementClass = element;
    r->state |= VM_CLASS_LINKED | VM_CLASS_NEVER_COMPILE | VM_CLASS_INITIALIZED;
    r->initState = 2;
    addToTable(cls);
    return cls;
}
}  // namespace

// A Windows critical section can be entered again by its owner, which FindClass relies on when
// loading one class leads to another. Each call needs its own UnlockClassTable.
void LockClassTable() {
    EnterCriticalSection(&tableLock);
}
void UnlockClassTable() {
    LeaveCriticalSection(&tableLock);
}

std::string ExternalName(const char* name) {
    std::string s = name;
    for (char& c : s)
        if (c == '/') c = '.';
    return s;
}

// Gives the result size in words: 0 for void, 2 for long and double, 1 otherwise. For (I)J it is
// 2.
int ReturnWords(const char* sig) {
    const char* p = std::strchr(sig, ')');
    if (!p || p[1] == 'V') return 0;
    return p[1] == 'J' || p[1] == 'D' ? 2 : 1;
}

// Puts the return descriptor's first letter in the top byte and a small kind code in the low bits:
// ()J gives 0x4A000001. Kind 0 covers references and the int-sized types, which only the letter
// tells apart.
uint32_t ReturnTypeCode(const char* sig) {
    const char* p = std::strchr(sig, ')');
    char c = p ? p[1] : 'V';
    uint32_t low = c == 'J' ? 1 : c == 'F' ? 2 : c == 'D' ? 3 : c == 'V' ? 4 : 0;
    return uint32_t(uint8_t(c)) << 24 | low;
}

// VM_T_CLASS doubles as the answer for "not a primitive letter"; FindClass uses it to reject names
// such as [X.
uint32_t ArrayTypeOfDescriptor(char c) {
    switch (c) {
        case 'Z':
            return VM_T_BOOLEAN;
        case 'C':
            return VM_T_CHAR;
        case 'F':
            return VM_T_FLOAT;
        case 'D':
            return VM_T_DOUBLE;
        case 'B':
            return VM_T_BYTE;
        case 'S':
            return VM_T_SHORT;
        case 'I':
            return VM_T_INT;
        case 'J':
            return VM_T_LONG;
        default:
            return VM_T_CLASS;
    }
}

// Looks only at what is already loaded: a miss gives null, with no loading and no exception.
ClassH* FindLoadedClass(const char* name) {
    LockClassTable();
    ClassH* found = nullptr;
    for (uint32_t i = 0; i < gClassCount && !found; ++i)
        if (!std::strcmp(rec(gClassTable[i])->name, name)) found = gClassTable[i];
    UnlockClassTable();
    return found;
}

// Holds the table lock across both search and definition, so two threads cannot define the same
// name twice. Returns null with an exception signalled when the class cannot be found or linked.
ClassH* FindClass(Env* env, const char* name) {
    LockClassTable();
    ClassH* cls = nullptr;
    for (uint32_t i = 0; i < gClassCount && !cls; ++i)
        if (!std::strcmp(rec(gClassTable[i])->name, name)) cls = gClassTable[i];
    if (!cls) {
        size_t n = std::strlen(name);
        if (name[0] == '[') {
            const char* e = name + 1;
            if (*e == '[' || (*e == 'L' && n > 3 && name[n - 1] == ';')) {
                std::string elementName =
                    *e == 'L' ? std::string(e + 1, name + n - 1) : std::string(e);
                if (ClassH* element = FindClass(env, elementName.c_str()))
                    cls = makeArrayClass(name, element, VM_T_CLASS);
            } else if (n == 2 && ArrayTypeOfDescriptor(*e) != VM_T_CLASS) {
                uint32_t type = ArrayTypeOfDescriptor(*e);
                cls = primitiveArrayClasses[type] = makeArrayClass(name, nullptr, type);
            } else {
                fail(env, "java/lang/NoClassDefFoundError", name);
            }
        } else {
            std::vector<uint8_t> bytes;
            if (n == 0 || !ReadClassBytes(name, bytes))
                fail(env, "java/lang/NoClassDefFoundError", name);
            else
                cls = defineClass(env, name, bytes);
        }
        UnlockClassTable();
        // Notifications run only for a newly made class and after this call's hold on the lock is
        // released. In a nested load the outer FindClass on the same thread still holds it.
        if (cls) ClassLinked(cls);
        if (cls) DebugClassLoaded(cls);
        return cls;
    }
    UnlockClassTable();
    return cls;
}

ClassH* ArrayClassOf(Env* env, ClassH* element) {
    VmClassRecord* r = rec(element);
    std::string name =
        r->name[0] == '[' ? std::string("[") + r->name : std::string("[L") + r->name + ";";
    return FindClass(env, name.c_str());
}

// For a plain object the class is word 0 of its method table. For arrays the method table word
// carries type and length instead, so the class has to be looked up, and may be created on first
// use.
ClassH* ClassOf(Handle* h) {
    if (!isArray(h))
        return reinterpret_cast<ClassH*>(reinterpret_cast<uint32_t*>(h->methodTable)[0]);
    uint32_t type = arrayType(h);
    if (type != VM_T_CLASS) {
        if (!primitiveArrayClasses[type]) {
            static const char letters[] = "????ZCFDBSIJ";
            // The type code picks the descriptor letter: code 10 gives I, so the name is [I.
            // FindClass then stores the new class in primitiveArrayClasses, which is read below.
            char name[3] = {'[', letters[type], 0};
            FindClass(CurrentEnv(), name);
        }
        return primitiveArrayClasses[type];
    }
    // A reference array keeps its element class in the word just after its last element: with
    // length 3, that is index 3.
    ClassH* element = reinterpret_cast<ClassH*>(elements<uint32_t>(h)[arrayLength(h)]);
    return ArrayClassOf(CurrentEnv(), element);
}

// Searches the class, then its superclasses, so the nearest declaration wins. Static and private
// methods match too, and interfaces are not searched.
Method* FindMethod(ClassH* cls, const char* name, const char* sig) {
    for (; cls; cls = rec(cls)->super) {
        VmClassRecord* r = rec(cls);
        for (uint32_t i = 0; i < r->methodCount; ++i)
            if (!std::strcmp(r->methods[i].name, name) &&
                !std::strcmp(r->methods[i].signature, sig))
                return &r->methods[i];
    }
    return nullptr;
}

Method* FindMethodInInterfaces(ClassH* cls, const char* name, const char* sig) {
    // The table is already flattened to include superinterfaces and those of superclasses, so one
    // pass is enough. The class's own methods are not examined.
    VmInterfaceTable* t = rec(cls)->interfaceTable;
    for (uint32_t i = 0; t && i < t->count; ++i) {
        VmClassRecord* r = rec(t->entries[i].iface);
        for (uint32_t k = 0; k < r->methodCount; ++k)
            if (!std::strcmp(r->methods[k].name, name) &&
                !std::strcmp(r->methods[k].signature, sig))
                return &r->methods[k];
    }
    return nullptr;
}

Field* FindField(ClassH* cls, const char* name, const char* sig) {
    for (; cls; cls = rec(cls)->super) {
        VmClassRecord* r = rec(cls);
        for (uint32_t i = 0; i < r->fieldCount; ++i)
            if (!std::strcmp(r->fields[i].name, name) && !std::strcmp(r->fields[i].signature, sig))
                return &r->fields[i];
        // At each level the interfaces come after the class's own fields and before the
        // superclass.
        VmInterfaceTable* t = r->interfaceTable;
        for (uint32_t i = 0; t && i < t->count; ++i) {
            VmClassRecord* ir = rec(t->entries[i].iface);
            for (uint32_t k = 0; k < ir->fieldCount; ++k)
                if (!std::strcmp(ir->fields[k].name, name) &&
                    !std::strcmp(ir->fields[k].signature, sig))
                    return &ir->fields[k];
        }
    }
    return nullptr;
}

// Runs static initialisation once per class. initState goes from 0 (not started) to 1 (running on
// initThread), then to 2 (done) or 3 (failed). True can also mean that the current thread is still
// initialising the class further up its stack.
bool InitializeClass(Env* env, ClassH* cls) {
    VmClassRecord* r = rec(cls);
    if (r->initState == 2) return true;
    MonitorEnter(cls);
    for (;;) {
        // Letting the initialising thread through is essential: its static initialiser may use the
        // class again, and waiting here would block it on itself.
        if (r->initState == 2 || (r->initState == 1 && r->initThread == GetCurrentThreadId())) {
            MonitorExit(env, cls);
            return true;
        }
        if (r->initState == 3) {
            MonitorExit(env, cls);
            SignalException(env, "java/lang/NoClassDefFoundError", ExternalName(r->name).c_str());
            return false;
        }
        if (r->initState == 0) break;
        // After waking, the loop checks the state again, since a wake-up alone does not prove that
        // initialisation has ended.
        MonitorWait(env, cls, 0);
    }
    r->initState = 1;
    r->initThread = GetCurrentThreadId();
    // The monitor is released before any Java code runs; state 1 alone keeps other threads out
    // meanwhile.
    MonitorExit(env, cls);

    // The superclass is initialised first, and its failure makes this class fail too. An interface
    // does not trigger its superclass.
    bool ok = !r->super || (r->access & VM_ACC_INTERFACE) || InitializeClass(env, r->super);
    for (uint32_t i = 0; ok && i < r->fieldCount; ++i) {
        Field* f = &r->fields[i];
        uint32_t* pool = r->constantPool;
        uint32_t cv = f->reserved0c;
        if ((f->access & VM_ACC_STATIC) && cv &&
            (reinterpret_cast<uint8_t*>(pool[0])[cv] & 0x7F) == VM_CONSTANT_STRING) {
            ok = ResolveConstant(cls, cv, env, 1u << VM_CONSTANT_STRING);
            // The pool word is read only after ResolveConstant succeeds, because until then it
            // holds an index rather than the string. This precedes the static initialiser, which
            // may read the field.
            if (ok) f->value = pool[cv];
        }
    }
    if (ok) {
        for (uint32_t i = 0; i < r->methodCount; ++i) {
            Method* m = &r->methods[i];
            if (!std::strcmp(m->name, "<clinit>") && (m->access & VM_ACC_STATIC)) {
                ok = CallMethod(env, m, nullptr, nullptr);
                break;
            }
        }
    }
    if (!ok) {
        Handle* cause = TakeException(env);
        ClassH* errorClass = FindLoadedClass("java/lang/Error");
        // An exception that is not an Error is wrapped in ExceptionInInitializerError with the
        // original stored in its "exception" field. An Error, such as one from loading another
        // class, passes through unchanged.
        if (cause && errorClass && !IsInstanceOf(cause, errorClass)) {
            SignalException(env, "java/lang/ExceptionInInitializerError", nullptr);
            if (env->exceptionKind == 1) {
                Field* f = FindField(ClassOf(env->exception), "exception", "Ljava/lang/Throwable;");
                if (f) slot(env->exception, f->value) = reinterpret_cast<uint32_t>(cause);
            }
        } else if (cause) {
            ThrowObject(env, cause);
        }
    }
    // The exception is set aside while the monitor is used and the waiting threads are told, then
    // thrown again at the end. Returning early in between would leave the state at 1 and other
    // threads waiting.
    Handle* pending = TakeException(env);
    MonitorEnter(cls);
    // Set under the monitor so that a waiter cannot miss the change. After a failure, later
    // callers get NoClassDefFoundError, while this thread reports the original cause.
    r->initState = ok ? 2 : 3;
    if (ok) r->state |= VM_CLASS_INITIALIZED;
    r->initThread = 0;
    MonitorNotify(env, cls, true);
    MonitorExit(env, cls);
    if (pending) ThrowObject(env, pending);
    return ok;
}

}  // namespace vm
