// JEntryStubs.cpp: entry stubs of interpreted, abstract and native methods for compiled callers;
// ChooseEntryStub; CallJniNative; LazyNativeEntry and LinkLazyNative.
#include "JEntryStubs.h"

#include <cstdlib>
#include <cstring>

#include "JInterf.h"
#include "JThrowSupport.h"
#include "JVmLink.h"
#include "JitPanic.h"

using namespace jit;

namespace {

// The kinds of stub, as the common entry code hands them to EntryBody.
enum StubKind : int {
    // The assembly stubs push these values as literal numbers, so a change here must be matched
    // there.
    kInterpreted = 0,
    kStaticInterpreted = 1,
    kStubNative = 2,
    kSyncStubNative = 3,
    kStaticSyncStubNative = 4,
    kJniNative = 5,
};

// Joins two result words into the edx:eax pair that EntryReturn expects. The cast comes before the
// shift so that high is not shifted out of 32 bits: Bits(5, 1) is 0x100000005.
uint64_t Bits(uint32_t low, uint32_t high) {
    return uint64_t(high) << 32 | low;
}

// A stub-style native writes its result over the start of the words it is given; it gets a copy
// of the argument words with room for two result words, so that a native without arguments does
// not write into its compiled caller's frame.
uint64_t CallStubNative(VmMethodRecord* m, uint32_t* args, VmThreadEnv* env, VmObjectHandle* monitor) {
    uint32_t words = m->argWords;
    uint32_t small[8];
    // Six argument words plus two still fit the stack buffer; a seventh makes nine words, so 36
    // bytes come from the heap.
    uint32_t* copy = words + 2 <= 8 ? small : static_cast<uint32_t*>(std::malloc(4 * (words + 2)));
    if (!copy) {
        vmSignalException(env, "java/lang/OutOfMemoryError", nullptr);
        return 0;
    }
    std::memcpy(copy, args, 4 * words);
    using Stub = uint32_t* (*)(uint32_t*, VmThreadEnv*);
    // The native returns a pointer just past its last result word, so the result is read backwards
    // from end.
    uint32_t* end = reinterpret_cast<Stub>(m->code)(copy, env);
    if (monitor) vmMonitorExit(monitor);
    uint64_t result = 0;
    // With an exception pending the result words are not read and 0 goes back; EntryBody then
    // raises the exception.
    if (!env->exceptionKind) {
        switch (m->returnTypeCode & 7) {
            // Codes 1 and 3 are two-word results, low word first.
            case 1:
            case 3:
                result = Bits(end[-2], end[-1]);
                break;
            // Code 4 leaves no result word, so end[-1] would not be a result here.
            case 4:
                break;
            default:
                result = end[-1];
                break;
        }
    }
    // The result has been copied out by now; end may point into this block.
    if (copy != small) std::free(copy);
    return result;
}

}  // namespace

// The common body of the stubs other than the native-interface and lazy ones.
extern "C" uint64_t __cdecl EntryBody(VmMethodRecord* callee, VmMethodRecord* caller, void** slot,
                                      int kind) {
    VmThreadEnv* env = vmCurrentEnv();
    VmFrame* saved = env->currentFrame;
    // slot holds the return address, and the caller's argument words start right above it.
    auto* args = reinterpret_cast<uint32_t*>(slot + 1);
    rt::PushFrameFor(slot, caller, callee->argWords, env);
    uint64_t result = 0;
    if (kind == kInterpreted || kind == kStaticInterpreted) {
        bool isStatic = kind == kStaticInterpreted;
        uint32_t second = 0;
        auto* receiver = isStatic ? nullptr : reinterpret_cast<VmObjectHandle*>(args[0]);
        // An instance method's receiver is passed separately, so its argument pointer skips
        // args[0]; a static method passes its words from the start.
        uint32_t answer =
            vmInvokeInterpreted(env, receiver, callee, isStatic, isStatic ? args : args + 1, &second);
        // For two-word results the interpreter returns the high word and stores the low one in
        // second, hence the order of the arguments to Bits. The mask turns code 4 into 0, which
        // takes the one-word path.
        uint32_t low = callee->returnTypeCode & 3;
        result = low == 1 || low == 3 ? Bits(second, answer) : answer;
    } else {
        VmObjectHandle* monitor = nullptr;
        // An instance method locks its receiver, a static one its class. The monitor is entered
        // here, but CallStubNative exits it once the native has returned.
        if (kind == kSyncStubNative) monitor = reinterpret_cast<VmObjectHandle*>(args[0]);
        if (kind == kStaticSyncStubNative) monitor = callee->clazz;
        if (monitor) vmMonitorEnter(monitor);
        result = CallStubNative(callee, args, env, monitor);
    }
    // The caller's frame chain is put back before a pending exception is raised, so the frame
    // pushed above is no longer current by then.
    env->currentFrame = saved;
    if (env->exceptionKind) rt::ThrowPending(env);
    return result;
}

// Called by JniNativeEntry, which joins EntryReturn afterwards. Being stdcall, it removes its own
// four arguments, so the stack is then laid out as after EntryBody; the 0 pushed by that stub
// fills the place of the kind.
extern "C" uint64_t __stdcall CallJniNative(VmMethodRecord* m, VmMethodRecord* caller,
                                            uint32_t* args, void** slot) {
    VmThreadEnv* env = vmCurrentEnv();
    VmFrame* saved = env->currentFrame;
    bool isStatic = m->access & VM_ACC_STATIC;
    VmObjectHandle* monitor = nullptr;
    // Chosen while args[0] still holds the object itself; the conversion below overwrites that
    // word with a local reference.
    if (m->access & VM_ACC_SYNCHRONIZED)
        monitor = isStatic ? m->clazz : reinterpret_cast<VmObjectHandle*>(args[0]);
    VmJniEnv* jni = &env->jni;
    // Starting the frame at the current top puts this call's local references above those of outer
    // natives, and restoring both values at the end drops them together.
    uint32_t savedStart = jni->frameStart, savedTop = jni->top;
    jni->frameStart = jni->top;
    rt::PushFrameFor(slot, caller, m->argWords, env);

    // The words of the call: the environment, the class reference of a static method, then the
    // argument words with every reference turned into a local reference (in place).
    uint32_t count = m->argWords + 2;
    uint32_t small[16];
    uint32_t* words = count <= 16 ? small : static_cast<uint32_t*>(std::malloc(4 * count));
    uint32_t n = 0;
    uint64_t result = 0;
    if (words) {
        words[n++] = reinterpret_cast<uint32_t>(jni);
        uint32_t* a = args;
        if (isStatic) {
            // The class is not among the argument words, so a stays on the first one.
            words[n++] = vmJniNewLocalRef(jni, m->clazz, 0);
        } else {
            *a = vmJniNewLocalRef(jni, reinterpret_cast<VmObjectHandle*>(*a), 0);
            words[n++] = *a++;
        }
        // Walks the signature and the argument words in step. For (I[[Ljava/lang/String;J)V it
        // takes one word for I, one reference for the whole array type, and two words for J.
        for (const char* p = m->signature + 1; *p && *p != ')'; ++p) {
            if (*p == 'L' || *p == '[') {
                *a = vmJniNewLocalRef(jni, reinterpret_cast<VmObjectHandle*>(*a), 0);
                words[n++] = *a++;
                while (*p == '[') ++p;
                // Jumps to the ';' that ends a class name, so its letters are not read as types.
                // For an array of primitives p already stands on the element letter, which the
                // loop then steps over.
                if (*p == 'L') p = std::strchr(p, ';');
            } else {
                words[n++] = *a++;
                if (*p == 'J' || *p == 'D') words[n++] = *a++;
            }
        }
        if (monitor) vmMonitorEnter(monitor);
        uint32_t low = m->returnTypeCode & 3;
        // The last argument tells JitCallWords where the result is: 1 pops a float and 2 a double
        // from the x87 stack into integer registers, 0 leaves edx:eax as returned. EntryReturn
        // loads the bits back into x87.
        result = JitCallWords(m->code, words, n, low == 2 ? 1 : low == 3 ? 2 : 0);
        if (words != small) std::free(words);
        const char* close = std::strchr(m->signature, ')');
        switch (close ? close[1] : 'V') {
            case 'L':
            case '[': {
                // A positive reference is local, a negative one global, and 0 is null: 3 reads
                // localRefs[5], -2 reads entry 3 of the global table. This must happen before the
                // local references are dropped below.
                int32_t r = int32_t(result);
                VmObjectHandle* o = nullptr;
                if (r > 0) o = reinterpret_cast<VmObjectHandle*>(jni->localRefs[2 * (r - 1) + 1]);
                if (r < 0) o = reinterpret_cast<VmObjectHandle*>(vmJniGlobalRefs()[2 * (-r - 1) + 1]);
                result = reinterpret_cast<uint32_t>(o);
                break;
            }
            // Results narrower than a word are widened here from their low bits, since the rest of
            // the register need not be meaningful. A byte 0xFF becomes 0xFFFFFFFF, while a char
            // 0xFFFF stays 0xFFFF.
            case 'Z':
                result &= 0xFF;
                break;
            case 'B':
                result = uint32_t(int32_t(int8_t(result)));
                break;
            case 'C':
                result &= 0xFFFF;
                break;
            case 'S':
                result = uint32_t(int32_t(int16_t(result)));
                break;
            default:
                break;
        }
    } else {
        vmSignalException(env, "java/lang/OutOfMemoryError", nullptr);
        // The monitor has not been entered on this path, so the exit below must be skipped.
        monitor = nullptr;
    }
    jni->frameStart = savedStart;
    jni->top = savedTop;
    // No outer native holds local references any more, so the table is released, and the pointer
    // cleared so that the freed block is not used again.
    if (jni->top == 0) {
        std::free(jni->localRefs);
        jni->localRefs = nullptr;
    }
    if (monitor) vmMonitorExit(monitor);
    env->currentFrame = saved;
    if (env->exceptionKind) rt::ThrowPending(env);
    return result;
}

// Links a native at its first call and returns the stub to continue in. LazyNativeEntry restores
// ecx and edx and jumps there, so that stub sees the stack and registers of a direct call.
extern "C" void* __cdecl LinkLazyNative(VmMethodRecord* m, void** slot) {
    vmMonitorEnter(m->clazz);
    // Tested under the class monitor: another thread may have linked the method while this one
    // waited.
    if (!m->code) {
        bool sync = m->access & VM_ACC_SYNCHRONIZED;
        if (vmLinkStubNative(m)) {
            m->invoker = vmInvoker(sync ? VM_LINK_STUB_NATIVE_SYNC_INVOKER : VM_LINK_STUB_NATIVE_INVOKER);
        } else if (vmLinkJniNative(m)) {
            m->invoker = vmInvoker(sync ? VM_LINK_JNI_SYNC_INVOKER : VM_LINK_JNI_INVOKER);
        }
    }
    // The stub follows from the invoker set above. If neither lookup succeeded the invoker is
    // unchanged, so a method still marked lazy keeps LazyNativeEntry and its next call tries
    // again.
    ChooseEntryStub(m);
    vmMonitorExit(m->clazz);
    // Raised after the monitor is released, so a failed link does not leave the class locked.
    if (!m->code) rt::ThrowAt("java/lang/UnsatisfiedLinkError", m->name, slot, m->argWords);
    return m->compiledCode;
}

namespace jit {

// Sets compiledCode from the method's flags and invoker, so the invoker must be up to date before
// the call.
void ChooseEntryStub(VmMethodRecord* m) {
    bool isStatic = m->access & VM_ACC_STATIC;
    // Tested before the native flag, so native methods of such a class also enter through the
    // interpreter.
    if ((m->access & VM_ACC_ABSTRACT) || (ClassRecordOf(m->clazz)->state & VM_CLASS_NEVER_COMPILE)) {
        m->compiledCode =
            reinterpret_cast<void*>(isStatic ? StaticInterpretedEntryStub : InterpretedEntryStub);
        return;
    }
    // Other methods keep the compiledCode they have.
    if (!(m->access & VM_ACC_NATIVE)) return;
    void (*stub)();
    if (m->invoker == vmInvoker(VM_LINK_LAZY_NATIVE_INVOKER)) {
        stub = LazyNativeEntry;
    } else if (m->invoker == vmInvoker(VM_LINK_STUB_NATIVE_INVOKER)) {
        stub = StubNativeEntry;
    } else if (m->invoker == vmInvoker(VM_LINK_STUB_NATIVE_SYNC_INVOKER)) {
        // EntryBody learns from the kind what to lock, so static and instance methods need
        // separate stubs. The JNI case below shares one, because CallJniNative reads the access
        // flags itself.
        stub = isStatic ? StaticSyncStubNativeEntry : SyncStubNativeEntry;
    } else if (m->invoker == vmInvoker(VM_LINK_JNI_INVOKER) ||
               m->invoker == vmInvoker(VM_LINK_JNI_SYNC_INVOKER)) {
        stub = JniNativeEntry;
    } else {
        JIT_ASSERT(!"native method with an unknown invoker");
    }
    m->compiledCode = reinterpret_cast<void*>(stub);
}

}  // namespace jit

// The stubs. Each pushes its kind and joins the common code, which saves ebx, esi, edi and ebp,
// calls EntryBody (callee, caller, return-address slot, kind), turns a float or double result's
// bits into an x87 value and returns, removing the callee's argument words.
asm(R"(
        .intel_syntax noprefix
        .text
        .globl  _InterpretedEntryStub
        .globl  _StaticInterpretedEntryStub
        .globl  _StubNativeEntry
        .globl  _SyncStubNativeEntry
        .globl  _StaticSyncStubNativeEntry
        .globl  _JniNativeEntry
        .globl  _LazyNativeEntry
        .globl  _JitCallWords
_InterpretedEntryStub:
        push    0
        jmp     EntryCommon
_StaticInterpretedEntryStub:
        push    1
        jmp     EntryCommon
_StubNativeEntry:
        push    2
        jmp     EntryCommon
_SyncStubNativeEntry:
        push    3
        jmp     EntryCommon
_StaticSyncStubNativeEntry:
        push    4
EntryCommon:
        /* [esp] kind, [esp+4] return address, [esp+8] argument words */
        push    ebx
        push    esi
        push    edi
        push    ebp
        mov     ebx, edx
        push    dword ptr [esp+16]
        lea     eax, [esp+24]
        push    eax
        push    ecx
        push    edx
        call    _EntryBody
        add     esp, 16
EntryReturn:
        /* ebx callee; edx:eax the result's bits; [esp] saved ebp .. ebx, kind, return address */
        mov     ecx, [ebx+0x4c]
        and     ecx, 3
        cmp     ecx, 2
        jne     1f
        push    eax
        fld     dword ptr [esp]
        pop     eax
        jmp     2f
1:      cmp     ecx, 3
        jne     2f
        push    edx
        push    eax
        fld     qword ptr [esp]
        add     esp, 8
2:      movzx   ecx, word ptr [ebx+0x3c]
        pop     ebp
        pop     edi
        pop     esi
        pop     ebx
        add     esp, 4
        lea     ecx, [esp+ecx*4]
        push    dword ptr [esp]
        pop     dword ptr [ecx]
        mov     esp, ecx
        ret

_JniNativeEntry:
        push    0
        push    ebx
        push    esi
        push    edi
        push    ebp
        mov     ebx, edx
        lea     eax, [esp+20]
        push    eax
        lea     eax, [esp+28]
        push    eax
        push    ecx
        push    edx
        call    _CallJniNative@16
        jmp     EntryReturn

_LazyNativeEntry:
        push    ecx
        push    edx
        lea     eax, [esp+8]
        push    eax
        push    edx
        call    _LinkLazyNative
        add     esp, 8
        pop     edx
        pop     ecx
        jmp     eax

_JitCallWords:
        push    ebp
        mov     ebp, esp
        push    esi
        mov     esi, [ebp+12]
        mov     ecx, [ebp+16]
3:      test    ecx, ecx
        jz      4f
        dec     ecx
        push    dword ptr [esi+ecx*4]
        jmp     3b
4:      call    dword ptr [ebp+8]
        mov     ecx, [ebp+20]
        cmp     ecx, 1
        jne     5f
        sub     esp, 4
        fstp    dword ptr [esp]
        pop     eax
        xor     edx, edx
        jmp     6f
5:      cmp     ecx, 2
        jne     6f
        sub     esp, 8
        fstp    qword ptr [esp]
        pop     eax
        pop     edx
6:      lea     esp, [ebp-4]
        pop     esi
        pop     ebp
        ret
        .att_syntax prefix
)");
