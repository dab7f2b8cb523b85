// JCompSupExceptions.cpp: Java exceptions in compiled frames: raising them, the frame handler of
// compiled methods, hardware faults turned into Java exceptions, handler search, frames that make
// compiled methods visible to the virtual machine.
#include <malloc.h>

#include <cstring>

#include "JCompSup.h"
#include "JInterf.h"
#include "JitFault.h"
#include "JitPanic.h"
#include "JitTranslate.h"

// Carries Java exceptions through compiled frames as Win32 structured exceptions whose single
// argument is the exception object. For each compiled frame, CompiledFrameHandler takes that
// object from the record, or has a hardware fault mapped to one, and searches the method's catch
// table. A match unwinds the inner frames and resumes in the compiled handler through
// HandlerContinuation; otherwise the search moves outward. While an exception is being created, a
// temporary frame on the Java stack stands for the compiled method, and env->currentFrame is put
// back afterwards.
extern "C" void LongRemHelperEnd();

namespace jit {

namespace {

// Set when a stack overflow (C00000FD) became a Java exception on this thread: the guard page
// below the stack is spent until _resetstkoflw puts it back, and a second overflow would end the
// thread. Cleared where the exception is caught, once the stack pointer is back above the fault.
thread_local int tGuardPageSpent;

VmClassRecord* Record(VmClassHandle* cls) {
    return static_cast<VmClassRecord*>(cls->data);
}

CompiledCodeInfo* InfoOf(VmMethodRecord* m) {
    return static_cast<CompiledCodeInfo*>(m->codeInfo);
}

// Callers read env->exception afterwards, so the new exception is expected there. A null message
// means none.
void Signal(VmThreadEnv* env, const char* name, const char* message) {
    LinkFunction<void (*)(VmThreadEnv*, const char*, const char*)>(VM_LINK_SIGNAL_EXCEPTION)(
        env, name, message);
}

// The bytes pushed below the method's base at a code offset, from the map after its code.
int32_t PushedAt(VmMethodRecord* m, uintptr_t pc) {
    CompiledCodeInfo* info = InfoOf(m);
    // The map starts at the first 4-byte boundary at or after codeEnd: 0x1001 rounds up to 0x1004,
    // while 0x1004 stays.
    uintptr_t mapAt = (info->codeEnd + 3) & ~uintptr_t(3);
    return PushedBytesAt(reinterpret_cast<const uint32_t*>(mapAt),
                         static_cast<uint32_t>(info->pushMapCount),
                         static_cast<uint32_t>(pc - info->codeStart));
}

bool InCompiledCode(uintptr_t pc) {
    return LookupCompiledMethod(pc) != nullptr;
}

// Takes the register number of the machine encoding, where 1 is ecx and 2 is edx. The JitRegister
// numbers swap these two, so they must not be passed here.
uint32_t Register(const CONTEXT* c, int encoding) {
    switch (encoding) {
        case 0: return c->Eax;
        case 1: return c->Ecx;
        case 2: return c->Edx;
        case 3: return c->Ebx;
        case 5: return c->Ebp;
        case 6: return c->Esi;
        case 7: return c->Edi;
        default: return 0;  // esp counts as 0
    }
}

}  // namespace

// Does not return: the exception is noncontinuable. A null env stands for the current thread's,
// and kind 2 has its object created only now.
void ThrowPendingException(VmThreadEnv* env) {
    if (!env) env = CurrentJavaEnv();
    if (env->exceptionKind == 2) env->exception = NewExceptionObject("java/lang/StackOverflowError");
    ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(env->exception);
    RaiseException(JAVA_EXCEPTION_CODE, EXCEPTION_NONCONTINUABLE, 1, &argument);
    __builtin_unreachable();
}

// Falls back in steps: the named class, then UnknownException, then the virtual machine's fallback
// object, with 1 for a missing class and 2 for a failed allocation. No compiled frame is pushed,
// which suits faults outside compiled code and stack overflows.
VmObjectHandle* NewExceptionObject(const char* name) {
    VmThreadEnv* env = CurrentJavaEnv();
    auto find = LinkFunction<VmClassHandle* (*)(VmThreadEnv*, const char*, int, int)>(VM_LINK_FIND_CLASS);
    auto fallback = LinkFunction<VmObjectHandle* (*)(int)>(VM_LINK_FALLBACK_EXCEPTION);
    VmClassHandle* cls = find(env, name, 1, 0);
    if (!cls) cls = find(env, "java/lang/UnknownException", 1, 0);
    if (!cls) return fallback(1);
    VmObjectHandle* object =
        LinkFunction<VmObjectHandle* (*)(VmClassHandle*, int)>(VM_LINK_NEW_OBJECT)(cls, 0);
    return object ? object : fallback(2);
}

// pcLocation points at the stack word holding the return address into compiled code, and words
// counts the argument words above it. That address must belong to a compiled method.
void ThrowFromCompiledCode(VmThreadEnv* env, const char* name, const char* message,
                           void* pcLocation, int words) {
    if (!env) env = CurrentJavaEnv();
    VmMethodRecord* m = LookupCompiledMethod(*static_cast<uintptr_t*>(pcLocation));
    JIT_ASSERT(m);
    VmFrame* saved = env->currentFrame;
    PushCompiledFrame(pcLocation, m, words, env);
    Signal(env, name, message);
    // The pushed frame serves only while the exception is created; left in place, it would remain
    // current after the compiled frame is gone.
    env->currentFrame = saved;
    ThrowPendingException(env);
}

// Builds the frame at the operand top of the current one, locals first, then header and operands.
// It becomes env->currentFrame, so the caller must save the old value and restore it. If the Java
// stack cannot grow, this throws and does not return.
VmFrame* PushCompiledFrame(void* pcLocation, VmMethodRecord* m, int words, VmThreadEnv* env) {
    CompiledCodeInfo* info = InfoOf(m);
    uint8_t* pc = *static_cast<uint8_t**>(pcLocation);
    JIT_ASSERT((m->access & VM_ACC_COMPILED) && info &&
               reinterpret_cast<uintptr_t>(pc) >= info->codeStart &&
               reinterpret_cast<uintptr_t>(pc) < info->codeEnd);
    VmFrame* current = env->currentFrame;
    VmStackChunk* chunk = current->chunk;
    uint32_t* locals = current->operandTop;
    // Counted in 32-bit words, like the locals pointer: locals, header, operand stack and 10 spare
    // words.
    size_t need = m->localWords + VM_FRAME_HEADER_WORDS + m->maxStack + 10;
    // When the frame does not fit, a chunk already linked behind this one is used before a new one
    // is requested, and the locals then start at its data.
    if (locals + need > chunk->end) {
        if (chunk->next) {
            chunk = chunk->next;
        } else {
            uint32_t limit = *static_cast<uint32_t*>(LinkEntry(VM_LINK_JAVA_STACK_LIMIT));
            // Refuses to grow when less than 8000 remains below the limit: with a limit of 400000,
            // a totalSize of 392001 already overflows.
            if (limit < chunk->totalSize + 8000) {
                Signal(env, "java/lang/StackOverflowError", nullptr);
                ThrowPendingException(env);
            }
            chunk = LinkFunction<VmStackChunk* (*)(VmThreadEnv*, VmStackChunk*)>(
                VM_LINK_GROW_JAVA_STACK)(env, chunk);
            if (!chunk) {
                Signal(env, "java/lang/OutOfMemoryError", nullptr);
                ThrowPendingException(env);
            }
        }
        locals = chunk->data;
    }
    auto* frame = reinterpret_cast<VmFrame*>(locals + m->localWords);
    // Steps over the argument words, the method's locals and its saved registers to the slot of
    // the method's own return address. With savedSize 16, localSize 8 and one word, that is
    // pcLocation + 28.
    uint8_t* anchor = static_cast<uint8_t*>(pcLocation) + info->savedSize + info->localSize + 4 * words;
    frame->constantPool = nullptr;
    frame->method = m;
    frame->lastPc = pc;
    frame->monitor = nullptr;
    frame->operandTop = frame->operands;
    frame->locals = locals;
    frame->chunk = chunk;
    frame->previous = current;
    frame->returnPc = anchor;
    frame->reserved24 = 0;
    // Compiled code keeps its variables elsewhere, so the locals are cleared rather than left with
    // stale stack words. Only the first argument word, just above the return address, is then
    // filled in.
    for (uint32_t i = 0; i < m->localWords; ++i) locals[i] = 0;
    if (m->argWords && m->localWords) std::memcpy(&locals[0], anchor + 4, 4);
    env->currentFrame = frame;
    return frame;
}

// Returns the exception object for a fault, or null when the fault was repaired in context and
// execution can go on from there.
VmObjectHandle* MapFaultToJavaException(uint32_t code, CONTEXT* context) {
    const char* name = "java/lang/UnknownException";
    const char* message = nullptr;
    uintptr_t pc = context->Eip;
    uintptr_t esp = context->Esp;
    bool overflowRepair = false;
    bool framed = true;
    switch (code) {
        case 0xC0000005:
            name = "java/lang/NullPointerException";
            break;
        case 0xC000008C:
            name = "java/lang/ArrayIndexOutOfBoundsException";
            break;
        case 0xC000008D:
        case 0xC000008F:
        case 0xC0000091:
        case 0xC0000092:
        case 0xC0000093:
            name = "java/lang/ArithmeticException";
            break;
        // The x87 reports 0/0 as an invalid operation and other divisions by zero as a zero
        // divide, so both codes get the same message.
        case 0xC000008E:
        case 0xC0000090: {
            name = "java/lang/ArithmeticException";
            message = "/ by zero";
            uintptr_t div = reinterpret_cast<uintptr_t>(&LongDivHelper);
            uintptr_t rem = reinterpret_cast<uintptr_t>(&LongRemHelper);
            // The lower bound is tested first because the unsigned difference would wrap for a pc
            // below the routine.
            bool inHelper = (pc >= div && pc - div < 40) || (pc >= rem && pc - rem < 92);
            if (inHelper) {
                // The helper has lowered esp by 12, which puts its return address at esp + 12.
                uintptr_t ret = *reinterpret_cast<uint32_t*>(esp + 12);
                if (InCompiledCode(ret)) {
                    // Charged to the compiled caller, as if at the return address: the stack
                    // pointer there lies above the return address and the 16 argument bytes.
                    pc = ret;
                    // If esp was 0x1000, the return address is at 0x100C and the arguments fill
                    // 0x1010 to 0x101F, so the caller's esp is 0x1020.
                    esp = esp + 16 + 16;
                }
            }
            break;
        }
        case 0xC0000094:
        case 0xC0000095: {
            name = "java/lang/ArithmeticException";
            if (code == 0xC0000094) message = "/ by zero";
            uint32_t word;
            // Starts one byte early to match a cdq followed by a register idiv. The bytes 99 F7 F9
            // (cdq; idiv ecx) read as 0xF9F799 in the low 24 bits, and the mask leaves 0xF8F699;
            // the low three bits of F9 give register 1, ecx.
            std::memcpy(&word, reinterpret_cast<const void*>(pc - 1), 4);
            if ((word & 0xF8FEFF) == 0xF8F699) {
                int reg = (word >> 16) & 7;
                // The processor can report a quotient overflow as a zero divide. After cdq, a
                // divisor of -1 faults only for the dividend 0x80000000, so it identifies that
                // case.
                overflowRepair = code == 0xC0000095 || static_cast<int32_t>(Register(context, reg)) == -1;
            }
            break;
        }
        case 0xC00000FD:
            name = "java/lang/StackOverflowError";
            tGuardPageSpent = 1;
            framed = false;  // the frame may not be complete; no compiled frame is pushed
            break;
        default:
            break;
    }
    VmMethodRecord* m = LookupCompiledMethod(pc);
    if (m && overflowRepair) {
        // The quotient of the most negative int by -1: the Java result, and on.
        context->Eip += 2;
        context->Eax = 0x80000000u;
        context->Edx = 0;
        return nullptr;
    }
    if (!m || !framed) return NewExceptionObject(name);
    CompiledCodeInfo* info = InfoOf(m);
    // Adding the bytes pushed at this pc turns the momentary esp into the method's fixed base.
    uintptr_t base = esp + static_cast<uint32_t>(PushedAt(m, pc));
    uintptr_t slot = base + info->localSize + info->savedSize - 4;  // the method's return address
    uintptr_t location = pc;
    uintptr_t where = reinterpret_cast<uintptr_t>(&location);
    // PushCompiledFrame expects pcLocation to lie in the frame, but location is a local variable
    // here. words is therefore chosen so that its sum still ends at slot: with a distance of 512,
    // savedSize 16 and localSize 24, it is 472 / 4 = 118.
    int words = static_cast<int>((slot - where - info->savedSize - info->localSize) / 4);
    VmThreadEnv* env = CurrentJavaEnv();
    VmFrame* saved = env->currentFrame;
    PushCompiledFrame(&location, m, words, env);
    Signal(env, name, message);
    env->currentFrame = saved;
    return env->exception;
}

// Returns the address of the compiled handler, or 0 if none applies. When the low five bits of
// methodTable are not all zero, it is not followed as a pointer and SavedObjectClass() supplies
// the class.
uintptr_t FindCompiledHandler(int32_t pc, VmMethodRecord* m, VmObjectHandle* object) {
    VmClassHandle* cls = (object->methodTable & 31)
                             ? SavedObjectClass()
                             : *reinterpret_cast<VmClassHandle**>(object->methodTable);
    CompiledCodeInfo* info = InfoOf(m);
    VmClassRecord* owner = Record(m->clazz);
    // Table order decides: the first entry that covers pc and accepts the class wins.
    for (uint32_t i = 0; i < m->catchCount; ++i) {
        const VmCatchEntry& e = m->catchTable[i];
        // endPc is exclusive: an entry from 4 to 10 covers 4 to 9.
        if (static_cast<uint32_t>(pc) < e.startPc || static_cast<uint32_t>(pc) >= e.endPc) continue;
        uintptr_t handler = info->codeStart + e.compiledHandler;
        // Catch type 0 accepts every class, so no name is looked up.
        if (e.catchType == 0) return handler;
        const char* want = LinkFunction<const char* (*)(uint32_t*, uint32_t)>(
            VM_LINK_CONSTANT_CLASS_NAME)(owner->constantPool, e.catchType);
        VmClassHandle* resolved = nullptr;
        bool triedResolve = false;
        for (VmClassHandle* c = cls; c; c = Record(c)->super) {
            if (!want || std::strcmp(Record(c)->name, want) != 0) continue;
            // An equal name is not enough, since different loaders can define classes of the same
            // name. If the loaders differ, the catch type is resolved, at most once per entry, and
            // the handles are compared.
            if (Record(c)->loader == owner->loader) return handler;
            if (!triedResolve) {
                triedResolve = true;
                int ok = LinkFunction<int (*)(VmClassHandle*, uint32_t, VmThreadEnv*, uint32_t)>(
                    VM_LINK_RESOLVE_CONSTANT)(m->clazz, e.catchType, CurrentJavaEnv(), 0x80);
                // A failed resolution ends the whole search, so later entries are not tried.
                if (!ok) return 0;
                resolved = reinterpret_cast<VmClassHandle*>(owner->constantPool[e.catchType]);
            }
            if (c == resolved) return handler;
        }
    }
    return 0;
}

// Releases what a synchronized method locked: the class handle for a static method, otherwise the
// receiver.
void UnwindMonitorExit(VmMethodRecord* m, VmObjectHandle* receiver) {
    if (!(m->access & VM_ACC_SYNCHRONIZED)) return;
    VmObjectHandle* object = (m->access & VM_ACC_STATIC) ? m->clazz : receiver;
    LinkFunction<void (*)(VmObjectHandle*)>(VM_LINK_MONITOR_EXIT)(object);
}

// Sets the entries for the frame handler and the arithmetic, conversion, monitor and throw
// helpers; the rest of the table is left untouched. It must run before code is generated, as the
// generators emit these addresses.
void InitSupportRoutines() {
    auto a = [](auto f) { return reinterpret_cast<uintptr_t>(f); };
    gJitSupport.compiledFrameHandler = a(&CompiledFrameHandler);
    gJitSupport.longMul = a(&LongMulHelper);
    gJitSupport.longDiv = a(&LongDivHelper);
    gJitSupport.longRem = a(&LongRemHelper);
    gJitSupport.longShl = a(&LongShlHelper);
    gJitSupport.longShr = a(&LongShrHelper);
    gJitSupport.longUshr = a(&LongUshrHelper);
    gJitSupport.floatToInt = a(&FloatToIntHelper);
    gJitSupport.doubleToInt = a(&DoubleToIntHelper);
    gJitSupport.floatToLong = a(&FloatToLongHelper);
    gJitSupport.doubleToLong = a(&DoubleToLongHelper);
    gJitSupport.floatRem = a(&FloatRemHelper);
    gJitSupport.monitorEnter = a(&MonitorEnterHelper);
    gJitSupport.monitorExit = a(&MonitorExitHelper);
    gJitSupport.throwHelper = a(&ThrowHelper);
}

}  // namespace jit

using namespace jit;

// Puts the stack's guard page back after a stack overflow was caught; called by the resume paths
// with the stack pointer already in the catching frame (cdecl; eax and ecx saved by the caller).
extern "C" void __cdecl RearmStackGuard() {
    // HandlerContinuation calls this for every caught exception, so the flag limits the reset to
    // real overflows.
    if (!tGuardPageSpent) return;
    tGuardPageSpent = 0;
    _resetstkoflw();
}

// Finds its data relative to the registration record: the state word at -4, the method at -8 and
// the receiver at +0x1c. A state of 0 or more is the position looked up in the catch table; a
// negative one has no handler. Windows calls it once to search and again, with the unwind flags
// set, when the frame is abandoned.
extern "C" EXCEPTION_DISPOSITION __cdecl CompiledFrameHandler(EXCEPTION_RECORD* record,
                                                              void* registration,
                                                              CONTEXT* context, void*) {
    auto* r = static_cast<uint8_t*>(registration);
    int32_t& state = *reinterpret_cast<int32_t*>(r - 4);
    VmMethodRecord* m = *reinterpret_cast<VmMethodRecord**>(r - 8);
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
        // State -2 marks a monitor that must not be exited again, as MonitorExitHelper sets it
        // after a failed exit.
        if (state != -2) UnwindMonitorExit(m, *reinterpret_cast<VmObjectHandle**>(r + 0x1c));
        return ExceptionContinueSearch;
    }
    bool java = record->ExceptionCode == JAVA_EXCEPTION_CODE && record->NumberParameters >= 1;
    VmObjectHandle* object =
        java ? reinterpret_cast<VmObjectHandle*>(record->ExceptionInformation[0])
             : MapFaultToJavaException(record->ExceptionCode, context);
    // A null object means the fault was repaired, so the changed context is resumed.
    if (!object) return ExceptionContinueExecution;
    uintptr_t handler = state >= 0 ? FindCompiledHandler(state, m, object) : 0;
    if (handler) {
        uint16_t word = 0x127F;
        // The exception may have cut off a floating-point computation. fninit empties the x87
        // register stack and drops pending faults without raising them, so the handler starts with
        // a clean unit.
        asm volatile("fninit\n\tfldcw %0" : : "m"(word));
        JitUnwindTo(registration, record);
        // Must be cleared before the handler runs: MonitorExitHelper tests this field and would
        // throw again on a stale value.
        CurrentJavaEnv()->exceptionKind = 0;
        auto* info = static_cast<CompiledCodeInfo*>(m->codeInfo);
        // Does not return; it abandons this stack and jumps to handler with the object in eax.
        HandlerContinuation(r + info->handlerOffset, object, handler);
    }
    if (java) return ExceptionContinueSearch;
    // A mapped fault: every outer frame sees it as a Java exception.
    ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(object);
    RaiseException(JAVA_EXCEPTION_CODE, EXCEPTION_NONCONTINUABLE, 1, &argument);
    return ExceptionContinueSearch;
}

// All three arguments are read before esp changes, because they are addressed through the old
// stack. The object and the handler address are pushed around the call since a cdecl function may
// overwrite eax and ecx; the pops leave esp at the requested value for the jump.
asm(R"(
        .intel_syntax noprefix
        .text
        .globl  _HandlerContinuation
_HandlerContinuation:
        mov     ecx, [esp+12]
        mov     eax, [esp+8]
        mov     esp, [esp+4]
        push    eax
        push    ecx
        call    _RearmStackGuard
        pop     ecx
        pop     eax
        jmp     ecx
        .att_syntax prefix
)");
