// The wrappers of the C++ run-time's throw and catch: each fills the exported record (kind, the
// exception object's address, the demangled type name) and runs the hook the record names.
#include "DebuggerHookData.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <typeinfo>

namespace {

// One event at a time: filling the record, running the hook, the debugger reading the record.
std::mutex gLock;
char gTypeName[256];

uint32_t addressWord(const void* p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

void report(uint32_t kind, const void* object, const std::type_info* type) {
    if (!__DebuggerHookData.debuggerPresent) return;
    std::lock_guard<std::mutex> hold(gLock);
    const char* mangled = type ? type->name() : "";
    if (*mangled == '*') ++mangled;  // the mark of a type local to its unit
    int status = 0;
    char* plain = *mangled ? abi::__cxa_demangle(mangled, nullptr, nullptr, &status) : nullptr;
    const char* name = plain && status == 0 ? plain : mangled;
    size_t n = std::strlen(name);
    if (n > sizeof gTypeName - 1) n = sizeof gTypeName - 1;
    std::memcpy(gTypeName, name, n);
    gTypeName[n] = 0;
    std::free(plain);
    __DebuggerHookData.kind = kind;
    __DebuggerHookData.word = addressWord(object);
    __DebuggerHookData.textLength = uint32_t(n);
    __DebuggerHookData.text = addressWord(gTypeName);
    uint32_t hook = __DebuggerHookData.hookAddress;
    if (sizeof(void*) == 4 && hook) {
        reinterpret_cast<void (*)()>(uintptr_t(hook))();
    } else {
        debuggerHookPoint();
    }
}

}  // namespace

extern "C" {

[[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*));
void* __real___cxa_begin_catch(void* exception) noexcept;

[[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    report(kDebuggerEventThrow, object, type);
    __real___cxa_throw(object, type, destroy);
}

void* __wrap___cxa_begin_catch(void* exception) noexcept {
    void* object = __real___cxa_begin_catch(exception);
    report(kDebuggerEventCatch, object, abi::__cxa_current_exception_type());
    return object;
}

}  // extern "C"

const char* debuggerHookText() {
    return gTypeName;
}
