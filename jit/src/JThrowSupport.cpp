// JThrowSupport.cpp: raising Java exceptions from the JIT's run-time code, and the VM frames of
// compiled callers.
#include "JThrowSupport.h"

#include <windows.h>

#include <cstring>

#include "JVmLink.h"
#include "JitPanic.h"

namespace jit::rt {

// Turns failures met while compiled code runs into Win32 exceptions that carry a Java exception
// object, and builds the VM frame that represents a compiled method meanwhile. ThrowAt joins the
// parts: it finds the method from a return address, pushes its frame, makes the exception pending
// in the env, restores the old frame and raises through ThrowPending. The env's current frame and
// pending exception are the state these steps share.
void CopyCut(char* buffer, size_t size, const char* text) {
    size_t n = std::strlen(text);
    if (n >= size) n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

void AppendCut(char* buffer, size_t size, const char* text) {
    size_t used = std::strlen(buffer);
    if (used + 1 < size) CopyCut(buffer + used, size - used, text);
}

VmObjectHandle* NewException(const char* name) {
    VmThreadEnv* env = vmCurrentEnv();
    VmClassHandle* cls = vmFindClass(env, name, 1, 0);
    if (!cls) cls = vmFindClass(env, "java/lang/UnknownException", 1, 0);
    if (!cls) return vmFallbackException(1);
    VmObjectHandle* o = vmNewObject(cls, 0);
    return o ? o : vmFallbackException(2);
}

void ThrowPending(VmThreadEnv* env) {
    if (!env) env = vmCurrentEnv();
    // Kind 2 arrives without a usable object, so the StackOverflowError is created here and the
    // kind becomes 1 before the object is read below.
    if (env->exceptionKind == 2) {
        env->exception = NewException("java/lang/StackOverflowError");
        env->exceptionKind = 1;
    }
    ULONG_PTR object = reinterpret_cast<ULONG_PTR>(env->exception);
    RaiseException(kJavaExceptionCode, EXCEPTION_NONCONTINUABLE, 1, &object);
    __builtin_unreachable();
}

VmMethodRecord* CompiledMethodAt(void** pcSlot) {
    auto* m = static_cast<VmMethodRecord*>(LookupCodeRangeLocked(reinterpret_cast<uintptr_t>(*pcSlot)));
    JIT_ASSERT(m);
    return m;
}

VmFrame* PushFrameFor(void** pcSlot, VmMethodRecord* m, uint32_t words, VmThreadEnv* env) {
    JIT_ASSERT(m && (m->access & VM_ACC_COMPILED));
    auto* info = static_cast<CompiledCodeInfo*>(m->codeInfo);
    uintptr_t pc = reinterpret_cast<uintptr_t>(*pcSlot);
    JIT_ASSERT(info && info->codeStart <= pc && pc < info->codeEnd);
    VmFrame* current = env->currentFrame;
    VmStackChunk* chunk = current->chunk;
    uint32_t* locals = current->operandTop;
    uint32_t need = m->localWords + VM_FRAME_HEADER_WORDS + m->maxStack + 10;
    if (locals + need > chunk->end) {
        VmStackChunk* next = chunk->next;
        // An already linked chunk is reused only when the whole frame fits in it; otherwise a new
        // one is requested.
        if (next && next->data + need > next->end) next = nullptr;
        if (!next) {
            // ThrowPending does not return, so next is non-null once this block is left.
            if (vmJavaStackLimit() < chunk->totalSize + 8000) {
                vmSignalException(env, "java/lang/StackOverflowError", nullptr);
                ThrowPending(env);
            }
            next = vmGrowJavaStack(env, chunk);
            if (!next) {
                vmSignalException(env, "java/lang/OutOfMemoryError", nullptr);
                ThrowPending(env);
            }
        }
        chunk = next;
        locals = chunk->data;
    }
    auto* f = reinterpret_cast<VmFrame*>(locals + m->localWords);
    // Skips the pushed arguments, locals and saved registers to reach the method's own
    // return-address slot. With savedSize 12, localSize 8 and words 2 the anchor lies 28 bytes
    // above pcSlot, and the word after it is the first argument.
    uint8_t* anchor =
        reinterpret_cast<uint8_t*>(pcSlot) + info->savedSize + info->localSize + 4 * words;
    f->constantPool = nullptr;
    f->method = m;
    f->lastPc = static_cast<uint8_t*>(*pcSlot);
    f->monitor = nullptr;
    f->operandTop = f->operands;
    f->locals = locals;
    f->chunk = chunk;
    f->previous = current;
    f->returnPc = anchor;
    for (uint32_t i = 0; i < m->localWords; ++i) locals[i] = 0;
    if (m->argWords && m->localWords) locals[0] = *reinterpret_cast<uint32_t*>(anchor + 4);
    // Linked last, so the frame is completely filled in before it becomes current.
    env->currentFrame = f;
    return f;
}

void ThrowAt(const char* name, const char* message, void** pcSlot, uint32_t words) {
    VmThreadEnv* env = vmCurrentEnv();
    VmMethodRecord* m = CompiledMethodAt(pcSlot);
    VmFrame* saved = env->currentFrame;
    PushFrameFor(pcSlot, m, words, env);
    vmSignalException(env, name, message);
    // Must come before the raise, because control never returns here to drop the frame.
    env->currentFrame = saved;
    ThrowPending(env);
}

}  // namespace jit::rt
