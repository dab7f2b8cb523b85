// The library's entry points: java_main (options, start-up, the main class) and makeJavaString.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "Vm.h"

namespace vm {

// Boots the VM and runs a program's main method on a thread of its own. java_main passes to
// JavaMain, which parses options into gOptions, sets up the heap, the link vector and the class
// path in that order, then starts mainThread and waits for it. mainThread attaches itself, loads
// the core classes, calls main and hands back an exit code through the Launch record they share.
// BootForTools does the same start-up on the calling thread, without options or a main class.
// makeJavaString needs a thread that is already attached.
Options gOptions;
void MakeFallbackExceptions(Env* env);
void SetThreadObject(Env* env, Handle* thread);
void SetCurrentStackReserve(uint32_t reserve);

namespace {
const char usage[] =
    "Usage: qesdbkjv [-options] class [args...]\n"
    "options:\n"
    "  -classpath <path>  folders and zip or jar archives, separated by ';'\n"
    "  -cp <path>         the same\n"
    "  -mx<size>          size of the object heap (k or m suffix)\n"
    "  -oss<size>         Java stack limit of each thread\n"
    "  -ss<size>          native stack of each thread\n"
    "  -nojit             run interpreted, without loading the JIT\n"
    "  -jit               load the JIT library velojit_g\n"
    "  -verbose           report the classes as they load\n";

struct Launch {
    std::string mainClass;
    std::vector<std::string> args;
    int exitCode = 0;
};

// Accepts a decimal number with an optional k or m, so 16m gives 16777216. Text without digits, a
// zero or anything after the suffix is refused and out keeps its value; JavaMain then reports the
// option as unrecognized.
bool parseSize(const char* text, uint32_t& out) {
    char* end;
    unsigned long v = std::strtoul(text, &end, 10);
    if (end == text) return false;
    if (*end == 'k' || *end == 'K')
        v *= 1024, ++end;
    else if (*end == 'm' || *end == 'M')
        v *= 1024 * 1024, ++end;
    if (*end || v == 0 || v > 0x7FFFFFFF) return false;
    out = uint32_t(v);
    return true;
}

// Looks up the module by the address of this function, which finds the library itself and not the
// program that loaded it. The reference count is unchanged, so the handle needs no release. The
// answer has no trailing slash.
std::string libraryFolder() {
    HMODULE self = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&libraryFolder), &self);
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(self, path, sizeof path);
    std::string s(path, n);
    size_t slash = s.find_last_of("\\/");
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

void setCharField(Env* env, Handle* obj, ClassH* cls, const char* name, const char* value) {
    Field* f = FindField(cls, name, "[C");
    Handle* chars = NewArray(env, VM_T_CHAR, std::strlen(value));
    if (!f || !chars) return;
    // The cast keeps a byte above 127 from being sign-extended into a different character.
    for (size_t i = 0; value[i]; ++i) elements<uint16_t>(chars)[i] = uint8_t(value[i]);
    slot(obj, f->value) = reinterpret_cast<uint32_t>(chars);
}

bool loadCoreClasses(Env* env) {
    struct {
        const char* name;
        ClassH** var;
    } core[] = {
        {"java/lang/Object", &gObjectClass},       {"java/lang/Class", &gClassClass},
        {"java/lang/String", &gStringClass},       {"java/lang/Cloneable", &gCloneableClass},
        {"java/lang/Throwable", &gThrowableClass}, {"java/lang/Thread", &gThreadClass}};
    // Fills the global class variables one by one and stops at the first class that is missing,
    // since the code below already uses them.
    for (auto& c : core)
        if (!(*c.var = FindClass(env, c.name))) {
            std::fprintf(stderr, "javavm: cannot load the core class %s\n", c.name);
            return false;
        }
    InitThreadWordOffsets();
    FindClass(env, "java/io/Serializable");
    // This class is optional: an exception from a failed load is dropped and start-up goes on.
    TakeException(env);
    MakeFallbackExceptions(env);
    // The main thread's Thread object and group, made without running constructors.
    Handle* thread = NewObject(env, gThreadClass);
    ClassH* groupClass = FindClass(env, "java/lang/ThreadGroup");
    Handle* group = groupClass ? NewObject(env, groupClass) : nullptr;
    if (!thread || !group) return false;
    // No constructor has run, so the name, priority and group it would have set are filled in by
    // hand.
    setCharField(env, thread, gThreadClass, "name", "main");
    slot(thread, FindField(gThreadClass, "priority", "I")->value) = 5;
    slot(thread, FindField(gThreadClass, "group", "Ljava/lang/ThreadGroup;")->value) =
        reinterpret_cast<uint32_t>(group);
    if (Field* f = FindField(groupClass, "name", "Ljava/lang/String;"))
        slot(group, f->value) = reinterpret_cast<uint32_t>(NewStringUtf8(env, "main", 4));
    SetThreadObject(env, thread);
    return true;
}

// The exception is taken off the thread first, so that printStackTrace runs with none pending. The
// lookup through VirtualTarget honours an override in the exception's class. If printing itself
// fails, that second exception is dropped. Without an exception object only the heading appears.
void reportUncaught(Env* env, const char* threadName) {
    Handle* e = TakeException(env);
    std::string text = std::string("Exception in thread \"") + threadName + "\" ";
    WriteStdStream(2, text.data(), text.size());
    Method* print = e ? FindMethod(ClassOf(e), "printStackTrace", "()V") : nullptr;
    uint32_t w = reinterpret_cast<uint32_t>(e);
    if (print && !CallMethod(env, VirtualTarget(e, print), &w, nullptr)) TakeException(env);
}

DWORD WINAPI mainThread(void* arg) {
    SetJavaControlWord();
    auto* launch = static_cast<Launch*>(arg);
    SetCurrentStackReserve(gOptions.nativeStackBytes);
    // There is no Java Thread object yet; loadCoreClasses makes one and ties it to this thread.
    Env* env = AttachThread(nullptr);
    if (!loadCoreClasses(env)) {
        launch->exitCode = 1;
        return 0;
    }
    DebugReady();
    if (gOptions.loadJit) LoadJit("velojit_g");
    ClassH* cls = FindClass(env, launch->mainClass.c_str());
    if (!cls) {
        TakeException(env);
        std::fprintf(stderr, "Error: Could not find or load main class %s\n",
                     ExternalName(launch->mainClass.c_str()).c_str());
        launch->exitCode = 1;
        return 0;
    }
    Method* main = nullptr;
    for (uint32_t i = 0; i < rec(cls)->methodCount; ++i) {
        Method* m = &rec(cls)->methods[i];
        if (!std::strcmp(m->name, "main") && !std::strcmp(m->signature, "([Ljava/lang/String;)V") &&
            (m->access & VM_ACC_STATIC))
            main = m;
    }
    if (!main) {
        std::fprintf(stderr, "Error: Main method not found in class %s\n",
                     ExternalName(launch->mainClass.c_str()).c_str());
        launch->exitCode = 1;
        return 0;
    }
    bool ok = InitializeClass(env, cls);
    // A null args stands for any failure up to here: class initialisation, the array or one of its
    // strings. A program without arguments still gets an array, of length 0.
    Handle* args = ok ? NewObjectArray(env, gStringClass, launch->args.size()) : nullptr;
    for (size_t i = 0; args && i < launch->args.size(); ++i) {
        Handle* s = NewStringUtf8(env, launch->args[i].data(), launch->args[i].size());
        if (!s) {
            args = nullptr;
            break;
        }
        elements<Handle*>(args)[i] = s;
    }
    uint32_t w = reinterpret_cast<uint32_t>(args);
    if (!args || !CallMethod(env, main, &w, nullptr)) {
        reportUncaught(env, "main");
        launch->exitCode = 1;
    }
    Field* alive = FindField(gThreadClass, "alive", "I");
    // alive is cleared inside the monitor and before the notification, so a thread that waits on
    // the Thread object and wakes up reads 0.
    MonitorEnter(env->thread);
    slot(env->thread, alive->value) = 0;
    MonitorNotify(env, env->thread, true);
    MonitorExit(env, env->thread);
    return 0;
}
}  // namespace

Env* BootForTools(const std::string& classPath) {
    if (!InitArena(gOptions.heapBytes)) return nullptr;
    BuildLinkVector();
    if (!InitClassPath(libraryFolder() + "\\classes.zip", classPath)) return nullptr;
    Env* env = AttachThread(nullptr);
    return loadCoreClasses(env) ? env : nullptr;
}

int JavaMain(int argc, char** argv) {
    Launch launch;
    const char* classPath = std::getenv("CLASSPATH");
    gOptions.classPath = classPath && *classPath ? classPath : ".";
    int i = 1;
    // Stops at the first argument without a dash, the main class; what follows belongs to the
    // program even if it starts with a dash. A -cp with nothing after it, or a size that parseSize
    // refuses, ends up as an unrecognized option.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* a = argv[i];
        if ((!std::strcmp(a, "-classpath") || !std::strcmp(a, "-cp")) && i + 1 < argc)
            gOptions.classPath = argv[++i];
        else if (!std::strncmp(a, "-mx", 3) && parseSize(a + 3, gOptions.heapBytes))
            continue;
        else if (!std::strncmp(a, "-oss", 4) && parseSize(a + 4, gOptions.javaStackBytes))
            continue;
        else if (!std::strncmp(a, "-ss", 3) && parseSize(a + 3, gOptions.nativeStackBytes))
            continue;
        else if (!std::strcmp(a, "-nojit"))
            gOptions.loadJit = false;
        else if (!std::strcmp(a, "-jit"))
            gOptions.loadJit = true;
        else if (!std::strcmp(a, "-verbose"))
            gOptions.verbose = true;
        else {
            std::fprintf(stderr, "Unrecognized option: %s\n%s", a, usage);
            return 1;
        }
    }
    if (i >= argc) {
        std::fputs(usage, stderr);
        return 1;
    }
    launch.mainClass = argv[i++];
    // Class names are kept with slashes inside the VM: pkg.Main is looked up as pkg/Main.
    for (char& c : launch.mainClass)
        if (c == '.') c = '/';
    for (; i < argc; ++i) launch.args.push_back(argv[i]);
    gJavaStackLimit = gOptions.javaStackBytes;
    if (!InitArena(gOptions.heapBytes)) {
        std::fputs("javavm: cannot reserve the object heap\n", stderr);
        return 1;
    }
    BuildLinkVector();
    if (!InitClassPath(libraryFolder() + "\\classes.zip", gOptions.classPath)) {
        std::fputs("javavm: cannot open the core library classes.zip\n", stderr);
        return 1;
    }
    // The flag makes the size the reserved stack and not the part committed at once. launch lives
    // on this stack, which holds because the wait below has no time limit.
    HANDLE t = CreateThread(nullptr, gOptions.nativeStackBytes, mainThread, &launch,
                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!t) {
        std::fputs("javavm: cannot start the main thread\n", stderr);
        return 1;
    }
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    // main may return while threads it started still run, so the counts are written and the exit
    // code returned after those have ended.
    WaitForNonDaemonThreads();
    WriteInterpretedCounts();
    return launch.exitCode;
}

}  // namespace vm

extern "C" __declspec(dllexport) int java_main(int argc, char** argv) {
    vm::SetJavaControlWord();
    return vm::JavaMain(argc, argv);
}

// A new java.lang.String of the given bytes, each byte one character.
extern "C" __declspec(dllexport) vm::Handle* makeJavaString(const char* text, int length) {
    vm::Env* env = vm::CurrentEnv();
    if (!env || !text || length < 0) return nullptr;
    std::vector<uint16_t> chars(text, text + length);
    // The vector's constructor may have sign-extended the bytes; this writes them again as
    // unsigned, so 0xE9 becomes 0x00E9 and not 0xFFE9.
    for (int i = 0; i < length; ++i) chars[i] = uint8_t(text[i]);
    return vm::NewStringChars(env, chars.data(), chars.size());
}
