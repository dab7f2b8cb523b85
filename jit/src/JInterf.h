// JInterf.h: the JIT's side of the virtual machine interface: start-up, hooks, invokers and the
// compiled-code table.
#pragma once

#include <javavm/VmRecords.h>
#include <windows.h>

#include <cstdint>

#include "JitCodeRanges.h"
#include "JitState.h"

namespace jit {

// The hook words the control library may fill.
using AfterCompileHook = void (*)(VmMethodRecord* method, const char* message, int* dropBytecode);
using ClassHook = void (*)(VmClassHandle* cls);

// The block handed to the control library's LinkCTRL.
struct ControlLinkBlock {
    AfterCompileHook* afterCompileHook;
    ClassHook* classLinkedHook;
    ClassHook* classFreeHook;
    VmClassHandle** (*getClassTable)();
    uint32_t (*getClassCount)();
    int (*setJitInvokersLocked)(VmMethodRecord* method);
    const char* (*installCompiledCode)(VmMethodRecord* method, void* code, CompiledCodeInfo* info);
    int (*resetMethod)(VmMethodRecord* method, int flag);
};

extern int compilerEnabled;
extern CodeRangeTable gCodeRanges;
extern void* gLink[VM_LINK_VECTOR_ENTRIES];
extern VmClassHandle* savedObjectClass;
extern uint32_t* savedObjectMethodTable;
extern VmClassHandle* savedCloneableClass;

// The compiled method whose code holds pc, or null; takes the invoker change lock.
void* LookupCodeRangeLocked(uintptr_t pc);
// Sets a native, abstract or never-compiled method's compiled-code slot (JEntryStubs.cpp).
void ChooseEntryStub(VmMethodRecord* method);

int SetJitInvokers(VmMethodRecord* method);
int ResetMethodUnlocked(VmMethodRecord* method, int flag);
int ResetMethod(VmMethodRecord* method, int flag);
const char* InstallCompiledCode(VmMethodRecord* method, void* code, CompiledCodeInfo* info);
// Installs under the invoker lock with the catch entries' compiled handler offsets; when another
// thread installed the method first, its code stays and this code and info are freed.
const char* InstallCompiledMethod(VmMethodRecord* method, void* code, CompiledCodeInfo* info,
                                  const uint32_t* handlerOffsets);
VmClassHandle* FindLoadedClass(const char* name);
uint32_t ReturnTypeCode(const char* signature);

// The link vector as copied at start-up, and the services the run-time support uses.
void* LinkEntry(int entry);
template <typename F>
F LinkFunction(int entry) {
    return reinterpret_cast<F>(LinkEntry(entry));
}
VmThreadEnv* CurrentJavaEnv();
// Finds the method whose code holds pc, under the invoker lock; null when none.
VmMethodRecord* LookupCompiledMethod(uintptr_t pc);
// java/lang/Object as saved at the last compile.
VmClassHandle* SavedObjectClass();

// Java exceptions in compiled frames.
constexpr uint32_t JAVA_EXCEPTION_CODE = 0xCAFEDEAD;
[[noreturn]] void ThrowPendingException(VmThreadEnv* env);
VmObjectHandle* NewExceptionObject(const char* className);
[[noreturn]] void ThrowFromCompiledCode(VmThreadEnv* env, const char* className,
                                        const char* message, void* pcLocation, int words);
VmFrame* PushCompiledFrame(void* pcLocation, VmMethodRecord* method, int words, VmThreadEnv* env);
VmObjectHandle* MapFaultToJavaException(uint32_t code, CONTEXT* context);
uintptr_t FindCompiledHandler(int32_t pc, VmMethodRecord* method, VmObjectHandle* object);
void UnwindMonitorExit(VmMethodRecord* method, VmObjectHandle* receiver);
// Fills the support-routine table the generators call through.
void InitSupportRoutines();

}  // namespace jit

extern "C" {
__declspec(dllexport) void java_lang_Compiler_start(void** linkVector);

// The entry stubs of methods without compiled code (JEntryStubs.cpp).
void InterpretedEntryStub();
void StaticInterpretedEntryStub();

int CompileOnFirstCallInvoker(VmObjectHandle* obj, VmMethodRecord* method, int words, VmThreadEnv* env);
int CompiledMethodInvoker(VmObjectHandle* obj, VmMethodRecord* method, int words, VmThreadEnv* env);

// The call into compiled code inside the invoker's exception frame (JInterfCall.S); answers eax
// and edx, or for float and double methods the x87 top through the second name.
uint64_t __stdcall CallCompiledCode(VmMethodRecord* method, uint32_t* args, int words);
double __stdcall CallCompiledCodeFloating(VmMethodRecord* method, uint32_t* args, int words);
extern void* gCompiledCallReturnPoint;
void CompiledCallReturnPoint();
// Continues at CompiledCallReturnPoint in the frame of the registration after an exception.
void __cdecl InvokerResume(void* registration, int pushZero) __attribute__((noreturn));
EXCEPTION_DISPOSITION __cdecl CompiledFrameHandler(EXCEPTION_RECORD* record, void* registration,
                                                   CONTEXT* context, void* dispatcher);
// Continues a compiled method at a handler: esp, the stack guard re-armed after an overflow
// (RearmStackGuard), eax = the exception object, jump.
void __cdecl HandlerContinuation(void* stack, void* object, uintptr_t handler)
    __attribute__((noreturn));
void __cdecl RearmStackGuard();
}
