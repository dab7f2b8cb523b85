// StartTest.cpp: velojit_g's start-up, hooks and invokers against a link vector of the test's own.
#include <gtest/gtest.h>
#include <javavm/VmRecords.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The stand-in virtual machine: every link-vector entry points to a word of its own.
constexpr uint32_t kSentinel = 0x5EB7F00D;
// Each entry starts out pointing at its own word here, so a word that no longer equals kSentinel
// shows that the JIT wrote that slot. Hooks it stores are read back from here too.
uint32_t words[VM_LINK_VECTOR_ENTRIES];
void* link[VM_LINK_VECTOR_ENTRIES];

// These counters are never reset, so they add up over both tests. Enters and exits are compared
// with each other, not with a fixed number.
int lockClassTableCalls, unlockClassTableCalls, monitorEnters, monitorExits;
std::string monitorName;
std::vector<std::string> interpreted;  // methods the interpreter's invokers ran

// The link vector carries the addresses of the four class variables, so a test changes what those
// entries lead to by plain assignment, without building the vector again.
VmClassHandle** classTable;
uint32_t classCount;
VmClassHandle* objectClass;
VmClassHandle* cloneableClass;
VmThreadEnv env;
VmFrame frame;
// Operand stack for the single frame. Arguments are laid from the first word and results are
// expected to overwrite them from the same place.
uint32_t stackWords[64];

// The four allocator entries go straight to the C heap, so a block a test gets from std::malloc or
// std::calloc may be released through the Free entry.
void* Malloc(size_t n) {
    return std::malloc(n);
}
void* Calloc(size_t n, size_t s) {
    return std::calloc(n, s);
}
void* Realloc(void* p, size_t n) {
    return std::realloc(p, n);
}
void Free(void* p) {
    std::free(p);
}
void LockClassTable() {
    ++lockClassTableCalls;
}
void UnlockClassTable() {
    ++unlockClassTableCalls;
}
// There is one environment, whichever thread asks.
VmThreadEnv* CurrentEnv() {
    return &env;
}
// Only the name is kept. It stays empty until a start-up sets up its monitor, which lets the test
// show that a refused start-up did not.
void SysMonitorInit(void*, const char* name) {
    monitorName = name;
}
size_t SysMonitorSize() {
    return 24;
}
void SysMonitorEnter(void*) {
    ++monitorEnters;
}
void SysMonitorExit(void*) {
    ++monitorExits;
}
void BeforePanic() {}
// The test strings keep a plain char array in data, so a copy bounded by size is all the
// conversion they need.
void JavaStringToC(VmObjectHandle* s, char* buffer, int size) {
    std::strncpy(buffer, static_cast<const char*>(s->data), size);
}
// Logs the method and answers 1 for success. It leaves the operand stack alone, so callers can
// expect operandTop unmoved even for a method with a result.
int Interpreted(VmObjectHandle*, VmMethodRecord* m, int, VmThreadEnv*) {
    interpreted.push_back(m->name);
    return 1;
}
// It behaves like Interpreted but has an address of its own, which is how the tests tell which of
// the two invokers was installed.
int InterpretedSync(VmObjectHandle* o, VmMethodRecord* m, int w, VmThreadEnv* e) {
    return Interpreted(o, m, w, e);
}
// Leaves no entry in interpreted, unlike the other two invokers.
int NativeInvoker(VmObjectHandle*, VmMethodRecord*, int, VmThreadEnv*) {
    return 1;
}

// A class with methods; the pool has only its tag array.
struct FakeClass {
    // The handle points to the record, and the methods point to the handle, so a FakeClass must
    // stay where it was built; a copy would still point into the first object.
    VmClassRecord record{};
    VmClassHandle handle{};
    std::vector<VmMethodRecord> methods;
    std::vector<std::vector<uint8_t>> code;
    uint8_t tags[1] = {0};
    // Word 0 holds the address of the tag array as a 32-bit number, which works because the test
    // is built for 32-bit x86.
    uint32_t pool[1];
    // Each tuple is name, signature, access flags and bytecode length. Length 0 gives a method
    // without code, as used for the native and abstract ones.
    FakeClass(const char* name,
              std::initializer_list<std::tuple<const char*, const char*, uint16_t, size_t>> ms) {
        record.name = name;
        record.sourceFile = "Fake.java";
        record.state = VM_CLASS_LINKED;
        pool[0] = reinterpret_cast<uint32_t>(tags);
        record.constantPool = pool;
        record.constantCount = 1;
        handle.data = &record;
        methods.resize(ms.size());
        code.resize(ms.size());
        size_t i = 0;
        for (auto& [n, sig, access, length] : ms) {
            VmMethodRecord& m = methods[i];
            std::memset(&m, 0, sizeof m);
            m.clazz = &handle;
            m.name = n;
            m.signature = sig;
            m.access = access;
            // Abstract and synchronized methods start with Interpreted as well; only the native
            // flag selects the other invoker.
            m.invoker = (access & VM_ACC_NATIVE) ? NativeInvoker : Interpreted;
            if (length) {
                // breakpoint, nop ... return: the compile ends at once, so the invoker paths
                // run without compiled code.
                code[i].assign(length - 1, 0x00);
                // With a length of 120, 119 zero bytes are laid down, the first is overwritten
                // here, and the push_back adds byte 120. A nonzero length must therefore be at
                // least 2.
                code[i][0] = 0xCA;
                code[i].push_back(0xB1);
                // The record gets its own heap copy from the allocator the link vector exposes,
                // not a pointer into the vector.
                m.code = Malloc(length);
                std::memcpy(m.code, code[i].data(), length);
                m.codeLength = static_cast<uint32_t>(length);
            }
            // Only the receiver is counted, not the declared parameters: static big with (I)J gets
            // 0 and the instance method get gets 1. A test that passes arguments has to set
            // argWords itself.
            m.argWords = (access & VM_ACC_STATIC) ? 0 : 1;
            m.localWords = m.argWords;
            ++i;
        }
        // The pointer stays good because methods is not resized after this point.
        record.methods = methods.data();
        record.methodCount = static_cast<uint16_t>(methods.size());
    }
    // Finds the first method of that name. The tests use the result without a null check, so they
    // must ask for a name the class was built with.
    VmMethodRecord* M(const char* n) {
        for (auto& m : methods)
            if (std::strcmp(m.name, n) == 0) return &m;
        return nullptr;
    }
};

// Resets every entry and word before filling in the real ones, so each start-up begins from a
// clean vector. The version has to be stored after the loop, which would otherwise cover it with
// the sentinel.
void BuildLinkVector(uint32_t version) {
    for (int i = 0; i < VM_LINK_VECTOR_ENTRIES; ++i) {
        words[i] = kSentinel;
        link[i] = &words[i];
    }
    words[VM_LINK_VERSION] = version;
    // The entry now leads to the function and no longer to its word, so that word keeps the
    // sentinel unless something writes it by another way.
    auto fn = [](int entry, auto f) { link[entry] = reinterpret_cast<void*>(f); };
    fn(VM_LINK_MALLOC, Malloc);
    fn(VM_LINK_CALLOC, Calloc);
    fn(VM_LINK_REALLOC, Realloc);
    fn(VM_LINK_FREE, Free);
    // For data entries the vector holds the address of the variable, one step further away than
    // the class table itself.
    link[VM_LINK_CLASS_TABLE] = &classTable;
    link[VM_LINK_CLASS_COUNT] = &classCount;
    fn(VM_LINK_LOCK_CLASS_TABLE, LockClassTable);
    fn(VM_LINK_UNLOCK_CLASS_TABLE, UnlockClassTable);
    link[VM_LINK_OBJECT_CLASS] = &objectClass;
    link[VM_LINK_CLONEABLE_CLASS] = &cloneableClass;
    fn(VM_LINK_CURRENT_ENV, CurrentEnv);
    fn(VM_LINK_INTERPRETED_INVOKER, Interpreted);
    fn(VM_LINK_INTERPRETED_SYNC_INVOKER, InterpretedSync);
    fn(VM_LINK_LAZY_NATIVE_INVOKER, NativeInvoker);
    fn(VM_LINK_SYS_MONITOR_INIT, SysMonitorInit);
    fn(VM_LINK_SYS_MONITOR_SIZE, SysMonitorSize);
    fn(VM_LINK_SYS_MONITOR_ENTER, SysMonitorEnter);
    fn(VM_LINK_SYS_MONITOR_EXIT, SysMonitorExit);
    fn(VM_LINK_BEFORE_PANIC, BeforePanic);
    fn(VM_LINK_JAVA_STRING_TO_C, JavaStringToC);
}

using StartFn = void (*)(void**);

// The static handle loads the DLL once and never frees it, so hooks stored by the first test can
// still be called in the second. A missing DLL or export gives null.
StartFn LoadStart() {
    static HMODULE jit = LoadLibraryA(JIT_DLL);
    return jit ? reinterpret_cast<StartFn>(
                     reinterpret_cast<void*>(GetProcAddress(jit, "java_lang_Compiler_start")))
               : nullptr;
}

// Compared byte for byte. It is expected on a refused start-up too, ahead of the refusal message.
const char kBanner[] = "Velomark(tm) 1.1.2.018 for Java (JDK 1.1), x86 version.\n";

// Runs first: a wrong version leaves every slot alone (the DLL stays inactive for the process,
// so the successful start-up follows in the same test).
TEST(Start, VersionWordAndStartUp) {
    StartFn start = LoadStart();
    ASSERT_NE(start, nullptr);
    // Each round rebuilds the vector, so a slot written in one round cannot be mistaken for the
    // work of another. The scan below starts at 1 because the version word in front is not a
    // sentinel.
    for (uint32_t version : {0x052D0004u, 0x052D0002u, 0x852D0003u}) {
        BuildLinkVector(version);
        testing::internal::CaptureStderr();
        start(link);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(
            err, std::string(kBanner) + "*** This version of Java is not supported by Velomark.\n");
        for (int i = 1; i < VM_LINK_VECTOR_ENTRIES; ++i)
            EXPECT_EQ(words[i], kSentinel) << "entry " << i;
        // An empty name shows that the refused start-up returned before setting up its monitor.
        EXPECT_EQ(monitorName, "");
    }

    // The names java/util/Hashtable and java/utilities/X share the prefix java/util on purpose:
    // the prefix compile further down must take both.
    FakeClass util("java/util/Hashtable",
                   {{"get", "(Ljava/lang/Object;)Ljava/lang/Object;", 0, 120}});
    FakeClass utilities("java/utilities/X", {{"run", "()D", VM_ACC_STATIC, 120}});
    // The lengths 99 and 100 sit on either side of the limit for running a first call interpreted.
    // The class initialiser is well above it at 300, so its different treatment cannot come from
    // its size.
    FakeClass app("app/Main", {{"big", "(I)J", VM_ACC_STATIC, 150},
                               {"small", "()V", VM_ACC_STATIC, 99},
                               {"hundred", "()F", VM_ACC_STATIC, 100},
                               {"<clinit>", "()V", VM_ACC_STATIC, 300},
                               {"nat", "()I", VM_ACC_NATIVE, 0},
                               {"abs", "()V", VM_ACC_ABSTRACT, 0}});
    VmClassHandle* table[] = {&util.handle, &utilities.handle, &app.handle};
    classTable = table;
    classCount = 3;
    BuildLinkVector(VM_INTERFACE_VERSION);
    // Has to be set before start(): the next test looks up this library as a module already in the
    // process.
    SetEnvironmentVariableA("JAVA_CONTROL", "velojit_ctlprobe.dll");
    testing::internal::CaptureStderr();
    start(link);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kBanner);
    // These slots must have been written and those in the next list must not. The values
    // themselves are not compared here.
    for (int entry : {1, 4, 5, 6, 7, 8, 10, 11, 70})
        EXPECT_NE(words[entry], kSentinel) << "slot " << entry;
    for (int entry : {2, 3, 9, 12, 22, 24, 33, 36, 43, 46, 56, 64, 78})
        EXPECT_EQ(words[entry], kSentinel);
    EXPECT_EQ(words[VM_LINK_JIT_START_FLAG], 1u);
    EXPECT_EQ(monitorName, "Invoker change lock");
    // The count also covers the three refused start-ups, so 1 means that only the accepted one
    // took the class table lock.
    EXPECT_EQ(lockClassTableCalls, 1);
    EXPECT_EQ(unlockClassTableCalls, 1);
    EXPECT_EQ(monitorEnters, monitorExits);

    // Every compilable method got the JIT's invoker and an entry stub; natives and abstract
    // methods kept theirs; every return-type code was written.
    VmInvoker jitInvoker = app.M("big")->invoker;
    EXPECT_NE(jitInvoker, Interpreted);
    EXPECT_NE(app.M("big")->compiledCode, nullptr);
    EXPECT_EQ(util.M("get")->invoker, jitInvoker);
    EXPECT_EQ(app.M("nat")->invoker, NativeInvoker);
    EXPECT_EQ(app.M("abs")->invoker, Interpreted);
    // A native not yet bound enters through the lazy-binding stub, an abstract method through the
    // interpreted one.
    EXPECT_NE(app.M("nat")->compiledCode, nullptr);
    EXPECT_NE(app.M("nat")->compiledCode, app.M("abs")->compiledCode);
    EXPECT_NE(app.M("abs")->compiledCode, nullptr);
    // The letter after the closing bracket goes in the top byte and a small code in the low bits:
    // J gives 1, F 2, D 3, V 4 and the others 0. With J being 0x4A, big gets 0x4A000001.
    EXPECT_EQ(app.M("big")->returnTypeCode, (uint32_t('J') << 24) | 1);
    EXPECT_EQ(app.M("hundred")->returnTypeCode, (uint32_t('F') << 24) | 2);
    EXPECT_EQ(utilities.M("run")->returnTypeCode, (uint32_t('D') << 24) | 3);
    EXPECT_EQ(app.M("small")->returnTypeCode, (uint32_t('V') << 24) | 4);
    EXPECT_EQ(app.M("nat")->returnTypeCode, uint32_t('I') << 24);
    EXPECT_EQ(util.M("get")->returnTypeCode, uint32_t('L') << 24);

    // First calls: small methods and class initialisers run interpreted; others compile (and,
    // with a breakpoint in their code, fail, print the failure and run interpreted from then on).
    frame.operandTop = stackWords;
    // All calls run on this one frame, which is the current one from here on.
    env.currentFrame = &frame;
    struct Call {
        const char* method;
        bool compileLine;
    };
    // The order matters. small, at 99 bytes, is interpreted on its first call and compiled on its
    // second; hundred and big compile at once; the class initialiser is interpreted both times.
    for (const Call& c : {Call{"small", false}, Call{"small", true}, Call{"<clinit>", false},
                          Call{"<clinit>", false}, Call{"hundred", true}, Call{"big", true}}) {
        VmMethodRecord* m = app.M(c.method);
        interpreted.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(m->invoker(nullptr, m, 0, &env), 1);
        std::string err = testing::internal::GetCapturedStderr();
        std::string line =
            std::string("\nJIT compiler: Breakpoint found in code \n    method ") +
            c.method + m->signature + " of class app/Main\n";
        EXPECT_EQ(err, c.compileLine ? line : "") << c.method;
        // Exactly one entry is expected even when the compile fails, so the fallback to the
        // interpreter has to happen inside the same call.
        EXPECT_EQ(interpreted, std::vector<std::string>{c.method});
        EXPECT_EQ(frame.operandTop, stackWords);
    }
    EXPECT_EQ(app.M("big")->invoker, Interpreted);
    EXPECT_EQ(app.M("<clinit>")->invoker, jitInvoker);
    // After two interpreted calls codeInfo holds the number 2 rather than an address, so it must
    // not be followed as a pointer for a method in this state.
    EXPECT_EQ(reinterpret_cast<intptr_t>(app.M("<clinit>")->codeInfo), 2);

    // Compile by class-name prefix: a plain prefix match.
    auto hooks = [](int entry) {
        // Copies the slot's four bytes into a pointer of the same size on 32-bit x86.
        void* hook;
        std::memcpy(&hook, &words[entry], sizeof hook);
        return hook;
    };
    auto compileClasses =
        reinterpret_cast<int (*)(VmObjectHandle*)>(hooks(VM_LINK_COMPILE_CLASSES_HOOK));
    // Puts back the plain invokers so that the compile request has something visible to change.
    util.M("get")->invoker = Interpreted;
    utilities.M("run")->invoker = Interpreted;
    // The prefix is written with dots while the class names use slashes, and it has no end at a
    // package border, so java/utilities/X matches as well. app/Main does not and keeps its
    // invoker.
    char prefix[] = "java.util";
    VmObjectHandle string = {prefix, 0};
    EXPECT_EQ(compileClasses(&string), 1);
    EXPECT_EQ(util.M("get")->invoker, jitInvoker);
    EXPECT_EQ(utilities.M("run")->invoker, jitInvoker);
    EXPECT_EQ(app.M("big")->invoker, Interpreted);
    char none[] = "org.nothing";
    VmObjectHandle noString = {none, 0};
    EXPECT_EQ(compileClasses(&noString), 0);

    // With the compiler disabled, linked classes get the interpreter's invokers.
    auto disable = reinterpret_cast<void (*)()>(hooks(VM_LINK_DISABLE_COMPILER_HOOK));
    auto enable = reinterpret_cast<void (*)()>(hooks(VM_LINK_ENABLE_COMPILER_HOOK));
    auto linkClass = reinterpret_cast<void (*)(VmClassHandle*)>(hooks(VM_LINK_LINK_CLASS_HOOK));
    FakeClass late("app/Late", {{"work", "()V", VM_ACC_SYNCHRONIZED, 200}});
    // Starts from an invoker that neither link below should leave behind, so both expectations
    // prove that the hook wrote one.
    late.M("work")->invoker = NativeInvoker;
    disable();
    linkClass(&late.handle);
    EXPECT_EQ(late.M("work")->invoker, InterpretedSync);
    enable();
    linkClass(&late.handle);
    EXPECT_EQ(late.M("work")->invoker, jitInvoker);

    // Pc ranges and frames of compiled methods.
    auto pcInMethod =
        reinterpret_cast<int (*)(uint8_t*, VmMethodRecord*)>(hooks(VM_LINK_PC_IN_METHOD_HOOK));
    auto framePc = reinterpret_cast<uint8_t* (*)(VmFrame*)>(hooks(VM_LINK_FRAME_PC_HOOK));
    auto callerFrame =
        reinterpret_cast<VmFrame* (*)(VmFrame*, VmFrame*)>(hooks(VM_LINK_CALLER_FRAME_HOOK));
    // The first two words are the start and the end of the code, with the end excluded: 0x1000 and
    // 0x1FFF are inside, 0xFFF and 0x2000 are outside.
    uint32_t info[8] = {0x1000, 0x2000, 4, 0, 0, 0, 0, 0};
    // A local copy, so changing its flags and codeInfo does not touch the class in the table. The
    // assignment below replaces all flags, the native one included.
    VmMethodRecord compiled = *app.M("nat");
    compiled.access = VM_ACC_COMPILED;
    compiled.codeInfo = info;
    for (auto [pc, in] : {std::pair{0xFFFu, 0}, {0x1000u, 1}, {0x1FFFu, 1}, {0x2000u, 0}})
        EXPECT_EQ(pcInMethod(reinterpret_cast<uint8_t*>(pc), &compiled), in) << pc;
    VmFrame previous{};
    VmFrame f{};
    f.method = &compiled;
    f.previous = &previous;
    // This pc lies outside the range in info, yet the hook is expected to hand it back as it
    // stands.
    f.lastPc = reinterpret_cast<uint8_t*>(0x3000);
    VmFrame view{};
    EXPECT_EQ(framePc(&f), f.lastPc);
    EXPECT_EQ(callerFrame(&f, &view), &previous);
    EXPECT_EQ(monitorEnters, monitorExits);
    // The table and the classes are locals of this test, while the JIT stays loaded and still
    // reaches these variables. A count of 0 keeps later calls from walking dead stack memory.
    classCount = 0;  // the classes of this test end here
}

// The control block the JIT handed to the control library beside it.
struct Block {
    // The block is read straight from the other module's memory, so the order and size of these
    // members must match the layout used there.
    void** afterCompileHook;
    void** classLinkedHook;
    void** classFreeHook;
    VmClassHandle** (*getClassTable)();
    uint32_t (*getClassCount)();
    int (*setJitInvokersLocked)(VmMethodRecord*);
    const char* (*installCompiledCode)(VmMethodRecord*, void*, void*);
    int (*resetMethod)(VmMethodRecord*, int);
};

// GetModuleHandleA finds a library only if it is loaded already, so this gives null unless the
// JIT's start-up has run earlier in the process. The second test thus depends on the first.
Block* TakenBlock() {
    HMODULE probe = GetModuleHandleA("velojit_ctlprobe.dll");
    auto take = probe ? reinterpret_cast<Block* (*)()>(
                            reinterpret_cast<void*>(GetProcAddress(probe, "TakenBlock")))
                      : nullptr;
    return take ? take() : nullptr;
}

// Bits 11 to 13 of the status word hold the register-stack top. It is 0 when pushes and pops
// balance; one value left behind makes it 7.
int FpuStackTop() {
    uint16_t status;
    asm volatile("fnstsw %0" : "=m"(status));
    return (status >> 11) & 7;
}

// Hand-written "compiled code" installed through the control block and run by the JIT's
// compiled-method invoker, Java exceptions included.
TEST(Start, CompiledCodeRunsInsideTheInvokersFrame) {
    Block* block = TakenBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->afterCompileHook[0], nullptr);
    EXPECT_EQ(block->getClassCount(), classCount);

    // Static because its address is built into the machine code as a constant.
    static VmObjectHandle thrown = {nullptr, 0};
    uint32_t raise = reinterpret_cast<uint32_t>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "RaiseException"));
    // Splits a word into bytes, lowest first, as x86 stores it: 0xCAFEDEAD becomes AD, DE, FE, CA.
    auto word = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                                    uint8_t(v >> 24)};
    };
    std::vector<uint8_t> thrower = {0x68};  // push object; push esp; push 1; push 0; push code
    auto append = [](std::vector<uint8_t>& to, std::vector<uint8_t> b) {
        to.insert(to.end(), b.begin(), b.end());
    };
    append(thrower, word(reinterpret_cast<uint32_t>(&thrown)));
    // push esp stores the value esp had before the push, which is the address of the object word
    // just pushed. That word thus serves as the one-element argument array.
    append(thrower, {0x54, 0x6A, 0x01, 0x6A, 0x00, 0x68});
    append(thrower, word(0xCAFEDEAD));
    // The call goes through a register because a relative call would depend on where the bytes are
    // copied.
    append(thrower, {0xB8});  // mov eax, RaiseException; call eax
    append(thrower, word(raise));
    append(thrower, {0xFF, 0xD0, 0xC3});

    struct Case {
        // An answer of 0 marks a call that ends in an exception; result still lists the words
        // expected on the stack then, which are zeros in the size of the return type.
        const char* signature;
        std::vector<uint8_t> code;
        std::vector<uint32_t> args;
        int answer;
        std::vector<uint32_t> result;  // the words stored at the operand-stack top
    };
    const Case table[] = {
        {"(II)I",
         {0x8B, 0x44, 0x24, 0x04, 0x03, 0x44, 0x24, 0x08, 0xC2, 0x08, 0x00},
         {3, 4},
         1,
         {7}},
        {"()J", {0xB8, 1, 0, 0, 0, 0xBA, 2, 0, 0, 0, 0xC3}, {}, 1, {1, 2}},
        {"()D", {0xD9, 0xE8, 0xC3}, {}, 1, {0, 0x3FF00000}},
        {"()F", {0xD9, 0xE8, 0xC3}, {}, 1, {0x3F800000}},
        {"()V", {0xC3}, {}, 1, {}},
        {"()I", thrower, {}, 0, {0}},
        {"()D", thrower, {}, 0, {0, 0}},
    };
    // The code is really executed, so it needs memory with execute permission. All seven cases
    // share this one page.
    auto* memory =
        static_cast<uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_EXECUTE_READWRITE));
    ASSERT_NE(memory, nullptr);
    uint8_t* next = memory;
    FakeClass cls("app/Compiled", {{"m0", "()V", VM_ACC_STATIC, 300},
                                   {"m1", "()V", VM_ACC_STATIC, 300},
                                   {"m2", "()V", VM_ACC_STATIC, 300},
                                   {"m3", "()V", VM_ACC_STATIC, 300},
                                   {"m4", "()V", VM_ACC_STATIC, 300},
                                   {"m5", "()V", VM_ACC_STATIC, 300},
                                   {"m6", "()V", VM_ACC_STATIC, 300}});
    int index = 0;
    for (const Case& c : table) {
        VmMethodRecord* m = &cls.methods[index++];
        // Start-up never saw this class, so the signature, the argument words and the return code
        // are all set by hand to agree with one another.
        m->signature = c.signature;
        m->argWords = static_cast<uint16_t>(c.args.size());
        const char* close = std::strchr(c.signature, ')');
        char letter = close[1];
        uint32_t low = letter == 'J'   ? 1
                       : letter == 'F' ? 2
                       : letter == 'D' ? 3
                       : letter == 'V' ? 4
                                       : 0;
        m->returnTypeCode = (uint32_t(uint8_t(letter)) << 24) | low;
        std::memcpy(next, c.code.data(), c.code.size());
        auto* info = static_cast<uint32_t*>(std::calloc(8, 4));
        info[0] = reinterpret_cast<uint32_t>(next);
        info[1] = reinterpret_cast<uint32_t>(next + c.code.size());
        // Null is the success answer. The range in info must be filled in before this call.
        EXPECT_EQ(block->installCompiledCode(m, next, info), nullptr);
        EXPECT_EQ(m->access & VM_ACC_COMPILED, VM_ACC_COMPILED);
        EXPECT_EQ(m->compiledCode, next);
        // Rounds up to 16 bytes so that the code ranges never overlap: 11 bytes advance by 16 and
        // the 23 bytes of thrower by 32.
        next += (c.code.size() + 15) & ~15u;

        // Fills the stack with a pattern no case expects, so a word that the invoker failed to
        // store cannot pass for a zero result.
        std::memset(stackWords, 0xEE, sizeof stackWords);
        std::copy(c.args.begin(), c.args.end(), stackWords);
        frame.operandTop = stackWords;
        // Clears what an earlier throwing case left behind; otherwise the second one could pass on
        // the first one's exception.
        env.exceptionKind = 0;
        env.exception = nullptr;
        EXPECT_EQ(m->invoker(nullptr, m, static_cast<int>(c.args.size()), &env), c.answer)
            << c.signature;
        EXPECT_EQ(frame.operandTop, stackWords + c.result.size()) << c.signature;
        if (c.answer) {
            EXPECT_EQ(std::vector<uint32_t>(stackWords, stackWords + c.result.size()), c.result)
                << c.signature;
        } else {
            EXPECT_EQ(env.exceptionKind, 1) << c.signature;
            EXPECT_EQ(env.exception, &thrown) << c.signature;
        }
        // Float and double results come back on the FPU stack, so the invoker has to pop them as
        // it stores them.
        EXPECT_EQ(FpuStackTop(), 0) << c.signature;
    }

    // Freeing the class drops its code ranges: the same addresses can be installed again.
    auto hooks = [](int entry) {
        void* hook;
        std::memcpy(&hook, &words[entry], sizeof hook);
        return hook;
    };
    FakeClass freed("app/Freed", {{"f", "()V", VM_ACC_STATIC, 300}});
    VmMethodRecord* f = &freed.methods[0];
    // This code is never run, so ordinary heap memory will do.
    auto* code = static_cast<uint8_t*>(std::malloc(16));
    auto* info = static_cast<uint32_t*>(std::calloc(8, 4));
    info[0] = reinterpret_cast<uint32_t>(code);
    info[1] = info[0] + 16;
    ASSERT_EQ(block->installCompiledCode(f, code, info), nullptr);
    reinterpret_cast<void (*)(VmClassHandle*)>(hooks(VM_LINK_FREE_CLASS_HOOK))(&freed.handle);
    EXPECT_EQ(f->compiledCode, nullptr);
    EXPECT_EQ(f->codeInfo, nullptr);
    // Copied after the class was freed, so the new record starts with no code and no codeInfo.
    VmMethodRecord again = *f;
    auto* code2 = static_cast<uint8_t*>(std::malloc(16));
    auto* info2 = static_cast<uint32_t*>(std::calloc(8, 4));
    info2[0] = reinterpret_cast<uint32_t>(code2);
    info2[1] = info2[0] + 16;
    EXPECT_EQ(block->installCompiledCode(&again, code2, info2), nullptr);
    // Resetting puts the interpreter's invoker back and clears codeInfo, the reverse of the
    // install just above.
    EXPECT_EQ(block->resetMethod(&again, 1), 1);
    EXPECT_EQ(again.invoker, Interpreted);
    EXPECT_EQ(again.codeInfo, nullptr);
    EXPECT_EQ(monitorEnters, monitorExits);
}

}  // namespace
