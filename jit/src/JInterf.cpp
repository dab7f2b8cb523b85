// JInterf.cpp: start-up, the hooks in the virtual machine's slots, the control library, the
// invokers, installation of compiled code and the invoker's exception frame.
#include "JInterf.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "JCodegen.h"
#include "JCompSupObjects.h"
#include "JCompile.h"
#include "JitFault.h"
#include "JitPanic.h"
#include "JitTranslate.h"

namespace jit {

// The copies of the link vector; only the copies are used after start-up.
void* gLink[VM_LINK_VECTOR_ENTRIES];
// Saved at each compile attempt for the generators and the run-time routines.
VmClassHandle* savedObjectClass;
// Null while the virtual machine's Object class variable is still null; CompileOnFirstCallInvoker
// sets it together with savedObjectClass.
uint32_t* savedObjectMethodTable;
VmClassHandle* savedCloneableClass;

namespace {


// For vector entries that are themselves the address of a function or object; the entry is only
// cast.
template <typename F>
F Fn(int entry) {
    return reinterpret_cast<F>(gLink[entry]);
}
// For vector entries that hold the address of a variable in the virtual machine. The value is read
// through it at each use, so a class table that has moved or grown is seen.
template <typename T>
T& Var(int entry) {
    return *static_cast<T*>(gLink[entry]);
}

// Installed code and its CompiledCodeInfo are released with VmFree, so blocks handed to
// InstallCompiledMethod must come from this allocator family.
void* VmMalloc(size_t n) {
    return Fn<void* (*)(size_t)>(VM_LINK_MALLOC)(n);
}
void* VmCalloc(size_t n, size_t size) {
    return Fn<void* (*)(size_t, size_t)>(VM_LINK_CALLOC)(n, size);
}
void* VmRealloc(void* p, size_t n) {
    return Fn<void* (*)(void*, size_t)>(VM_LINK_REALLOC)(p, n);
}
void VmFree(void* p) {
    Fn<void (*)(void*)>(VM_LINK_FREE)(p);
}
void VmBeforePanic() {
    Fn<void (*)()>(VM_LINK_BEFORE_PANIC)();
}

VmInvoker InterpretedInvoker() {
    return reinterpret_cast<VmInvoker>(gLink[VM_LINK_INTERPRETED_INVOKER]);
}
VmInvoker InterpretedSyncInvoker() {
    return reinterpret_cast<VmInvoker>(gLink[VM_LINK_INTERPRETED_SYNC_INVOKER]);
}
VmThreadEnv* CurrentEnv() {
    return Fn<VmThreadEnv* (*)()>(VM_LINK_CURRENT_ENV)();
}

// Guards the invoker, compiledCode, codeInfo and VM_ACC_COMPILED words of the methods as one unit,
// together with gCodeRanges.
void* invokerLock;
AfterCompileHook afterCompileHook;
ClassHook classLinkedHook;
ClassHook classFreeHook;
VmClassHandle* mathClass;
VmClassHandle* systemClass;
HMODULE controlLibrary;


// Every compile is installed with these values; nothing changes them.
struct {
    // Counts successful compiles only; CompileOnFirstCallInvoker raises it before asking
    // WindowInstalls, so the first one is number 0.
    uint32_t counter;
    uint32_t lower, upper, modulus, remainder, alwaysInstall;
} compileCountWindow = {0, 0, 0xFFFFFFFFu, 1, 1, 0xFFFFFFFFu};

struct InvokerLockGuard {
    InvokerLockGuard() { Fn<void (*)(void*)>(VM_LINK_SYS_MONITOR_ENTER)(invokerLock); }
    ~InvokerLockGuard() { Fn<void (*)(void*)>(VM_LINK_SYS_MONITOR_EXIT)(invokerLock); }
};

// Where both locks are needed this one is taken first: StartCompiler and CompileClassesHook hold
// it while the functions they call enter the invoker lock. Taking them the other way round could
// deadlock.
struct ClassTableGuard {
    ClassTableGuard() { Fn<void (*)()>(VM_LINK_LOCK_CLASS_TABLE)(); }
    ~ClassTableGuard() { Fn<void (*)()>(VM_LINK_UNLOCK_CLASS_TABLE)(); }
};

VmClassRecord* Record(VmClassHandle* cls) {
    return static_cast<VmClassRecord*>(cls->data);
}
VmClassHandle** ClassTable() {
    return Var<VmClassHandle**>(VM_LINK_CLASS_TABLE);
}
uint32_t ClassCount() {
    return Var<uint32_t>(VM_LINK_CLASS_COUNT);
}

// Compiled callers enter through compiledCode and the interpreter through the invoker, so whoever
// changes one of them must set the other to match.
void SetEntryStub(VmMethodRecord* m) {
    m->compiledCode = reinterpret_cast<void*>(
        (m->access & VM_ACC_STATIC) ? StaticInterpretedEntryStub : InterpretedEntryStub);
}

// Steps shared by the two ways of giving a method an invoker; answers false when the method
// keeps what it has.
bool MayChangeInvoker(VmMethodRecord* m) {
    // A compiled method whose bytecode was dropped cannot go back to the interpreter, so it keeps
    // its compiled code.
    if ((m->access & VM_ACC_COMPILED) && !m->code) return false;
    // These methods have nothing to compile, or must not be compiled: only the slot used by
    // compiled callers is set and the invoker stays.
    if ((m->access & (VM_ACC_NATIVE | VM_ACC_ABSTRACT)) || !m->code ||
        (Record(m->clazz)->state & VM_CLASS_NEVER_COMPILE)) {
        ChooseEntryStub(m);
        return false;
    }
    return true;
}

// For callers outside that do not hold the invoker lock; SetJitInvokers itself expects it to be
// held.
int SetJitInvokersLocked(VmMethodRecord* m) {
    InvokerLockGuard lock;
    return SetJitInvokers(m);
}

void GiveClassJitInvokers(VmClassHandle* cls) {
    VmClassRecord* rec = Record(cls);
    InvokerLockGuard lock;
    for (uint32_t i = 0; i < rec->methodCount; ++i) {
        VmMethodRecord* m = &rec->methods[i];
        // Methods already compiled are passed over, so their installed code stays in use.
        if (!(m->access & VM_ACC_COMPILED)) SetJitInvokers(m);
    }
}

// The constant pool of the method's class, as the analysis reads it.
struct PoolContext {
    VmClassHandle* cls;
    VmClassRecord* rec;
    VmThreadEnv* env;
};

PoolContext* Ctx(void* ctx) {
    return static_cast<PoolContext*>(ctx);
}

// Word 0 of the pool is not a constant but the address of the tag bytes, one for each index. An
// index of 0 or past the end answers 0, which matches none of the kinds tested here. A tag may
// also carry the resolved mark, so callers mask it with 0x7F to get the kind.
uint8_t PoolTag(void* ctx, uint32_t index) {
    VmClassRecord* rec = Ctx(ctx)->rec;
    if (index == 0 || index >= rec->constantCount) return 0;
    return reinterpret_cast<const uint8_t*>(rec->constantPool[0])[index];
}

// Valid only for an unresolved member reference, whose word packs the class index above the
// name-and-type index: 0x00050009 means class 5 and name-and-type 9. Resolving replaces the word
// with the address of the record.
uint32_t PoolRefClassIndex(void* ctx, uint32_t index) {
    return Ctx(ctx)->rec->constantPool[index] >> 16;
}

const char* PoolClassName(void* ctx, uint32_t index) {
    if ((PoolTag(ctx, index) & 0x7F) != VM_CONSTANT_CLASS) return nullptr;
    return Fn<const char* (*)(uint32_t*, uint32_t)>(VM_LINK_CONSTANT_CLASS_NAME)(
        Ctx(ctx)->rec->constantPool, index);
}

// Stricter than its name: FindLoadedClass also wants the class linked, initialised, not erroneous
// and without a class loader.
int PoolIsLoaded(void*, const char* name) {
    return FindLoadedClass(name) != nullptr;
}

// The mask has one bit for each constant kind that may be resolved, as in 1u <<
// VM_CONSTANT_FIELDREF. A pending exception counts as failure even if the call reports success; it
// stays in the environment until PoolClearException.
int PoolResolve(void* ctx, uint32_t index, uint32_t mask) {
    PoolContext* c = Ctx(ctx);
    int ok = Fn<int (*)(VmClassHandle*, uint32_t, VmThreadEnv*, uint32_t)>(
        VM_LINK_RESOLVE_CONSTANT)(c->cls, index, c->env, mask);
    return ok && c->env->exceptionKind == 0;
}

void PoolClearException(void* ctx) {
    Ctx(ctx)->env->exceptionKind = 0;
    Ctx(ctx)->env->exception = nullptr;
}

// The signature of a member reference: from its record once resolved, else from the
// name-and-type table.
const char* PoolMemberSignature(void* ctx, uint8_t, uint32_t index) {
    uint8_t tag = PoolTag(ctx, index);
    uint8_t kind = tag & 0x7F;
    if (kind < VM_CONSTANT_FIELDREF || kind > VM_CONSTANT_INTERFACEMETHODREF) return nullptr;
    uint32_t* pool = Ctx(ctx)->rec->constantPool;
    if (tag & VM_CONSTANT_RESOLVED) {
        // Field and method records both keep the signature at +0x04.
        return reinterpret_cast<VmMethodRecord*>(pool[index])->signature;
    }
    // The low half is the name-and-type index, so 0x00050009 gives 9. It is checked against the
    // pool size before it is used as an index.
    uint32_t nameType = pool[index] & 0xFFFF;
    if (nameType == 0 || nameType >= Ctx(ctx)->rec->constantCount) return nullptr;
    // The vector entry is the monitor itself, while the table's entry is the address of the table
    // pointer; hence the plain gLink here and Var below. The lock is held just for the lookup.
    void* lock = gLink[VM_LINK_NAME_TYPE_LOCK];
    Fn<void (*)(void*)>(VM_LINK_SYS_MONITOR_ENTER)(lock);
    const char* sig = Fn<const char* (*)(void*, uint32_t, int)>(VM_LINK_NAME_TYPE_LOOKUP)(
        Var<void*>(VM_LINK_NAME_TYPE_TABLE), pool[nameType], 0);
    Fn<void (*)(void*)>(VM_LINK_SYS_MONITOR_EXIT)(lock);
    return sig;
}

// The value words of a constant; strings and classes once resolved (the word then holds the
// handle).
const uint32_t* PoolWords(void* ctx, uint32_t index) {
    uint8_t tag = PoolTag(ctx, index);
    uint8_t kind = tag & 0x7F;
    bool plain = kind == VM_CONSTANT_INTEGER || kind == VM_CONSTANT_FLOAT ||
                 kind == VM_CONSTANT_LONG || kind == VM_CONSTANT_DOUBLE;
    bool handle = (kind == VM_CONSTANT_STRING || kind == VM_CONSTANT_CLASS) &&
                  (tag & VM_CONSTANT_RESOLVED);
    // An unresolved string or class still holds an index instead of a handle, so it answers null
    // and its word cannot be taken for a handle.
    if (!plain && !handle) return nullptr;
    // Points into the pool itself, not at a copy, so the answer is good only as long as the
    // class's pool is.
    return &Ctx(ctx)->rec->constantPool[index];
}

// The record of a resolved member reference of a class record's pool (field and method records
// share the class, signature, name and access words).
int MemberOf(VmClassRecord* rec, uint32_t index, JitMemberInfo* out) {
    if (index == 0 || index >= rec->constantCount) return 0;
    uint8_t tag = reinterpret_cast<const uint8_t*>(rec->constantPool[0])[index];
    uint8_t kind = tag & 0x7F;
    // Until the resolved mark is set the word holds packed indices, and using it as a record
    // address would read arbitrary memory.
    if (!(tag & VM_CONSTANT_RESOLVED) || kind < VM_CONSTANT_FIELDREF ||
        kind > VM_CONSTANT_INTERFACEMETHODREF)
        return 0;
    void* record = reinterpret_cast<void*>(rec->constantPool[index]);
    auto* m = static_cast<VmMethodRecord*>(record);
    VmClassRecord* owner = Record(m->clazz);
    *out = {};
    out->record = record;
    out->className = owner->name;
    out->name = m->name;
    out->signature = m->signature;
    out->access = m->access;
    out->classAccess = owner->access;
    out->declaringClass = m->clazz;
    // An initialiser that failed can leave a class both initialised and erroneous as far as this
    // test is concerned, so both bits are looked at.
    out->initialized =
        (owner->state & VM_CLASS_INITIALIZED) && !(owner->state & VM_CLASS_ERRONEOUS);
    // The value means two things: for a field the value word of its record, for a method its index
    // in the method table. The summary is filled for methods only and stays zero for fields.
    if (kind == VM_CONSTANT_FIELDREF) {
        out->value = static_cast<VmFieldRecord*>(record)->value;
    } else {
        out->value = m->methodTableIndex;
        out->summary = m->trivialSummary;
    }
    return 1;
}

int PoolResolvedMember(void* ctx, uint32_t index, JitMemberInfo* out) {
    return MemberOf(Ctx(ctx)->rec, index, out);
}

// A field reference of another method's pool: resolved now when its class is loaded and
// initialised (resolution then runs no initialiser), else left alone.
int PoolCalleeField(void* ctx, void* method, uint32_t index, JitMemberInfo* out) {
    // The index belongs to the callee's pool, not to the pool of the method being compiled; ctx
    // supplies only the thread environment.
    auto* callee = static_cast<VmMethodRecord*>(method);
    VmClassRecord* rec = Record(callee->clazz);
    if (index == 0 || index >= rec->constantCount) return 0;
    uint8_t tag = reinterpret_cast<const uint8_t*>(rec->constantPool[0])[index];
    if ((tag & 0x7F) != VM_CONSTANT_FIELDREF) return 0;
    if (!(tag & VM_CONSTANT_RESOLVED)) {
        uint32_t classIndex = rec->constantPool[index] >> 16;
        const char* name = Fn<const char* (*)(uint32_t*, uint32_t)>(VM_LINK_CONSTANT_CLASS_NAME)(
            rec->constantPool, classIndex);
        if (!name || !FindLoadedClass(name)) return 0;
        VmThreadEnv* env = Ctx(ctx)->env;
        int ok = Fn<int (*)(VmClassHandle*, uint32_t, VmThreadEnv*, uint32_t)>(
            VM_LINK_RESOLVE_CONSTANT)(callee->clazz, index, env, 1u << VM_CONSTANT_FIELDREF);
        // Failure here only means that the caller learns nothing about the field. The exception is
        // cleared so that it does not surface in the Java code that triggered the compile.
        if (!ok || env->exceptionKind) {
            env->exceptionKind = 0;
            env->exception = nullptr;
            return 0;
        }
    }
    return MemberOf(rec, index, out);
}

// Compiles a method: its view for the core, the catch ranges copied out of its table.
int CompileVmMethod(VmMethodRecord* m, VmThreadEnv* env, uint8_t** code, CompiledCodeInfo** info,
                    const char** message, JitCatchRange** handlers) {
    *handlers = nullptr;
    VmClassRecord* rec = Record(m->clazz);
    PoolContext pool = {m->clazz, rec, env};
    JitCatchRange* catches = nullptr;
    if (m->catchCount) {
        // One block holds two arrays: catchCount ranges, then one 32-bit handler offset for each.
        // With 3 entries the offsets start at catches + 3, which is where both view.handlerOffsets
        // and CompileOnFirstCallInvoker look for them.
        catches = static_cast<JitCatchRange*>(
            VmMalloc(m->catchCount * (sizeof(JitCatchRange) + sizeof(uint32_t))));
        if (!catches) {
            *message = "Not enough memory";
            return 0;
        }
        for (uint32_t i = 0; i < m->catchCount; ++i) {
            const VmCatchEntry& e = m->catchTable[i];
            catches[i] = {e.startPc, e.endPc, e.handlerPc, e.catchType};
        }
    }
    JitMethodView view = {};
    view.method = m;
    view.code = static_cast<const uint8_t*>(m->code);
    view.codeLength = m->codeLength;
    view.catches = catches;
    view.catchCount = m->catchCount;
    view.handlerOffsets = catches ? reinterpret_cast<uint32_t*>(catches + m->catchCount) : nullptr;
    view.classHandle = m->clazz;
    view.access = m->access;
    view.argWords = m->argWords;
    view.maxStack = m->maxStack;
    view.localWords = m->localWords;
    view.name = m->name;
    view.signature = m->signature;
    view.className = rec->name;
    view.sourceFile = rec->sourceFile ? rec->sourceFile : "";
    view.pool = {&pool,        PoolTag,     PoolRefClassIndex,  PoolClassName,
                 PoolIsLoaded, PoolResolve, PoolClearException, PoolMemberSignature,
                 PoolWords,    PoolResolvedMember, PoolCalleeField};
    int ok = CompileMethod(&view, code, info, message, env);
    // On success the block passes to the caller, who frees it after installation; on failure it is
    // freed here and *handlers stays null. A method without catch entries also leaves it null.
    if (ok && catches) {
        *handlers = catches;  // the offsets, installed with the code
        return ok;
    }
    if (catches) VmFree(catches);
    return ok;
}

// Answers whether compile number n is installed. With the present values n = 7 lies inside the
// bounds and 7 % 1 is 0, not the remainder 1, so it is. A modulus of 4 with remainder 1 would
// leave out 1, 5, 9 and so on, except the number in alwaysInstall.
bool WindowInstalls(uint32_t n) {
    const auto& w = compileCountWindow;
    if (n < w.lower || n >= w.upper) return false;
    return !(n % w.modulus == w.remainder && n != w.alwaysInstall);
}

// The control library: JAVA_CONTROL may name it (a plain file name), else KOVALCTL.DLL; it is
// loaded from the JIT's own folder only.
void LinkControlLibrary() {
    char name[256];
    DWORD length = GetEnvironmentVariableA("JAVA_CONTROL", name, sizeof name);
    // GetEnvironmentVariableA answers 0 for a missing variable and the needed size, here over 255,
    // for one that does not fit. The length is tested first because the buffer holds a usable
    // string only in between.
    bool plain = length >= 1 && length <= 255 && std::strpbrk(name, "\\/:") == nullptr &&
                 std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
    if (!plain) std::strcpy(name, "KOVALCTL.DLL");
    HMODULE self = nullptr;
    // Finds the module that contains this function without raising its reference count, so there
    // is no handle to release.
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&LinkControlLibrary), &self))
        return;
    // Room for a folder path shorter than MAX_PATH and a file name of up to 255 characters with
    // its terminator.
    char path[MAX_PATH + 256];
    DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut short, so the folder taken from it could be
    // wrong.
    if (n == 0 || n >= MAX_PATH) return;
    char* slash = std::strrchr(path, '\\');
    if (!slash) return;
    std::strcpy(slash + 1, name);
    controlLibrary = LoadLibraryA(path);
    // The library is optional: without it the three hook words stay null, and each use tests them
    // first.
    if (!controlLibrary) return;
    auto link = reinterpret_cast<void (*)(ControlLinkBlock*)>(
        reinterpret_cast<void*>(GetProcAddress(controlLibrary, "LinkCTRL")));
    if (!link) return;
    // The block lives on this stack frame, so the library must copy what it wants to keep before
    // LinkCTRL returns. The first three members are the addresses of the hook words, which it may
    // fill.
    ControlLinkBlock block = {&afterCompileHook,
                              &classLinkedHook,
                              &classFreeHook,
                              []() { return ClassTable(); },
                              []() { return ClassCount(); },
                              SetJitInvokersLocked,
                              InstallCompiledCode,
                              ResetMethod};
    link(&block);
}

// Hooks.

void LinkClassHook(VmClassHandle* cls) {
    VmClassRecord* rec = Record(cls);
    const char* name = rec->name;
    if (name[0] == 'j' && std::strcmp(name, "java/lang/Math") == 0) mathClass = cls;
    if (name[0] == 'j' && std::strcmp(name, "java/lang/System") == 0) systemClass = cls;
    {
        InvokerLockGuard lock;
        for (uint32_t i = 0; i < rec->methodCount; ++i) {
            VmMethodRecord* m = &rec->methods[i];
            // A method already marked compiled when its class is linked loses its bytecode. With
            // code null, MayChangeInvoker then refuses to take its compiled code away.
            if (m->access & VM_ACC_COMPILED) {
                VmFree(m->code);
                m->code = nullptr;
                m->codeLength = 0;
            } else if (!classLinkedHook) {
                // Reached only without a classLinkedHook; when the control library has set one,
                // the choice of invoker is left to it.
                if (compilerEnabled) {
                    SetJitInvokers(m);
                } else {
                    ResetMethodUnlocked(m, 0);
                }
            }
            // Set for each method, natives and abstract ones included. CompiledMethodInvoker and
            // InvokerFrameHandler rely on it to know where a result lies.
            m->returnTypeCode = ReturnTypeCode(m->signature);
        }
    }
    // Called after the invoker lock is released, unlike classFreeHook, which runs with the lock
    // held.
    if (classLinkedHook) classLinkedHook(cls);
}

void FreeClassHook(VmClassHandle* cls) {
    InvokerLockGuard lock;
    if (classFreeHook) classFreeHook(cls);
    VmClassRecord* rec = Record(cls);
    for (uint32_t i = 0; i < rec->methodCount; ++i) {
        VmMethodRecord* m = &rec->methods[i];
        if (!(m->access & VM_ACC_COMPILED) || !m->compiledCode) continue;
        // The range goes first, while codeInfo still describes it; otherwise a lookup could answer
        // a method whose code is already freed.
        RemoveCodeRange(&gCodeRanges, static_cast<CompiledCodeInfo*>(m->codeInfo));
        VmFree(m->compiledCode);
        VmFree(m->codeInfo);
        m->compiledCode = nullptr;
        m->codeInfo = nullptr;
    }
}

int CompileClassHook(VmClassHandle* cls) {
    // Compiles nothing yet: the methods get CompileOnFirstCallInvoker and are compiled when they
    // are called.
    GiveClassJitInvokers(cls);
    return 1;
}

int CompileClassesHook(VmObjectHandle* string) {
    char prefix[256];
    Fn<void (*)(VmObjectHandle*, char*, int)>(VM_LINK_JAVA_STRING_TO_C)(string, prefix,
                                                                        sizeof prefix);
    // Makes sure the text ends inside the buffer, whatever the conversion wrote into its last
    // byte.
    prefix[sizeof prefix - 1] = 0;
    for (char* p = prefix; *p; ++p)
        if (*p == '.') *p = '/';
    size_t length = std::strlen(prefix);
    int matched = 0;
    ClassTableGuard tableLock;
    VmClassHandle** table = ClassTable();
    for (uint32_t i = 0; i < ClassCount(); ++i) {
        // A plain prefix test on the slash form: "java.util" becomes "java/util" and matches
        // java/util/Vector, but also a class in a package such as java/utility. An empty string
        // matches each class in the table.
        if (std::strncmp(Record(table[i])->name, prefix, length) != 0) continue;
        matched = 1;
        GiveClassJitInvokers(table[i]);
    }
    return matched;
}

// LinkClassHook reads the flag, so it takes effect for classes linked from now on; methods that
// already have an invoker are not touched here.
void EnableCompilerHook() {
    compilerEnabled = 1;
}
void DisableCompilerHook() {
    compilerEnabled = 0;
}

int PcInMethodHook(uint8_t* pc, VmMethodRecord* m) {
    // The access bit must be tested before codeInfo is used: until a method is compiled,
    // CompileOnFirstCallInvoker keeps a call count in that word, not an address.
    if (!(m->access & VM_ACC_COMPILED) || !m->codeInfo) return 0;
    auto* info = static_cast<CompiledCodeInfo*>(m->codeInfo);
    uintptr_t p = reinterpret_cast<uintptr_t>(pc);
    return info->codeStart <= p && p < info->codeEnd;
}

uint8_t* FramePcHook(VmFrame* frame) {
    return frame->lastPc;
}


// Compiled methods called from compiled code have no VmFrame of their own. This finds such a
// caller from the return address on the stack and describes it in view; when there is none it
// answers the next real frame. The fields of frame are read before view is written, so both may be
// the same frame.
VmFrame* CallerFrameHook(VmFrame* frame, VmFrame* view) {
    VmMethodRecord* m = frame->method;
    JIT_ASSERT(m && (m->access & VM_ACC_COMPILED));
    if (!PcInMethodHook(frame->lastPc, m)) return frame->previous;
    // In a compiled frame returnPc is not the return address but the address of the stack word
    // that holds it.
    auto* anchor = reinterpret_cast<uint8_t*>(frame->returnPc);
    void* ret = *reinterpret_cast<void**>(anchor);
    // This return address means the method was entered through CompiledMethodInvoker, so there is
    // no compiled caller to describe.
    auto* caller =
        ret == gCompiledCallReturnPoint
            ? nullptr
            : static_cast<VmMethodRecord*>(LookupCodeRangeLocked(reinterpret_cast<uintptr_t>(ret)));
    if (!caller) return frame->previous;
    auto* info = static_cast<CompiledCodeInfo*>(caller->codeInfo);
    // Steps over the callee's argument words and the caller's own saved and local areas to reach
    // the caller's anchor. From an anchor at 0x1000 with 2 argument words, savedSize 12 and
    // localSize 20 it gives 0x1028.
    uint8_t* callerAnchor = anchor + 4 * m->argWords + info->savedSize + info->localSize;
    view->method = caller;
    view->returnPc = callerAnchor;
    view->locals = reinterpret_cast<uint32_t*>(callerAnchor + 4);
    view->lastPc = static_cast<uint8_t*>(ret);
    // The real frame below is carried along, so that the walk goes on there once the compiled
    // callers run out.
    view->previous = frame->previous;
    return view;
}

void StartCompiler() {
    // The register tables and support routines come first, because linking the classes at the end
    // gives methods the invoker that starts compiles.
    BuildRegisterMaskTables();
    InitSupportRoutines();
    FillObjectSupportRoutines();
    gJitTranslate = TranslateCompiledMethod;
    size_t size = Fn<size_t (*)()>(VM_LINK_SYS_MONITOR_SIZE)();
    // Must exist before LinkControlLibrary, as the functions handed to the library enter this
    // lock.
    invokerLock = VmMalloc(size);
    std::memset(invokerLock, 0, size);
    Fn<void (*)(void*, const char*)>(VM_LINK_SYS_MONITOR_INIT)(invokerLock, "Invoker change lock");
    LinkControlLibrary();
    InitCodeRangeTable(&gCodeRanges, 1000);
    ClassTableGuard tableLock;
    // Set before the loop: LinkClassHook would otherwise give the methods of the classes already
    // loaded their interpreted invokers.
    compilerEnabled = 1;
    VmClassHandle** table = ClassTable();
    // Classes loaded before start-up never passed through the hook, so each is linked here as if
    // it had just arrived.
    for (uint32_t i = 0; i < ClassCount(); ++i) LinkClassHook(table[i]);
}

}  // namespace

int compilerEnabled;
CodeRangeTable gCodeRanges;

void* LinkEntry(int entry) {
    return gLink[entry];
}

VmThreadEnv* CurrentJavaEnv() {
    return CurrentEnv();
}

VmMethodRecord* LookupCompiledMethod(uintptr_t pc) {
    return static_cast<VmMethodRecord*>(LookupCodeRangeLocked(pc));
}

VmClassHandle* SavedObjectClass() {
    return savedObjectClass;
}

void* LookupCodeRangeLocked(uintptr_t pc) {
    InvokerLockGuard lock;
    return LookupCodeRange(&gCodeRanges, pc);
}

// Packs the return type letter into the top byte and a small class code below it. "(I)J" gives
// 0x4A000001 and "(I)F" gives 0x46000002; an int, array or object result has code 0. A signature
// without ')' counts as void, 0x56000004.
uint32_t ReturnTypeCode(const char* signature) {
    const char* close = std::strchr(signature, ')');
    char letter = close ? close[1] : 'V';
    uint32_t low = letter == 'J'   ? 1
                   : letter == 'F' ? 2
                   : letter == 'D' ? 3
                   : letter == 'V' ? 4
                                   : 0;
    return (static_cast<uint32_t>(static_cast<uint8_t>(letter)) << 24) | low;
}

VmClassHandle* FindLoadedClass(const char* name) {
    ClassTableGuard tableLock;  // the VM may grow the table while loading on another thread
    const char* slash = std::strrchr(name, '/');
    // The first letter after the last slash is compared before the whole name, since many names
    // share their package: for java/lang/String that is index 10. Equal lengths, tested first,
    // keep other[at] inside the string.
    size_t at = slash ? static_cast<size_t>(slash - name) + 1 : 0;
    size_t length = std::strlen(name);
    VmClassHandle** table = ClassTable();
    for (uint32_t i = 0; i < ClassCount(); ++i) {
        VmClassRecord* rec = Record(table[i]);
        const char* other = rec->name;
        if (std::strlen(other) != length || other[at] != name[at]) continue;
        // Classes that came from a class loader are passed over, because the same name may stand
        // for different classes in different loaders.
        if (std::strcmp(other, name) != 0 || rec->loader) continue;
        // Only initialised classes count: resolving a constant of any other class at compile
        // time could leave compiled code that skips its initialiser.
        bool usable = (rec->state & VM_CLASS_LINKED) && (rec->state & VM_CLASS_INITIALIZED) &&
                      !(rec->state & VM_CLASS_ERRONEOUS);
        return usable ? table[i] : nullptr;
    }
    return nullptr;
}

int SetJitInvokers(VmMethodRecord* m) {
    // The caller must hold the invoker lock, here as in ResetMethodUnlocked.
    if (!MayChangeInvoker(m)) return 0;
    m->invoker = CompileOnFirstCallInvoker;
    // The word turns back from a CompiledCodeInfo address into a call count, so it must start at
    // zero. A method that was not compiled keeps the count it has.
    if (m->access & VM_ACC_COMPILED) m->codeInfo = nullptr;
    SetEntryStub(m);
    // Cleared last, since the steps above still ask whether the method was compiled.
    m->access &= static_cast<uint16_t>(~VM_ACC_COMPILED);
    return 1;
}

int ResetMethodUnlocked(VmMethodRecord* m, int flag) {
    if (!MayChangeInvoker(m)) return 0;
    m->invoker =
        (m->access & VM_ACC_SYNCHRONIZED) ? InterpretedSyncInvoker() : InterpretedInvoker();
    // A nonzero flag also clears the codeInfo of a compiled method; with 0 the word is left as it
    // is.
    if (flag && (m->access & VM_ACC_COMPILED)) m->codeInfo = nullptr;
    SetEntryStub(m);
    m->access &= static_cast<uint16_t>(~VM_ACC_COMPILED);
    return 1;
}

int ResetMethod(VmMethodRecord* m, int flag) {
    InvokerLockGuard lock;
    return ResetMethodUnlocked(m, flag);
}

const char* InstallCompiledCode(VmMethodRecord* m, void* code, CompiledCodeInfo* info) {
    // Without handler offsets the compiledHandler words of the catch table stay as they are.
    return InstallCompiledMethod(m, code, info, nullptr);
}

const char* InstallCompiledMethod(VmMethodRecord* m, void* code, CompiledCodeInfo* info,
                                  const uint32_t* handlerOffsets) {
    InvokerLockGuard lock;
    if ((m->access & VM_ACC_COMPILED) && m->codeInfo) {
        // Another thread compiled and installed the method first: its code stays.
        VmFree(code);
        VmFree(info);
        return nullptr;
    }
    // The range is entered before the method gets its code, so a pc inside the code can be looked
    // up as soon as it runs. If the table refuses it, the method record is left unchanged and the
    // message goes back to the caller.
    const char* message = AddCodeRange(&gCodeRanges, m, info);
    if (!message) {
        if (handlerOffsets)
            for (uint32_t i = 0; i < m->catchCount; ++i)
                m->catchTable[i].compiledHandler = handlerOffsets[i];
        m->invoker = CompiledMethodInvoker;
        m->compiledCode = code;
        m->codeInfo = info;
        m->access |= VM_ACC_COMPILED;
    }
    return message;
}

}  // namespace jit

using namespace jit;

extern "C" int CompileOnFirstCallInvoker(VmObjectHandle* obj, VmMethodRecord* m, int words,
                                         VmThreadEnv* env) {
    // While this invoker is in place, codeInfo is no address but the number of calls interpreted
    // so far.
    int32_t counter = static_cast<int32_t>(reinterpret_cast<intptr_t>(m->codeInfo));
    // Class initialisers are interpreted. A method of under 100 bytecode bytes is interpreted on
    // its first call and compiled on its second: with 40 bytes, call 1 finds count 0 and stores 1,
    // and call 2 finds 1 and compiles. One of 100 bytes or more is compiled on its first call.
    if ((m->name[0] == '<' && std::strcmp(m->name, "<clinit>") == 0) ||
        (m->codeLength < 100 && counter < 1)) {
        m->codeInfo = reinterpret_cast<void*>(static_cast<intptr_t>(counter + 1));
        VmInvoker interp =
            (m->access & VM_ACC_SYNCHRONIZED) ? InterpretedSyncInvoker() : InterpretedInvoker();
        return interp(obj, m, words, env);
    }
    savedObjectClass = Var<VmClassHandle*>(VM_LINK_OBJECT_CLASS);
    savedObjectMethodTable = savedObjectClass ? Record(savedObjectClass)->methodTable : nullptr;
    savedCloneableClass = Var<VmClassHandle*>(VM_LINK_CLONEABLE_CLASS);

    VmFrame* frame = env->currentFrame;
    uint32_t* top = frame->operandTop;
    // operandTop comes in at the first argument word. Raising it keeps the arguments below the top
    // while the compile calls into the virtual machine to resolve constants; it is put back
    // because the invoker called at the end expects it there.
    frame->operandTop = top + words;
    uint8_t* code = nullptr;
    CompiledCodeInfo* info = nullptr;
    const char* message = nullptr;
    JitCatchRange* handlers = nullptr;
    int compiled = CompileVmMethod(m, env, &code, &info, &message, &handlers);
    frame->operandTop = top;

    if (compiled) {
        uint32_t n = compileCountWindow.counter++;
        // The offsets lie directly behind the catchCount ranges in the same block.
        const uint32_t* offsets =
            handlers ? reinterpret_cast<const uint32_t*>(handlers + m->catchCount) : nullptr;
        if (!WindowInstalls(n)) {
            ResetMethod(m, 0);
        } else if ((message = InstallCompiledMethod(m, code, info, offsets)) != nullptr) {
            ResetMethod(m, 0);
        }
    } else {
        // With an interpreted invoker in place the compile is not tried again at the next call.
        ResetMethod(m, 0);
    }
    // Only now, because InstallCompiledMethod copies the offsets out of this block into the catch
    // table.
    if (handlers) VmFree(handlers);
    if (message) {
        std::fprintf(stderr, "\nJIT compiler: %s \n    method %s%s of class %s\n", message, m->name,
                     m->signature, Record(m->clazz)->name);
        std::fflush(stderr);
    }
    int drop = 0;
    if (afterCompileHook) afterCompileHook(m, message, &drop);
    // The hook may ask for the bytecode to be dropped after a compile without a message. From then
    // on MayChangeInvoker keeps the compiled method from being reset.
    if (!message && drop) {
        m->codeLength = 0;
        VmFree(m->code);
        m->code = nullptr;
    }
    // Read afresh from the record, as installation or reset has replaced it; the call that
    // triggered the compile is carried out here with its original arguments.
    return m->invoker(obj, m, words, env);
}

extern "C" int CompiledMethodInvoker(VmObjectHandle*, VmMethodRecord* m, int words,
                                     VmThreadEnv* env) {
    VmFrame* frame = env->currentFrame;
    uint32_t* top = frame->operandTop;
    char letter = static_cast<char>(m->returnTypeCode >> 24);
    if (letter == 'D' || letter == 'F') {
        // Compiled code leaves float and double results on the x87 stack, so both are fetched as a
        // double and a float is narrowed before it is stored.
        double value = CallCompiledCodeFloating(m, top, words);
        JIT_ASSERT(frame->operandTop == top);
        if (letter == 'D') {
            std::memcpy(top, &value, 8);
            frame->operandTop = top + 2;
        } else {
            float f = static_cast<float>(value);
            std::memcpy(top, &f, 4);
            frame->operandTop = top + 1;
        }
    } else {
        uint64_t value = CallCompiledCode(m, top, words);
        JIT_ASSERT(frame->operandTop == top);
        if (letter == 'J') {
            // Low word first: 0x0000000100000002 puts 2 in top[0] and 1 in top[1].
            top[0] = static_cast<uint32_t>(value);
            top[1] = static_cast<uint32_t>(value >> 32);
            frame->operandTop = top + 2;
        } else if (letter != 'V') {
            top[0] = static_cast<uint32_t>(value);
            frame->operandTop = top + 1;
        }
    }
    // After a Java exception the call above still returns, through InvokerResume. The answer 0
    // then tells the virtual machine to look at the pending exception and not at the result words.
    return env->exceptionKind == 0;
}

// Catches a Java exception leaving compiled code and hands it to the virtual machine.
extern "C" EXCEPTION_DISPOSITION __cdecl InvokerFrameHandler(EXCEPTION_RECORD* record,
                                                             void* registration, CONTEXT* context,
                                                             void*) {
    // On the second, unwinding pass there is nothing to release for this frame.
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    // Every other code becomes a Java exception too (a fault the mapping repairs continues).
    VmObjectHandle* object;
    if (record->ExceptionCode == JAVA_EXCEPTION_CODE && record->NumberParameters >= 1) {
        object = reinterpret_cast<VmObjectHandle*>(record->ExceptionInformation[0]);
    } else {
        // A null object means the fault was dealt with, and execution continues with the context
        // as it now stands.
        object = MapFaultToJavaException(record->ExceptionCode, context);
        if (!object) return ExceptionContinueExecution;
    }
    // The frame that enters compiled code keeps the method in the word just below its exception
    // registration.
    auto* method = *reinterpret_cast<VmMethodRecord**>(static_cast<uint8_t*>(registration) - 4);
    VmThreadEnv* env = CurrentEnv();
    // The handlers of the inner frames run during this unwind; the exception is stored in the
    // environment only after they are done.
    JitUnwindTo(registration, record);
    env->exceptionKind = 1;
    env->exception = object;
    // Codes 2 and 3 are float and double. CallCompiledCodeFloating returns its result in the x87
    // top, so a zero is pushed there for its caller to take off.
    uint32_t low = method->returnTypeCode & 7;
    InvokerResume(registration, low == 2 || low == 3);
}

extern "C" void java_lang_Compiler_start(void** link) {
    std::fputs("Velomark(tm) 1.1.2.018 for Java (JDK 1.1), x86 version.\n", stderr);
    std::fflush(stderr);
    // On a mismatch no hook is installed and the vector is not copied, so the virtual machine goes
    // on without the compiler.
    if (*static_cast<uint32_t*>(link[VM_LINK_VERSION]) != VM_INTERFACE_VERSION) {
        std::fputs("*** This version of Java is not supported by Velomark.\n", stderr);
        std::fflush(stderr);
        return;
    }
    // Comes before everything below: the allocator functions, slot and Var all read gLink.
    std::memcpy(gLink, link, sizeof gLink);
    gJitHost = {VmMalloc, VmCalloc, VmRealloc, VmFree, VmBeforePanic};
    // These entries are addresses of hook words in the virtual machine, so the hook is stored
    // through the entry and not in the copied vector.
    auto slot = [](int entry, auto hook) {
        *static_cast<void**>(gLink[entry]) = reinterpret_cast<void*>(hook);
    };
    slot(VM_LINK_LINK_CLASS_HOOK, LinkClassHook);
    slot(VM_LINK_FREE_CLASS_HOOK, FreeClassHook);
    slot(VM_LINK_COMPILE_CLASS_HOOK, CompileClassHook);
    slot(VM_LINK_COMPILE_CLASSES_HOOK, CompileClassesHook);
    slot(VM_LINK_ENABLE_COMPILER_HOOK, EnableCompilerHook);
    slot(VM_LINK_DISABLE_COMPILER_HOOK, DisableCompilerHook);
    slot(VM_LINK_PC_IN_METHOD_HOOK, PcInMethodHook);
    slot(VM_LINK_FRAME_PC_HOOK, FramePcHook);
    slot(VM_LINK_CALLER_FRAME_HOOK, CallerFrameHook);
    Var<uint32_t>(VM_LINK_JIT_START_FLAG) = 1;
    // Comes last, as it allocates, takes locks and walks the class table through the copied
    // vector.
    StartCompiler();
}
