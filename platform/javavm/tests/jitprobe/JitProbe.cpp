// A stand-in velojit_g for tests: checks the link vector, fills hook slots and replaces an invoker.
#include <fcntl.h>
#include <io.h>
#include <javavm/VmRecords.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {
// Talks to the VM through a vector of pointers that java_lang_Compiler_start stores here before fn
// or var can read it. The start routine prints what it finds, installs four hooks, then tries
// memory, monitors and class lookup. Later, when JitTarget is linked, LinkClassHook puts
// ProbeInvoker in place of one method's invoker and remembers the method that ProbeInvoker calls
// back through the interpreter.
void** vector;

template <class F>
F fn(int entry) {
    return reinterpret_cast<F>(vector[entry]);
}
// Unlike fn, where the entry itself is the function's address, the entry here is the address of a
// word, so assigning to the result changes that word in place.
template <class T>
T& var(int entry) {
    return *static_cast<T*>(vector[entry]);
}

VmMethodRecord* baseMethod;

int ProbeInvoker(VmObjectHandle*, VmMethodRecord*, int, VmThreadEnv* env) {
    uint32_t* top = env->currentFrame->operandTop;
    int32_t x = int32_t(top[0]);
    // Sign-extends x to a long in two words, low word first: -2 becomes 0xFFFFFFFE, 0xFFFFFFFF.
    uint32_t args[2] = {uint32_t(x), x < 0 ? 0xFFFFFFFFu : 0u};
    uint32_t low = 0;
    using Invoke = uint32_t (*)(VmThreadEnv*, VmObjectHandle*, int, int, VmMethodRecord*, int,
                                uint32_t*, uint32_t*, int);
    // The high word of the long comes back as the return value, the low word through &low.
    uint32_t high =
        fn<Invoke>(VM_LINK_INVOKE_INTERPRETED)(env, nullptr, 0, 0, baseMethod, 1, args, &low, 1);
    int64_t base = int64_t(uint64_t(high) << 32 | low);
    std::printf("probe: base(%d) = %lld\n", x, (long long)base);
    std::fflush(stdout);
    // The result overwrites the argument's word: with x 5 and a base of 7 it is 1012. Only the low
    // 32 bits of base count.
    top[0] = uint32_t(x + 1000 + int32_t(base));
    env->currentFrame->operandTop = top + 1;
    return 1;
}

void LinkClassHook(VmClassHandle* cls) {
    auto* r = static_cast<VmClassRecord*>(cls->data);
    if (std::strcmp(r->name, "JitTarget")) return;
    std::printf("linked %s, %u methods\n", r->name, r->methodCount);
    for (uint32_t i = 0; i < r->methodCount; ++i) {
        VmMethodRecord* m = &r->methods[i];
        if (!std::strcmp(m->name, "answer")) m->invoker = ProbeInvoker;
        if (!std::strcmp(m->name, "base")) baseMethod = m;
        if (!std::strcmp(m->name, "empty") || !std::strcmp(m->name, "getter"))
            std::printf("%s summary %08x\n", m->name, m->trivialSummary);
    }
    std::fflush(stdout);
}

int CompileClassHook(VmClassHandle* cls) {
    std::printf("compile %s\n", static_cast<VmClassRecord*>(cls->data)->name);
    std::fflush(stdout);
    return 1;
}

void EnableHook() {
    std::puts("enable");
    std::fflush(stdout);
}
void DisableHook() {
    std::puts("disable");
    std::fflush(stdout);
}
}  // namespace

extern "C" __declspec(dllexport) void java_lang_Compiler_start(void** linkVector) {
    vector = linkVector;
    _setmode(_fileno(stdout), _O_BINARY);  // '\n' line ends, as the Java side writes them
    std::printf("version %x\n", var<uint32_t>(VM_LINK_VERSION));
    bool zero = true;
    // The first nonzero spare settles the answer, as && then skips the later reads.
    for (int spare :
         {2, 3, 9, 12, 22, 24, 25, 26, 27, 33, 36, 43, 46, 56, 57, 64, 65, 66, 67, 68, 78})
        zero = zero && var<uint32_t>(spare) == 0;
    std::printf("spares %s\n", zero ? "zero" : "NOT ZERO");
    var<void*>(VM_LINK_LINK_CLASS_HOOK) = reinterpret_cast<void*>(LinkClassHook);
    var<void*>(VM_LINK_COMPILE_CLASS_HOOK) = reinterpret_cast<void*>(CompileClassHook);
    var<void*>(VM_LINK_ENABLE_COMPILER_HOOK) = reinterpret_cast<void*>(EnableHook);
    var<void*>(VM_LINK_DISABLE_COMPILER_HOOK) = reinterpret_cast<void*>(DisableHook);
    var<uint32_t>(VM_LINK_JIT_START_FLAG) = 1;
    // Code placed in memory from vmMalloc must run: mov eax, 42; ret.
    auto* code = static_cast<uint8_t*>(fn<void* (*)(size_t)>(VM_LINK_MALLOC)(16));
    // 42, 0, 0, 0 is the little-endian operand of the mov, so the call prints "executable 42".
    const uint8_t bytes[] = {0xB8, 42, 0, 0, 0, 0xC3};
    std::memcpy(code, bytes, sizeof bytes);
    std::printf("executable %d\n", reinterpret_cast<int (*)()>(code)());
    fn<void (*)(void*)>(VM_LINK_FREE)(code);
    int size = fn<int (*)()>(VM_LINK_SYS_MONITOR_SIZE)();
    void* monitor = fn<void* (*)(size_t, size_t)>(VM_LINK_CALLOC)(1, size);
    fn<void (*)(void*, const char*)>(VM_LINK_SYS_MONITOR_INIT)(monitor, "Probe lock");
    // The same thread enters twice, so the monitor must be reentrant; each enter is paired with an
    // exit.
    fn<void (*)(void*)>(VM_LINK_SYS_MONITOR_ENTER)(monitor);
    fn<void (*)(void*)>(VM_LINK_SYS_MONITOR_ENTER)(monitor);
    fn<void (*)(void*)>(VM_LINK_SYS_MONITOR_EXIT)(monitor);
    fn<void (*)(void*)>(VM_LINK_SYS_MONITOR_EXIT)(monitor);
    VmThreadEnv* env = fn<VmThreadEnv* (*)()>(VM_LINK_CURRENT_ENV)();
    auto* string = fn<VmClassHandle* (*)(VmThreadEnv*, const char*, int, int)>(VM_LINK_FIND_CLASS)(
        env, "java/lang/String", 1, 0);
    auto* none = fn<VmClassHandle* (*)(VmThreadEnv*, const char*, int, int)>(VM_LINK_FIND_CLASS)(
        env, "no/Such", 1, 0);
    // Prints 1 for any count above 10, which keeps the output independent of the exact number.
    std::printf("classes %s %s, %u loaded\n",
                string ? static_cast<VmClassRecord*>(string->data)->name : "-",
                none ? "found" : "none", var<uint32_t>(VM_LINK_CLASS_COUNT) > 10 ? 1u : 0u);
    std::fflush(stdout);
}
