// JitState.h: the records shared by the compile driver, the analysis passes and the encoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jit {

// Win32 exception codes raised while compiling; the driver turns them into messages.
constexpr uint32_t JIT_STACK_HEIGHT_FAULT = 0xCAFEBAD0;
constexpr uint32_t JIT_BAD_BYTECODE_FAULT = 0xCAFEBAD1;
constexpr uint32_t JIT_INTERNAL_FAULT = 0xCAFEBAD2;
// Raised when the code buffer is full; the driver retries with a larger buffer ("try again").
constexpr uint32_t JIT_RETRY_FAULT = 0xCAFEBAD3;
// Ends a compile with the message stored before the raise, without a notice.
constexpr uint32_t JIT_MESSAGE_FAULT = 0xCAFEBAD4;

// Memory and panic services of the virtual machine; the VM interface fills them at start-up,
// elsewhere they default to the C library.
struct JitHost {
    void* (*malloc)(size_t size);
    void* (*calloc)(size_t count, size_t size);
    void* (*realloc)(void* memory, size_t size);
    void (*free)(void* memory);
    void (*beforePanic)();
};
extern JitHost gJitHost;

// Constant-pool tags and the masks of the resolver.
enum : uint8_t {
    CP_INTEGER = 3,
    CP_FLOAT = 4,
    CP_LONG = 5,
    CP_DOUBLE = 6,
    CP_CLASS = 7,
    CP_STRING = 8,
    CP_FIELD = 9,
    CP_METHOD = 10,
    CP_INTERFACE_METHOD = 11,
    CP_RESOLVED = 0x80,
};

// A resolved field or method reference as the generators read it.
struct JitMemberInfo {
    void* record;            // the virtual machine's field or method record
    const char* className;   // the declaring class
    const char* name;
    const char* signature;
    uint32_t access;         // the member's access flags
    uint32_t classAccess;    // the declaring class's access flags
    uint32_t value;          // a field's value word (+0x14); a method's method-table index
    uint32_t summary;        // a method's trivial-body summary (+0x50)
    void* declaringClass;    // the declaring class's handle
    int32_t initialized;     // nonzero once the declaring class is initialised
};

// What the analysis needs of a method's constant pool, as a table of functions over the
// virtual machine's own pool (or, in tests, over a parsed class file).
struct JitConstantAccess {
    void* ctx;
    // The entry's tag with CP_RESOLVED for a resolved entry; 0 for an index out of range.
    uint8_t (*tag)(void* ctx, uint32_t index);
    // The class constant an unresolved member reference names.
    uint32_t (*refClassIndex)(void* ctx, uint32_t index);
    // The class name of a class constant, resolved or not; null when there is none.
    const char* (*className)(void* ctx, uint32_t classIndex);
    // Nonzero when the class is loaded by the system loader and linked.
    int (*isLoaded)(void* ctx, const char* name);
    // Resolves an entry; nonzero on success with no exception pending.
    int (*resolve)(void* ctx, uint32_t index, uint32_t mask);
    // Clears the exception a failed resolution left pending.
    void (*clearException)(void* ctx);
    // The descriptor of the member an instruction names: for the standard forms the member
    // reference at index (resolved or not), for the quick forms whatever their operand names.
    const char* (*memberSignature)(void* ctx, uint8_t opcode, uint32_t index);
    // The value words of an integer, float, long, double or resolved string or class entry (two
    // consecutive words for long and double); compiled code may address them.
    const uint32_t* (*words)(void* ctx, uint32_t index);
    // Fills the record of a resolved field or method reference; 0 when the entry is not a
    // resolved member reference (or the pool offers no records).
    int (*resolvedMember)(void* ctx, uint32_t index, JitMemberInfo* out);
    // The field reference at index of the pool of another method's class (the operand of its
    // trivial-body summary), resolved without running any initialiser; 0 when it cannot be.
    int (*calleeField)(void* ctx, void* method, uint32_t index, JitMemberInfo* out);
};

// One exception-table entry as the analysis reads it.
struct JitCatchRange {
    uint32_t startPc;
    uint32_t endPc;
    uint32_t handlerPc;
    uint32_t catchType;
};

// The method being compiled.
struct JitMethodView {
    void* method;  // the virtual machine's method record
    const uint8_t* code;
    uint32_t codeLength;
    const JitCatchRange* catches;
    uint32_t catchCount;
    uint32_t access;
    uint32_t argWords;
    uint32_t maxStack;
    uint32_t localWords;
    const char* name;
    const char* signature;
    const char* className;
    const char* sourceFile;
    JitConstantAccess pool;
    void* classHandle;         // the class object (the monitor of a static synchronized method)
    uint32_t* handlerOffsets;  // per catch entry: the compiled handler's offset from the code start
};

// Per-offset map flags.
enum : uint8_t {
    MAP_BLOCK_START = 0x01,
    MAP_JSR_TARGET = 0x02,
    MAP_HANDLER = 0x04,
    MAP_TRY_CHANGE = 0x08,
    MAP_PLACEHOLDER = 0x40,
};
// Block flags beside the map flags.
enum : uint8_t {
    BLOCK_REACHED = 0x10,
    BLOCK_HANDLER_VISITED = 0x20,
};

// Local kinds.
enum : int32_t {
    LOCAL_PLAIN = 0,
    LOCAL_MEMORY = 1,
    LOCAL_REFERENCE = 2,
};

struct JitBlock {
    JitBlock* next;
    JitBlock* branch;
    JitBlock* fallThrough;
    uint8_t* codeAfterStore;
    uint8_t* codeBeforeStore;
    uint8_t flags;
    int8_t depthDelta;
    uint32_t weight;
    int32_t entryHeight;
    int32_t exitHeight;  // the net change until the block is marked
    int32_t startPc;
    int32_t catchIndex;
    int32_t tryState;
    void* stackModel;
    void* chainThroughStore;
    void* chainAfterStore;
    // Lowest and highest operand-stack height inside the block, relative to its entry.
    int32_t lowRel;
    int32_t highRel;
};

// Eight words that describe one compiled method's code.
struct CompiledCodeInfo {
    uintptr_t codeStart;
    uintptr_t codeEnd;
    int32_t savedSize;
    int32_t localSize;
    int32_t scratchSize;
    int32_t handlerOffset;
    int32_t pushMapCount;  // pairs (code offset, bytes pushed) that follow the code at codeEnd
    int32_t reserved2;
};

struct JitCodeBuffer {
    uint8_t* start;
    uint8_t* cursor;
    uint8_t* limit;
    uint8_t* end;  // the buffer's end; null when unchecked
};

constexpr uint32_t kInlineMapEntries = 49;
constexpr uint32_t kInlineLocals = 10;

// A map entry: bytes 0-3 flags, depth delta, try starts, try ends; after block building the
// entry of every block start holds its JitBlock instead.
using JitMapEntry = uintptr_t;

struct JitCompileState {
    const JitMethodView* method;
    void* env;
    JitMapEntry* map;
    CompiledCodeInfo* info;
    JitCodeBuffer code;
    int32_t* localKinds;
    int32_t* localWeights;
    void* stackModel;
    void* stackModel2;
    const char* message;
    uint32_t codeLength;
    JitBlock* firstBlock;
    JitBlock exitBlock;
    uint32_t blockCount;
    int32_t tryState;
    int32_t scratchWords;
    int32_t pushedBytes;  // bytes pushed beyond the method's base stack pointer
    void* freeModels;
    void* markStack;  // work stack of the block marking
    uint32_t markCapacity;
    // Translation.
    JitBlock* block;         // the block being translated
    uint32_t pc;             // the instruction being translated
    uint32_t nextPc;         // the instruction after it
    uint8_t* fixedMark;      // code at or after this address is the target of a jump or entry
    uint8_t* removableJump;  // the displacement of the last jmp that may be dropped, or null
    int32_t frameRecord;     // 1 when the method pushes a frame record
    int32_t monitorHome;     // a synchronized instance method: local 0 copied out of its word
    int32_t receiverKept;    // an instance method that never stores into local 0 (`this` unchanged)
    // Where the bytes pushed below the base change: pairs of (code offset, pushed bytes from that
    // offset on), written after the code so that a fault can find the frame of its method.
    uint32_t* pushMap;
    uint32_t pushMapCount;
    uint32_t pushMapCapacity;
    uint8_t* codeEnd;        // the end of the instructions when data follows them
    void* switchCases;       // the cases of the switch being written (freed with the state)
    JitMapEntry inlineMap[kInlineMapEntries];
    int32_t inlineKinds[kInlineLocals];
    int32_t inlineWeights[kInlineLocals];
};

inline uint8_t MapFlags(JitMapEntry e) {
    return static_cast<uint8_t>(e);
}
inline int8_t MapDelta(JitMapEntry e) {
    return static_cast<int8_t>(e >> 8);
}
inline uint8_t MapTryStarts(JitMapEntry e) {
    return static_cast<uint8_t>(e >> 16);
}
inline uint8_t MapTryEnds(JitMapEntry e) {
    return static_cast<uint8_t>(e >> 24);
}
inline JitBlock* MapBlock(JitMapEntry e) {
    return reinterpret_cast<JitBlock*>(e);
}

}  // namespace jit
