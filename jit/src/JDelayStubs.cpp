// JDelayStubs.cpp: delay stubs and the resolvers of self-patching field, method, interface and
// class sites; the linkage errors of members that no longer fit their instruction.
#include "JDelayStubs.h"

#include <cstdio>
#include <cstring>

#include "JThrowSupport.h"
#include "JVmLink.h"

using namespace jit;

namespace {

constexpr uint32_t kGetStatic = 0xB2, kPutStatic = 0xB3, kGetField = 0xB4, kPutField = 0xB5;
constexpr uint32_t kInvokeStatic = 0xB8;

uint32_t LoadWord(const uint8_t* p) {
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(p), __ATOMIC_ACQUIRE);
}

// Fills a placeholder word with its addend plus value, unless another thread did so first.
void FillPlaceholder(uint8_t* at, uint32_t value) {
    auto* word = reinterpret_cast<uint32_t*>(at);
    uint32_t seen = __atomic_load_n(word, __ATOMIC_ACQUIRE);
    while (seen & 1) {
        if (__atomic_compare_exchange_n(word, &seen, (seen >> 16) + value, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            break;
    }
}

// Turns the site into a short jump over itself. The patch word is filled first: a thread still
// inside the stub reads it last, and seeing it filled does nothing. Then the other data words,
// then the jump (one 16-bit store), and only then the rest of the call's bytes, so that no thread
// can execute a half-changed call.
void FinishSite(uint8_t* site, int bytes, int patchOffset) {
    __atomic_store_n(reinterpret_cast<uint32_t*>(site + patchOffset), kPatchedSiteWord,
                     __ATOMIC_RELEASE);
    for (int at = 5; at < bytes; at += 4) {
        if (at == patchOffset) continue;
        __atomic_store_n(reinterpret_cast<uint32_t*>(site + at), kPatchedSiteWord,
                         __ATOMIC_RELEASE);
    }
    uint16_t jump = uint16_t(0xEB | (bytes - 2) << 8);
    __atomic_store_n(reinterpret_cast<uint16_t*>(site), jump, __ATOMIC_RELEASE);
    for (int at = 2; at < 5; ++at) __atomic_store_n(site + at, uint8_t(0x90), __ATOMIC_RELEASE);
}

// Resolves a constant of the compiled method's class, with the method's frame pushed so that an
// initialiser or an exception sees it; a failure raises the pending exception from the site.
void ResolveAt(VmMethodRecord* method, uint32_t index, uint32_t mask, void** slot) {
    VmThreadEnv* env = vmCurrentEnv();
    VmFrame* saved = env->currentFrame;
    rt::PushFrameFor(slot, method, 0, env);
    int ok = vmResolveConstant(method->clazz, index, env, mask);
    env->currentFrame = saved;
    if (!ok || env->exceptionKind) rt::ThrowPending(env);
}

uint32_t PoolWord(VmMethodRecord* method, uint32_t index) {
    return ClassRecordOf(method->clazz)->constantPool[index];
}

// The message of a member that no longer fits: "Class.with.dots: <text>", cut to 256 bytes.
[[noreturn]] void ThrowMemberError(const char* error, VmClassHandle* cls, const char* text,
                                   void** slot, uint32_t words) {
    char message[256];
    FormatMemberError(ClassRecordOf(cls)->name, message, sizeof message);
    rt::AppendCut(message, sizeof message, ": ");
    rt::AppendCut(message, sizeof message, text);
    rt::ThrowAt(error, message, slot, words);
}

void CheckField(VmMethodRecord* method, VmFieldRecord* f, uint32_t opcode, void** slot,
                uint32_t words) {
    bool isStatic = f->access & VM_ACC_STATIC;
    const char* format = nullptr;
    const char* error = "java/lang/IncompatibleClassChangeError";
    if ((opcode == kGetStatic || opcode == kPutStatic) && !isStatic) {
        format = "field %s used to be static";
    } else if ((opcode == kGetField || opcode == kPutField) && isStatic) {
        format = "field %s did not used to be static";
    } else if ((opcode == kPutField || opcode == kPutStatic) && (f->access & VM_ACC_FINAL) &&
               f->clazz != method->clazz) {
        format = "field %s is final";
        error = "java/lang/IllegalAccessError";
    }
    if (!format) return;
    char text[256];
    std::snprintf(text, sizeof text, format, f->name);
    ThrowMemberError(error, f->clazz, text, slot, words);
}

void CheckMethod(VmMethodRecord* m, uint32_t opcode, void** slot, uint32_t words) {
    bool isStatic = m->access & VM_ACC_STATIC;
    if (isStatic == (opcode == kInvokeStatic)) return;
    char text[256];
    std::snprintf(text, sizeof text, "method %s%s %sused to be static", m->name, m->signature,
                  opcode == kInvokeStatic ? "" : "did not ");
    ThrowMemberError("java/lang/IncompatibleClassChangeError", m->clazz, text, slot, words);
}

}  // namespace

namespace jit {
void FormatMemberError(const char* className, char* buffer, int size) {
    rt::CopyCut(buffer, size_t(size), className);
    for (char* p = buffer; *p; ++p)
        if (*p == '/') *p = '.';
}
}  // namespace jit

extern "C" {

void __cdecl ResolveFieldSite(void** slot) {
    uint8_t* site = static_cast<uint8_t*>(*slot) - kMemberSiteBytes;
    auto* method = reinterpret_cast<VmMethodRecord*>(LoadWord(site + 5));
    uint32_t opword = LoadWord(site + 9);
    uint32_t patch = LoadWord(site + 13);  // read last: filled first when the site is finished
    if (patch == kPatchedSiteWord) return;
    uint32_t opcode = opword >> 16, index = opword & 0xFFFF;
    bool toStatic = opcode == kGetStatic || opcode == kPutStatic;
    ResolveAt(method, index, (1u << VM_CONSTANT_FIELDREF) | (toStatic ? VM_RESOLVE_INITIALIZE : 0),
              slot);
    auto* f = reinterpret_cast<VmFieldRecord*>(PoolWord(method, index));
    CheckField(method, f, opcode, slot, 0);
    uint32_t value;
    if (!(f->access & VM_ACC_STATIC)) {
        value = f->value;
    } else if (f->signature[0] == 'J' || f->signature[0] == 'D') {
        value = f->value;  // the address of its 8 bytes
    } else {
        value = reinterpret_cast<uint32_t>(&f->value);
    }
    uint8_t* patchWord = site + 13;
    if (uint32_t first = patch & 0xFFFF) FillPlaceholder(patchWord + first, value);
    if (uint32_t second = patch >> 16) FillPlaceholder(patchWord + second, value);
    FinishSite(site, kMemberSiteBytes, 13);
}

void __cdecl ResolveMethodSite(void** slot) {
    uint8_t* site = static_cast<uint8_t*>(*slot) - kMemberSiteBytes;
    auto* method = reinterpret_cast<VmMethodRecord*>(LoadWord(site + 5));
    uint32_t opword = LoadWord(site + 9);
    uint32_t patch = LoadWord(site + 13);
    if (patch == kPatchedSiteWord) return;
    uint32_t opcode = opword >> 16, index = opword & 0xFFFF;
    ResolveAt(method, index,
              (1u << VM_CONSTANT_METHODREF) | (opcode == kInvokeStatic ? VM_RESOLVE_INITIALIZE : 0),
              slot);
    auto* m = reinterpret_cast<VmMethodRecord*>(PoolWord(method, index));
    CheckMethod(m, opcode, slot, 0);
    uint32_t value = opcode == 0xB6 ? 4 + 4 * m->methodTableIndex : reinterpret_cast<uint32_t>(m);
    if (uint32_t first = patch & 0xFFFF) FillPlaceholder(site + 13 + first, value);
    FinishSite(site, kMemberSiteBytes, 13);
}

static void ResolveImmediateSite(void** slot, uint32_t mask) {
    uint8_t* site = static_cast<uint8_t*>(*slot) - kClassSiteBytes;
    auto* method = reinterpret_cast<VmMethodRecord*>(LoadWord(site + 5));
    uint32_t patch = LoadWord(site + 9);
    if (patch == kPatchedSiteWord) return;
    uint32_t index = patch >> 16;
    ResolveAt(method, index, mask, slot);
    FillPlaceholder(site + 9 + (patch & 0xFFFF), PoolWord(method, index));
    FinishSite(site, kClassSiteBytes, 9);
}

void __cdecl ResolveInterfaceSite(void** slot) {
    ResolveImmediateSite(slot, 1u << VM_CONSTANT_INTERFACEMETHODREF);
}

void __cdecl ResolveClassSite(void** slot) {
    ResolveImmediateSite(slot, 1u << VM_CONSTANT_CLASS);
}

void __stdcall ThrowMethodStaticError(VmMethodRecord* method, uint32_t opcode) {
    void** slot = JIT_RETURN_SLOT();
    CheckMethod(method, opcode, slot, 2);
    rt::ThrowAt("java/lang/IncompatibleClassChangeError", nullptr, slot, 2);
}

void __stdcall ThrowFieldAccessError(VmMethodRecord* compiledMethod, VmFieldRecord* field,
                                     uint32_t opcode) {
    void** slot = JIT_RETURN_SLOT();
    CheckField(compiledMethod, field, opcode, slot, 3);
    rt::ThrowAt("java/lang/IncompatibleClassChangeError", nullptr, slot, 3);
}

}  // extern "C"

// The stubs: save the registers, step the return address over the site's data words, resolve,
// restore and return behind the data.
#define JIT_DELAY_STUB(name, resolver, dataBytes)       \
    "        .globl  _" name "\n"                       \
    "_" name ":\n"                                      \
    "        push    eax\n"                             \
    "        push    edx\n"                             \
    "        push    ecx\n"                             \
    "        push    ebx\n"                             \
    "        push    esi\n"                             \
    "        push    edi\n"                             \
    "        push    ebp\n"                             \
    "        add     dword ptr [esp+28], " dataBytes "\n" \
    "        lea     eax, [esp+28]\n"                   \
    "        push    eax\n"                             \
    "        call    _" resolver "\n"                   \
    "        add     esp, 4\n"                          \
    "        pop     ebp\n"                             \
    "        pop     edi\n"                             \
    "        pop     esi\n"                             \
    "        pop     ebx\n"                             \
    "        pop     ecx\n"                             \
    "        pop     edx\n"                             \
    "        pop     eax\n"                             \
    "        ret\n"

asm(".intel_syntax noprefix\n"
    "        .text\n" JIT_DELAY_STUB("FieldDelayStub", "ResolveFieldSite", "12")
        JIT_DELAY_STUB("MethodDelayStub", "ResolveMethodSite", "12")
            JIT_DELAY_STUB("InterfaceDelayStub", "ResolveInterfaceSite", "8")
                JIT_DELAY_STUB("ClassDelayStub", "ResolveClassSite", "8")
    "        .att_syntax prefix\n");
