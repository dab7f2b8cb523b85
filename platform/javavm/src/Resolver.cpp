// Constant-pool resolution: classes, strings, fields and methods; the name-and-type table.
#include <windows.h>

#include <map>

#include "Vm.h"

namespace vm {

namespace {
// Turns symbolic constants into direct pointers, in place in each class's constant pool. A slot
// first holds an index or packed indices, and its tag byte tells which. ResolveConstant checks the
// index and kind and passes unresolved slots to ResolveEntry, which finds the target and publishes
// the pointer together with the resolved flag under resolveLock. Member names and signatures go
// through a separate process-wide table with its own lock, where each distinct pair has a numeric
// id. ResolveConstantForUse adds class initialisation on top.
struct NameType {
    std::string name, sig;
};
// The entry for id n is entries[n - 1], and ids maps the joined name and signature back to n.
// Entries are never removed or reordered, so an id keeps its meaning for the life of the process.
struct NameTypeTable {
    CRITICAL_SECTION lock;
    std::vector<NameType> entries;
    std::map<std::string, uint32_t> ids;
    NameTypeTable() { InitializeCriticalSection(&lock); }
};
// Creating the table on first use lets other static initialisers call in, whatever order they run
// in.
NameTypeTable& nameTypes() {
    static NameTypeTable* t = new NameTypeTable;
    return *t;
}

CRITICAL_SECTION resolveLock;
struct ResolveInit {
    ResolveInit() { InitializeCriticalSection(&resolveLock); }
} resolveInit;

// Slot 0 is no valid constant index, so it holds the address of the tag bytes, one per constant.
uint8_t* tagsOf(uint32_t* pool) {
    return reinterpret_cast<uint8_t*>(pool[0]);
}
const char* utf8At(uint32_t* pool, uint32_t index) {
    return reinterpret_cast<const char*>(pool[index]);
}

// Returns a copy, because another thread's append may move the entries once the lock is released.
// The id must come from NameTypeId, as it isn't range-checked.
NameType nameTypeOf(uint32_t id) {
    NameTypeTable& t = nameTypes();
    EnterCriticalSection(&t.lock);
    NameType nt = t.entries[id - 1];
    LeaveCriticalSection(&t.lock);
    return nt;
}
}  // namespace

void* gNameTypeTable = &nameTypes();

uint32_t NameTypeId(const char* name, const char* sig) {
    NameTypeTable& t = nameTypes();
    // The zero byte keeps the pairs ("ab", "c") and ("a", "bc") apart.
    std::string key = std::string(name) + '\0' + sig;
    EnterCriticalSection(&t.lock);
    auto it = t.ids.find(key);
    uint32_t id;
    if (it != t.ids.end()) {
        id = it->second;
    } else {
        t.entries.push_back({name, sig});
        // The id is the size after the append, so the first pair gets 1 and 0 stays free to mean
        // no entry.
        id = t.entries.size();
        t.ids.emplace(key, id);
    }
    LeaveCriticalSection(&t.lock);
    return id;
}

const char* NameTypeLookup(void* table, uint32_t id, int) {
    auto* t = static_cast<NameTypeTable*>(table);
    if (id == 0 || id > t->entries.size()) return nullptr;
    return t->entries[id - 1].sig.c_str();  // entries are only appended; callers hold the lock
}

const char* ConstantClassName(uint32_t* pool, uint32_t index) {
    uint8_t tag = tagsOf(pool)[index];
    if (tag & VM_CONSTANT_RESOLVED) return rec(reinterpret_cast<ClassH*>(pool[index]))->name;
    EnterCriticalSection(&resolveLock);
    // The tag is read again under the lock, since another thread may have resolved the slot
    // meanwhile and replaced the text index with a class pointer.
    const char* name = (tagsOf(pool)[index] & VM_CONSTANT_RESOLVED)
                           ? rec(reinterpret_cast<ClassH*>(pool[index]))->name
                           : utf8At(pool, pool[index]);
    LeaveCriticalSection(&resolveLock);
    return name;
}

bool ResolveConstant(ClassH* cls, uint32_t index, Env* env, uint32_t mask) {
    VmClassRecord* r = rec(cls);
    uint32_t* pool = r->constantPool;
    uint8_t* tags = tagsOf(pool);
    if (index == 0 || index >= r->constantCount) {
        SignalException(env, "java/lang/ClassFormatError", "bad constant index");
        return false;
    }
    // Tag and slot are copied under one hold of the lock, so they belong together even if another
    // thread is just resolving the constant.
    EnterCriticalSection(&resolveLock);
    uint8_t tag = tags[index];
    uint32_t raw = pool[index];
    LeaveCriticalSection(&resolveLock);
    // The mask has one bit per constant kind, and the resolved flag is stripped first. The check
    // therefore also applies to constants that are already resolved.
    if (!(mask & (1u << (tag & 0x7F)))) {
        SignalException(env, "java/lang/ClassFormatError", "unexpected constant kind");
        return false;
    }
    if (tag & VM_CONSTANT_RESOLVED) return true;
    // The lock is no longer held here, so class loading and allocation don't block other threads'
    // resolution.
    return ResolveEntry(cls, index, env, tag, raw);
}

// Resolves as ResolveConstant and, with VM_RESOLVE_INITIALIZE in the mask, initialises the class
// the constant names (a class constant) or the declaring class of a static member.
bool ResolveConstantForUse(ClassH* cls, uint32_t index, Env* env, uint32_t mask) {
    // The initialise bit is a request and no constant kind, so it is removed before the mask
    // reaches the kind check.
    if (!ResolveConstant(cls, index, env, mask & ~VM_RESOLVE_INITIALIZE)) return false;
    if (!(mask & VM_RESOLVE_INITIALIZE)) return true;
    uint32_t* pool = rec(cls)->constantPool;
    EnterCriticalSection(&resolveLock);
    uint8_t kind = tagsOf(pool)[index] & 0x7F;
    uint32_t value = pool[index];
    LeaveCriticalSection(&resolveLock);
    ClassH* target = nullptr;
    if (kind == VM_CONSTANT_CLASS) {
        target = reinterpret_cast<ClassH*>(value);
    } else if (kind == VM_CONSTANT_FIELDREF) {
        Field* f = reinterpret_cast<Field*>(value);
        if (f->access & VM_ACC_STATIC) target = f->clazz;
    } else if (kind == VM_CONSTANT_METHODREF || kind == VM_CONSTANT_INTERFACEMETHODREF) {
        Method* m = reinterpret_cast<Method*>(value);
        if (m->access & VM_ACC_STATIC) target = m->clazz;
    }
    // Strings, instance fields and instance methods leave target null and succeed without
    // initialising anything.
    if (!target || rec(target)->initState == 2) return true;
    // new of an interface or abstract class fails without initialising it.
    if (kind == VM_CONSTANT_CLASS && (rec(target)->access & (VM_ACC_INTERFACE | VM_ACC_ABSTRACT)))
        return true;
    return InitializeClass(env, target);
}

// Expects the tag without the resolved flag and the slot's raw value, as ResolveConstant copied
// them. A tag that still has the flag matches no case and ends in ClassFormatError. On failure the
// slot is left untouched, so a later use tries again.
bool ResolveEntry(ClassH* cls, uint32_t index, Env* env, uint8_t tag, uint32_t raw) {
    VmClassRecord* r = rec(cls);
    uint32_t* pool = r->constantPool;
    uint8_t* tags = tagsOf(pool);
    uint32_t value = 0;
    switch (tag) {
        case VM_CONSTANT_CLASS: {
            ClassH* c = FindClass(env, utf8At(pool, raw));
            if (!c) return false;
            value = reinterpret_cast<uint32_t>(c);
            break;
        }
        case VM_CONSTANT_STRING: {
            const char* text = utf8At(pool, raw);
            Handle* s = NewStringUtf8(env, text, strlen(text));
            if (!s) return false;
            // Interning makes equal literals in different classes the same object, and gives
            // threads that race on this slot the same handle.
            value = reinterpret_cast<uint32_t>(InternString(env, s));
            break;
        }
        case VM_CONSTANT_FIELDREF:
        case VM_CONSTANT_METHODREF:
        case VM_CONSTANT_INTERFACEMETHODREF: {
            // The upper half of raw is the class constant's index and the lower half that of the
            // name and type: 0x00050009 means class 5 and name-and-type 9. The latter's slot holds
            // an id from NameTypeId.
            uint32_t classIndex = raw >> 16;
            if (!ResolveConstant(cls, classIndex, env, 1u << VM_CONSTANT_CLASS)) return false;
            ClassH* owner = reinterpret_cast<ClassH*>(pool[classIndex]);
            NameType nt = nameTypeOf(pool[raw & 0xFFFF]);
            if (tag == VM_CONSTANT_FIELDREF) {
                Field* f = FindField(owner, nt.name.c_str(), nt.sig.c_str());
                if (!f) {
                    SignalException(env, "java/lang/NoSuchFieldError", nt.name.c_str());
                    return false;
                }
                value = reinterpret_cast<uint32_t>(f);
            } else {
                Method* m = FindMethod(owner, nt.name.c_str(), nt.sig.c_str());
                // Superclasses are searched before interfaces. An interface owner gets a last try
                // in Object, whose methods can be called through an interface reference.
                if (!m) m = FindMethodInInterfaces(owner, nt.name.c_str(), nt.sig.c_str());
                if (!m && (rec(owner)->access & VM_ACC_INTERFACE))
                    m = FindMethod(gObjectClass, nt.name.c_str(), nt.sig.c_str());
                if (!m) {
                    SignalException(env, "java/lang/NoSuchMethodError", nt.name.c_str());
                    return false;
                }
                value = reinterpret_cast<uint32_t>(m);
            }
            break;
        }
        default:
            SignalException(env, "java/lang/ClassFormatError", "unresolvable constant");
            return false;
    }
    EnterCriticalSection(&resolveLock);
    // Two threads may have resolved the same constant. The first result stays and the later one is
    // dropped, so a published slot never changes. The value is stored before the tag, with release
    // order, so a reader who sees the flag without the lock finds the pointer and not the old
    // index.
    if (!(tags[index] & VM_CONSTANT_RESOLVED)) {
        pool[index] = value;
        __atomic_store_n(&tags[index], uint8_t(tag | VM_CONSTANT_RESOLVED), __ATOMIC_RELEASE);
    }
    LeaveCriticalSection(&resolveLock);
    return true;
}

}  // namespace vm

namespace vm {
// Gives outside callers the lock they have to hold around NameTypeLookup.
void* NameTypeLockAddress() {
    return &nameTypes().lock;
}
}  // namespace vm
