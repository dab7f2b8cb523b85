// JCompile.cpp: the compile driver: compile state, pass pipeline, fault frame, retry and trim.
#include "JCompile.h"

#include <cstdio>
#include <cstring>

#include "JitFault.h"
#include "JitTranslate.h"

namespace jit {

// Drives the compilation of one method from bytecode to a trimmed code buffer. CompileMethod
// clears a JitCompileState on its stack and runs RunPipeline under a fault guard: first the
// analysis, which also allocates the buffers, then the translator behind gJitTranslate. A pass
// fails by storing a message and answering 0, or by raising a fault that the driver turns into a
// message. A retry fault raises codeSizeFactor and starts again from a cleared state; as the
// factor is global, later methods begin with the larger buffer too.
uint32_t codeSizeFactor = 4;
int (*gJitTranslate)(JitCompileState* st) = nullptr;

namespace {

const char kTryAgain[] = "try again";
const char kNotEnoughMemory[] = "Not enough memory";

void* Calloc(uint32_t count) {
    return gJitHost.calloc(count, 4);
}

int RunPipeline(JitCompileState* st) {
    if (!RunAnalysis(st)) return 0;
    if (!gJitTranslate) {
        st->message = "Translation to machine code not available";
        return 0;
    }
    return gJitTranslate(st);
}

void PrintRecompileNotice(const JitMethodView* m, const char* message) {
    std::fprintf(
        stderr,
        "JIT compiler: (method %s%s of class %s)\n        %s.\n        Recompile %s with a "
        "newer compiler.\n",
        m->name, m->signature, m->className, message, m->sourceFile ? m->sourceFile : "");
    std::fflush(stderr);
}

}  // namespace

int InitCompileState(JitCompileState* st, const JitMethodView* method, void* env) {
    std::memset(static_cast<void*>(st), 0, sizeof *st);
    st->method = method;
    st->env = env;
    if (method->argWords > method->localWords) JitRaiseFault(JIT_BAD_BYTECODE_FAULT);
    uint32_t length = method->codeLength;
    uint32_t size = length * codeSizeFactor;
    st->code.start = static_cast<uint8_t*>(gJitHost.malloc(size + 320));
    st->code.cursor = st->code.start;
    // The limit lies 256 bytes before the real end. For 100 bytes of bytecode at factor 4, size is
    // 400: the buffer has 720 bytes and limit is at 464.
    st->code.limit = st->code.start ? st->code.start + size + 64 : nullptr;
    st->code.end = st->code.start ? st->code.start + size + 320 : nullptr;
    st->info = static_cast<CompiledCodeInfo*>(gJitHost.malloc(sizeof(CompiledCodeInfo)));
    if (!st->info) {
        st->message = kNotEnoughMemory;
        return 0;
    }
    std::memset(static_cast<void*>(st->info), 0, sizeof *st->info);
    // One entry more than there are bytecodes, because a try range or the last instruction may end
    // at the code length itself, and the passes write to that position.
    st->map = length + 1 <= kInlineMapEntries
                  ? st->inlineMap
                  : static_cast<JitMapEntry*>(gJitHost.calloc(length + 1, sizeof(JitMapEntry)));
    uint32_t locals = method->localWords;
    if (locals > 0) {
        st->localKinds =
            locals <= kInlineLocals ? st->inlineKinds : static_cast<int32_t*>(Calloc(locals));
        st->localWeights =
            locals <= kInlineLocals ? st->inlineWeights : static_cast<int32_t*>(Calloc(locals));
    }
    // Nothing is freed here: whatever was allocated hangs on the state, and CompileMethod releases
    // it on failure.
    if (!st->map || !st->code.start || (locals > 0 && (!st->localKinds || !st->localWeights))) {
        st->message = kNotEnoughMemory;
        return 0;
    }
    st->tryState = -1;
    st->codeLength = length;
    return 1;
}

// Frees the working storage but not the code buffer or info, which CompileMethod either frees or
// hands to its caller. The inline arrays are part of the state and must not reach free.
void FreeCompileState(JitCompileState* st) {
    if (st->map && st->map != st->inlineMap) {
        // Block-start entries now hold blocks; free them through the chain.
        gJitHost.free(st->map);
    }
    for (JitBlock* b = st->firstBlock; b;) {
        JitBlock* next = b->next;
        gJitHost.free(b);
        b = next;
    }
    st->firstBlock = nullptr;
    st->map = nullptr;
    if (st->localKinds && st->localKinds != st->inlineKinds) gJitHost.free(st->localKinds);
    if (st->localWeights && st->localWeights != st->inlineWeights) gJitHost.free(st->localWeights);
    st->localKinds = st->localWeights = nullptr;
    if (st->markStack) gJitHost.free(st->markStack);
    st->markStack = nullptr;
    if (st->pushMap) gJitHost.free(st->pushMap);
    st->pushMap = nullptr;
    if (st->switchCases) gJitHost.free(st->switchCases);
    st->switchCases = nullptr;
    FreeAllModels(st);
}

int CompileMethod(const JitMethodView* method, uint8_t** codeOut, CompiledCodeInfo** infoOut,
                  const char** messageOut, void* env) {
    JitCompileState st;
    uint8_t* code = nullptr;
    CompiledCodeInfo* info = nullptr;
    const char* message;
    do {
        std::memset(static_cast<void*>(&st), 0, sizeof st);
        st.method = method;
        st.env = env;
        int passed = 0;
        uint32_t fault = 0;
        if (JitRunGuarded(RunPipeline, &st, &passed, &fault)) {
            if (passed) {
                st.info->codeStart = reinterpret_cast<uintptr_t>(st.code.start);
                st.info->codeEnd =
                    reinterpret_cast<uintptr_t>(st.codeEnd ? st.codeEnd : st.code.cursor);
                size_t used = static_cast<size_t>(st.code.cursor - st.code.start);
                void* trimmed = gJitHost.realloc(st.code.start, used);
                // Addresses taken from the old start, such as codeStart and codeEnd above, are
                // wrong once the block moves, so a moved block fails the compile. The new pointer
                // is stored so that the cleanup below frees the right block.
                if (trimmed != st.code.start) {
                    st.message = "Truncating realloc failed";
                    st.code.start = static_cast<uint8_t*>(trimmed);
                }
            }
        } else if (fault == JIT_RETRY_FAULT) {
            st.message = kTryAgain;
        } else if (fault == JIT_MESSAGE_FAULT && st.message) {
            // the message stays
        } else if (fault == JIT_STACK_HEIGHT_FAULT) {
            st.message = "Stack height cannot be determined statically";
            PrintRecompileNotice(method, st.message);
        } else if (fault == JIT_BAD_BYTECODE_FAULT) {
            if (!st.message) st.message = "Bytecode does not conform to the specification";
            PrintRecompileNotice(method, st.message);
        } else {
            st.message = "Internal error";
        }
        message = st.message;
        // From here on the message alone decides between success and failure, so any pass that
        // answers 0 has to have stored one.
        if (message) {
            if (st.code.start) gJitHost.free(st.code.start);
            if (st.info) gJitHost.free(st.info);
            st.code.start = nullptr;
            st.info = nullptr;
            if (std::strcmp(message, kTryAgain) == 0) ++codeSizeFactor;
        }
        // Copied out before the state is released; both are null after a failure.
        code = st.code.start;
        info = st.info;
        FreeCompileState(&st);
    } while (message && std::strcmp(message, kTryAgain) == 0);
    *messageOut = message;
    *codeOut = message ? nullptr : code;
    *infoOut = message ? nullptr : info;
    return message == nullptr;
}

}  // namespace jit
