// JCompSupObjects.cpp: allocation, type tests, array stores and copies, interface dispatch and the
// index and null throws that compiled code calls.
#include "JCompSupObjects.h"

#include <math.h>

#include <cstdio>
#include <cstring>

#include "JCompSup.h"
#include "JDelayStubs.h"
#include "JThrowSupport.h"
#include "JVmLink.h"
#include "JitPanic.h"

using namespace jit;

namespace {

// Carries out the object operations that compiled code calls out for: allocation, casts and
// instance tests, checked array stores and copies, interface calls, and the exceptions these
// raise. An entry point works from the stack slot of its return address and hands it, with the
// number of argument words above it, to the throw routines. The same slot leads back to the
// calling instructions: the resolving allocators and InterfaceDispatch rewrite immediates there,
// so that later runs of the site can skip the constant lookup or the interface search.
// FillObjectSupportRoutines enters the addresses in gJitSupport, from which the generators take
// them.
bool IsArray(VmObjectHandle* o) {
    return (o->methodTable & VM_ARRAY_TYPE_MASK) != 0;
}
// Valid only for an array, whose methodTable word is no pointer but holds the element type in its
// low bits and the length above them.
uint32_t ArrayLength(VmObjectHandle* a) {
    return a->methodTable >> VM_ARRAY_LENGTH_SHIFT;
}
uint32_t ArrayType(VmObjectHandle* a) {
    return a->methodTable & VM_ARRAY_TYPE_MASK;
}
// The element class of an array of references: the word after its last element.
VmClassHandle* ElementClass(VmObjectHandle* a) {
    return reinterpret_cast<VmClassHandle*>(static_cast<uint32_t*>(a->data)[ArrayLength(a)]);
}
// Valid only for a non-array: methodTable is then a pointer, and the first word of the table is
// the class. Callers test IsArray first, because an array's word would be followed as if it were
// an address.
VmClassHandle* ClassOfObject(VmObjectHandle* o) {
    return reinterpret_cast<VmClassHandle*>(reinterpret_cast<uint32_t*>(o->methodTable)[0]);
}

// Sets the last byte to zero whatever the VM wrote, so a name that fills the buffer is still a
// terminated string.
void ExternalName(VmClassHandle* cls, char* buffer, int size) {
    vmClassNameExternal(ClassRecordOf(cls)->name, buffer, size);
    buffer[size - 1] = 0;
}

// The longest value, -2147483648, takes 11 characters and a terminator, so it fits the 16 bytes.
[[noreturn]] void ThrowIndex(int32_t index, void** slot, uint32_t words) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", index);
    rt::ThrowAt("java/lang/ArrayIndexOutOfBoundsException", text, slot, words);
}

[[noreturn]] void ThrowOutOfMemory(void** slot, uint32_t words) {
    rt::ThrowAt("java/lang/OutOfMemoryError", nullptr, slot, words);
}

// Overwrites the first immediate of the fixed unit push imm32, push imm32, call rel32 that ends
// at the return address; answers false (and writes nothing) when the code there is no such unit.
bool PatchPushedWord(void** slot, uint32_t expected, uint32_t value) {
    auto* ret = static_cast<uint8_t*>(*slot);
    // Counted back from the return address: the call is at -5 with its offset at -4, the second
    // push at -10 with its immediate at -9, and the first push at -15 with its immediate at -14.
    // All three opcodes must match before anything is written.
    uint8_t* push = ret - kResolveWordDistance - 1;
    if (push[0] != 0x68 || ret[-10] != 0x68 || ret[-5] != 0xE8) return false;
    auto* word = reinterpret_cast<uint32_t*>(ret - kResolveWordDistance);
    // The word is replaced only while it still holds what this call was given. If another thread
    // has patched the site first, the exchange fails and that thread's word stays, which still
    // counts as success here.
    uint32_t seen = expected;
    __atomic_compare_exchange_n(word, &seen, value, false, __ATOMIC_RELEASE, __ATOMIC_RELAXED);
    return true;
}

// Resolves the class constant of an allocating site on its first run: word is
// (constant index << 16) | 1 of the compiled method's class, or once patched the class itself.
// For new the class must be instantiable and accessible, and is initialised.
VmClassHandle* ResolveSiteClass(VmMethodRecord* method, uint32_t word, void** slot, uint32_t words,
                                bool forNew) {
    // Bit 0 tells the two forms apart, which works because a class address is even. Constant 7 is
    // passed as 0x00070001; after patching, the same push delivers the class address and the rest
    // of this routine is skipped.
    if (!(word & 1)) return reinterpret_cast<VmClassHandle*>(word);
    uint32_t index = word >> 16;
    VmThreadEnv* env = vmCurrentEnv();
    VmClassHandle* owner = method->clazz;
    // The compiled caller gets a frame for the time of the resolution, which can run VM code. The
    // old frame is put back before the pending exception is thrown, so that the temporary one is
    // not left on the thread.
    VmFrame* saved = env->currentFrame;
    rt::PushFrameFor(slot, method, words, env);
    uint32_t mask = (1u << VM_CONSTANT_CLASS) | (forNew ? VM_RESOLVE_INITIALIZE : 0);
    int ok = vmResolveConstant(owner, index, env, mask);
    env->currentFrame = saved;
    if (!ok || env->exceptionKind) rt::ThrowPending(env);
    auto* cls = reinterpret_cast<VmClassHandle*>(ClassRecordOf(owner)->constantPool[index]);
    if (forNew) {
        char name[256];
        if (ClassRecordOf(cls)->access & (VM_ACC_INTERFACE | VM_ACC_ABSTRACT)) {
            ExternalName(cls, name, sizeof name);
            rt::ThrowAt("java/lang/InstantiationError", name, slot, words);
        }
        if (!vmCheckAccess(owner, cls, 1)) {
            ExternalName(cls, name, sizeof name);
            rt::ThrowAt("java/lang/IllegalAccessError", name, slot, words);
        }
    }
    // Patching comes after the checks, so a site that fails them keeps its constant index and goes
    // through the same checks and throw on its next run.
    PatchPushedWord(slot, word, reinterpret_cast<uint32_t>(cls));
    return cls;
}

VmObjectHandle* NewObjectArrayAt(VmClassHandle* element, int32_t length, void** slot,
                                 uint32_t words) {
    if (length < 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", length);
        rt::ThrowAt("java/lang/NegativeArraySizeException", text, slot, words);
    }
    VmObjectHandle* a = vmNewArray(VM_T_CLASS, length);
    if (!a) ThrowOutOfMemory(slot, words);
    // The element class goes into the word after the last element, where ElementClass reads it;
    // for length 0 that is data[0]. The array needs room for length + 1 words.
    static_cast<uint32_t*>(a->data)[length] = reinterpret_cast<uint32_t>(element);
    return a;
}

VmObjectHandle* NewMultiArrayAt(VmClassHandle* cls, int32_t count, int32_t* dims, void** slot,
                                uint32_t words) {
    // All dimensions are checked before anything is allocated, so a negative inner dimension
    // throws even when an outer one is 0, as in new int[0][-1].
    for (int32_t i = 0; i < count; ++i) {
        if (dims[i] < 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", dims[i]);
            rt::ThrowAt("java/lang/NegativeArraySizeException", text, slot, words);
        }
    }
    VmThreadEnv* env = vmCurrentEnv();
    VmObjectHandle* a = vmNewMultiArray(count, cls, dims);
    // A pending exception is passed on as it is; only a null result without one becomes an
    // OutOfMemoryError.
    if (env->exceptionKind) rt::ThrowPending(env);
    if (!a) ThrowOutOfMemory(slot, words);
    return a;
}

// The tests of checkcast and instanceof. An array passes whatever the VM's own instance test
// passes (its array classes, java/lang/Object and the interfaces every array implements).
bool IsInstance(VmClassHandle* target, VmObjectHandle* o, VmThreadEnv* env) {
    if (IsArray(o)) return vmIsInstanceOf(o, target, env) != 0;
    VmClassHandle* cls = ClassOfObject(o);
    // An interface does not appear on the superclass chain, so the VM has to answer for it. For a
    // class target the loop below compares each superclass until the chain ends in null.
    if (ClassRecordOf(target)->access & VM_ACC_INTERFACE) return vmIsSubclassOf(cls, target, 0) != 0;
    for (VmClassHandle* c = cls; c; c = ClassRecordOf(c)->super)
        if (c == target) return true;
    return false;
}

}  // namespace

extern "C" {

VmObjectHandle* __stdcall NewObjectHelper(VmClassHandle* cls) {
    VmObjectHandle* o = vmNewObject(cls, 0);
    if (!o) ThrowOutOfMemory(JIT_RETURN_SLOT(), 1);
    return o;
}

VmObjectHandle* __stdcall NewObjectResolveHelper(VmMethodRecord* method, uint32_t word) {
    // The slot is taken in the entry point itself and passed down, because inside ResolveSiteClass
    // the nearest return address would belong to this helper and not to the compiled code.
    void** slot = JIT_RETURN_SLOT();
    VmClassHandle* cls = ResolveSiteClass(method, word, slot, 2, true);
    VmObjectHandle* o = vmNewObject(cls, 0);
    if (!o) ThrowOutOfMemory(slot, 2);
    return o;
}

VmObjectHandle* __stdcall NewArrayHelper(int32_t type, int32_t length) {
    void** slot = JIT_RETURN_SLOT();
    if (length < 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", length);
        rt::ThrowAt("java/lang/NegativeArraySizeException", text, slot, 2);
    }
    VmObjectHandle* a = vmNewArray(type, length);
    if (!a) ThrowOutOfMemory(slot, 2);
    return a;
}

VmObjectHandle* __stdcall NewObjectArrayHelper(VmClassHandle* element, int32_t length) {
    return NewObjectArrayAt(element, length, JIT_RETURN_SLOT(), 2);
}

VmObjectHandle* __stdcall NewObjectArrayResolveHelper(VmMethodRecord* method, uint32_t word,
                                                      int32_t length) {
    void** slot = JIT_RETURN_SLOT();
    VmClassHandle* cls = ResolveSiteClass(method, word, slot, 3, false);
    return NewObjectArrayAt(cls, length, slot, 3);
}

VmObjectHandle* __cdecl NewMultiArrayHelper(VmClassHandle* arrayClass, int32_t count, ...) {
    void** slot = JIT_RETURN_SLOT();
    // slot[0] is the return address, slot[1] the class and slot[2] the count, so the dimensions
    // start at slot[3] and are read where the caller pushed them. The resolving form has one more
    // argument and starts at slot[4].
    return NewMultiArrayAt(arrayClass, count, reinterpret_cast<int32_t*>(slot + 3), slot,
                           2 + uint32_t(count));
}

VmObjectHandle* __cdecl NewMultiArrayResolveHelper(VmMethodRecord* method, uint32_t word,
                                                   int32_t count, ...) {
    void** slot = JIT_RETURN_SLOT();
    uint32_t words = 3 + uint32_t(count);
    VmClassHandle* cls = ResolveSiteClass(method, word, slot, words, false);
    return NewMultiArrayAt(cls, count, reinterpret_cast<int32_t*>(slot + 4), slot, words);
}

void __stdcall ArrayStoreHelper(VmObjectHandle* array, int32_t index, VmObjectHandle* value) {
    void** slot = JIT_RETURN_SLOT();
    if (!array) rt::ThrowAt("java/lang/NullPointerException", nullptr, slot, 3);
    // The unsigned comparison covers both ends: index -1 becomes 4294967295, which is at least as
    // large as any length.
    if (uint32_t(index) >= ArrayLength(array)) ThrowIndex(index, slot, 3);
    VmClassHandle* element = ElementClass(array);
    // Null can be stored in any reference array, and an array of java/lang/Object takes any
    // reference, so neither needs the instance test.
    if (value && element != savedObjectClass && !vmIsInstanceOf(value, element, vmCurrentEnv())) {
        char name[256];
        ExternalName(IsArray(value) ? savedObjectClass : ClassOfObject(value), name, sizeof name);
        rt::ThrowAt("java/lang/ArrayStoreException", name, slot, 3);
    }
    static_cast<VmObjectHandle**>(array->data)[index] = value;
}

VmObjectHandle* __stdcall CheckCastHelper(VmClassHandle* cls, VmObjectHandle* object) {
    if (!object) return nullptr;
    VmThreadEnv* env = vmCurrentEnv();
    if (IsInstance(cls, object, env)) return object;
    // The instance test can fail with an exception of its own; that one is thrown in place of a
    // ClassCastException.
    if (env->exceptionKind) rt::ThrowPending(env);
    char name[256];
    if (IsArray(object)) {
        // An array's class name is its descriptor.
        static const char letters[] = "??L?ZCFDBSIJ";
        uint32_t type = ArrayType(object);
        if (type == VM_T_CLASS) {
            // The size leaves room for the decoration: at most 249 characters, plus [L in front, ;
            // behind and the terminator make 253 of the 256 bytes in name. An element that is
            // itself an array already has a descriptor for its name and gets only one more [.
            char element[250];
            ExternalName(ElementClass(object), element, sizeof element);
            rt::CopyCut(name, sizeof name, element[0] == '[' ? "[" : "[L");
            rt::AppendCut(name, sizeof name, element);
            if (element[0] != '[') rt::AppendCut(name, sizeof name, ";");
        } else {
            char text[3] = {'[', type < sizeof letters - 1 ? letters[type] : '?', 0};
            rt::CopyCut(name, sizeof name, text);
        }
    } else {
        ExternalName(ClassOfObject(object), name, sizeof name);
    }
    rt::ThrowAt("java/lang/ClassCastException", name, JIT_RETURN_SLOT(), 2);
}

int32_t __stdcall InstanceOfHelper(VmClassHandle* cls, VmObjectHandle* object) {
    if (!object) return 0;
    VmThreadEnv* env = vmCurrentEnv();
    bool is = IsInstance(cls, object, env);
    // Checked for both answers, since a test that raised an exception has no valid result to
    // return.
    if (env->exceptionKind) rt::ThrowPending(env);
    return is ? 1 : 0;
}

void __stdcall ThrowIndexError(int32_t index) {
    ThrowIndex(index, JIT_RETURN_SLOT(), 1);
}

// Called from the ThrowNullPointer stub, which passes its own stack pointer on entry, so slot
// points at the return address into compiled code. No arguments were pushed, hence 0 words. It
// does not return, so the stub never removes its push.
void __cdecl ThrowNullPointerAt(void** slot) {
    rt::ThrowAt("java/lang/NullPointerException", nullptr, slot, 0);
}

void __stdcall ArrayCopyHelper(VmObjectHandle* source, int32_t sourcePos,
                               VmObjectHandle* destination, int32_t destinationPos, int32_t length) {
    void** slot = JIT_RETURN_SLOT();
    if (!source || !destination) rt::ThrowAt("java/lang/NullPointerException", nullptr, slot, 5);
    // Comparing the type codes keeps int[] from being copied to long[] and a primitive array to a
    // reference array. Two reference arrays pass here whatever their element classes are; those
    // are compared further down.
    if (!IsArray(source) || !IsArray(destination) || ArrayType(source) != ArrayType(destination))
        rt::ThrowAt("java/lang/ArrayStoreException", nullptr, slot, 5);
    // Sums in 64 bits: positions near 2^31 must not wrap into range.
    if (sourcePos < 0 || destinationPos < 0 || length < 0 ||
        int64_t(sourcePos) + length > int64_t(ArrayLength(source)) ||
        int64_t(destinationPos) + length > int64_t(ArrayLength(destination)))
        rt::ThrowAt("java/lang/ArrayIndexOutOfBoundsException", nullptr, slot, 5);
    uint32_t type = ArrayType(source);
    if (type == VM_T_CLASS) {
        VmClassHandle* to = ElementClass(destination);
        // Only a copy into a different element class other than java/lang/Object can meet an
        // unsuitable element. Equal classes and Object as the destination go to the block move.
        if (ElementClass(source) != to && to != savedObjectClass) {
            VmThreadEnv* env = vmCurrentEnv();
            auto* from = static_cast<VmObjectHandle**>(source->data) + sourcePos;
            auto* into = static_cast<VmObjectHandle**>(destination->data) + destinationPos;
            // Distinct arrays (element classes differ), so element order cannot overlap.
            for (int32_t i = 0; i < length; ++i) {
                VmObjectHandle* v = from[i];
                // Elements are stored as they are tested, so when one fails, those before it have
                // already been copied and stay in the destination.
                if (v && !vmIsInstanceOf(v, to, env))
                    rt::ThrowAt("java/lang/ArrayStoreException", nullptr, slot, 5);
                into[i] = v;
            }
            return;
        }
    }
    // Int, float and reference elements are the remaining case, at 4 bytes each.
    uint32_t size = type == VM_T_BOOLEAN || type == VM_T_BYTE  ? 1
                    : type == VM_T_CHAR || type == VM_T_SHORT ? 2
                    : type == VM_T_LONG || type == VM_T_DOUBLE ? 8
                                                               : 4;
    // Source and destination may be the same array with overlapping ranges, so this must be
    // memmove and not memcpy.
    std::memmove(static_cast<uint8_t*>(destination->data) + size_t(destinationPos) * size,
                 static_cast<uint8_t*>(source->data) + size_t(sourcePos) * size,
                 size_t(length) * size);
}

VmMethodRecord* __stdcall InterfaceDispatch(void** slot, uint32_t cache,
                                            VmMethodRecord* interfaceMethod, VmMethodRecord*,
                                            VmObjectHandle* receiver) {
    // Above the return address lie the cache word, the interface method and the caller's record,
    // then the call's own arguments; the throw routines need the total.
    uint32_t words = interfaceMethod->argWords + 3u;
    if (!receiver) rt::ThrowAt("java/lang/NullPointerException", nullptr, slot, words);
    VmClassHandle* cls;
    uint32_t* table;
    // An array has no method table of its own, so it is dispatched with the table and the
    // interfaces of java/lang/Object.
    if (IsArray(receiver)) {
        cls = savedObjectClass;
        table = savedObjectMethodTable;
    } else {
        table = reinterpret_cast<uint32_t*>(receiver->methodTable);
        cls = reinterpret_cast<VmClassHandle*>(table[0]);
    }
    VmClassHandle* iface = interfaceMethod->clazz;
    // A method of java/lang/Object reached through an interface reference: virtual dispatch.
    if (!(ClassRecordOf(iface)->access & VM_ACC_INTERFACE))
        return reinterpret_cast<VmMethodRecord*>(table[1 + interfaceMethod->methodTableIndex]);
    VmInterfaceTable* itable = ClassRecordOf(cls)->interfaceTable;
    uint32_t count = itable ? itable->count : 0;
    uint32_t found = count;
    // The cache word is only a hint: it is used when it is in range and the entry there is for
    // this interface. A value left by a receiver of another class therefore costs a search but
    // cannot select a wrong method.
    if (cache < count && itable->entries[cache].iface == iface) {
        found = cache;
    } else {
        for (uint32_t i = count; i-- > 0;) {
            if (itable->entries[i].iface == iface) {
                found = i;
                break;
            }
        }
        if (found < count) {
            auto* ret = static_cast<uint8_t*>(*slot);
            // The cache immediate sits between the push opcode at -10 and the call at -5, thus at
            // -9. A relaxed store is enough, because any index read later is verified before use.
            // Without this instruction pair the call still works but is not cached.
            if (ret[-5] == 0xE8 && ret[-10] == 0x68)
                __atomic_store_n(reinterpret_cast<uint32_t*>(ret - kInterfaceCacheDistance), found,
                                 __ATOMIC_RELAXED);
        }
    }
    if (found == count) {
        char message[256], name[256];
        rt::CopyCut(message, sizeof message, "class ");
        ExternalName(cls, name, sizeof name);
        rt::AppendCut(message, sizeof message, name);
        rt::AppendCut(message, sizeof message, " does not implement interface ");
        ExternalName(iface, name, sizeof name);
        rt::AppendCut(message, sizeof message, name);
        rt::ThrowAt("java/lang/IncompatibleClassChangeError", message, slot, words);
    }
    // Two steps: the interface method's own index picks an entry in the class's list for that
    // interface, and that entry is an index into the method table. If entry 2 holds 7, the method
    // is table[8], because table[0] is the class.
    uint32_t t = itable->entries[found].methodTableIndexes[interfaceMethod->methodTableIndex];
    return reinterpret_cast<VmMethodRecord*>(table[1 + t]);
}

}  // extern "C"

void jit::FillObjectSupportRoutines() {
    auto at = [](auto f) { return reinterpret_cast<uintptr_t>(f); };
    JitSupportRoutines& t = gJitSupport;
    t.throwNullPointer = at(ThrowNullPointer);
    t.throwIndexError = at(ThrowIndexError);
    t.arrayStore = at(ArrayStoreHelper);
    t.newObject = at(NewObjectHelper);
    t.newObjectResolve = at(NewObjectResolveHelper);
    t.newArray = at(NewArrayHelper);
    t.newObjectArray = at(NewObjectArrayHelper);
    t.newObjectArrayResolve = at(NewObjectArrayResolveHelper);
    t.newMultiArray = at(NewMultiArrayHelper);
    t.newMultiArrayResolve = at(NewMultiArrayResolveHelper);
    t.checkCast = at(CheckCastHelper);
    t.instanceOf = at(InstanceOfHelper);
    t.interfaceCallStub = at(InterfaceCallStub);
    t.virtualMethodTableStub = at(VirtualMethodTableStub);
    t.arrayCopy = at(ArrayCopyHelper);
    using Fn1 = double (*)(double);
    using Fn2 = double (*)(double, double);
    // The order must be that of kMathLibraryNames, asin first and tan last, since both are used by
    // position. The casts choose the double versions among the overloads of each function.
    const uintptr_t math[13] = {
        at(static_cast<Fn1>(::asin)), at(static_cast<Fn1>(::acos)),  at(static_cast<Fn1>(::atan)),
        at(static_cast<Fn2>(::atan2)), at(static_cast<Fn1>(::cos)),  at(static_cast<Fn1>(::ceil)),
        at(static_cast<Fn1>(::exp)),  at(static_cast<Fn1>(::floor)), at(static_cast<Fn1>(::log)),
        at(static_cast<Fn2>(::pow)),  at(static_cast<Fn1>(::sin)),   at(static_cast<Fn1>(::sqrt)),
        at(static_cast<Fn1>(::tan))};
    for (int k = 0; k < 13; ++k) t.mathLibrary[k] = math[k];
    t.fieldDelayStub = at(FieldDelayStub);
    t.methodDelayStub = at(MethodDelayStub);
    t.interfaceDelayStub = at(InterfaceDelayStub);
    t.classDelayStub = at(ClassDelayStub);
    t.throwMethodStaticError = at(ThrowMethodStaticError);
    t.throwFieldAccessError = at(ThrowFieldAccessError);
}

// The register-level stubs.
asm(R"(
        .intel_syntax noprefix
        .text
        .globl  _VirtualMethodTableStub
_VirtualMethodTableStub:
        test    dl, 0x1F
        jz      1f
        mov     edx, dword ptr [__ZN3jit22savedObjectMethodTableE]
1:      ret

        .globl  _ThrowNullPointer
_ThrowNullPointer:
        mov     eax, esp
        push    eax
        call    _ThrowNullPointerAt

        .globl  _InterfaceCallStub
_InterfaceCallStub:
        /* [esp] return, +4 cache, +8 interface method, +12 caller, +16 receiver */
        push    dword ptr [esp+16]
        push    dword ptr [esp+16]
        push    dword ptr [esp+16]
        push    dword ptr [esp+16]
        lea     eax, [esp+16]
        push    eax
        call    _InterfaceDispatch@20
        mov     edx, eax
        mov     ecx, [esp+12]
        pop     eax
        add     esp, 12
        push    eax
        jmp     dword ptr [edx+0x44]
        .att_syntax prefix
)");
