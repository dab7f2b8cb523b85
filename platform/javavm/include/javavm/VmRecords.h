// Binary layouts of the virtual machine's records, shared by the VM, the JIT and the debug kernel.
#pragma once

#include <cstddef>
#include <cstdint>

// Every word is 32 bits: these layouts describe a 32-bit process. On a 64-bit host the types
// still compile (for tools that only need the constants) but the offsets do not hold.

struct VmClassRecord;
struct VmMethodRecord;
struct VmFieldRecord;
struct VmThreadEnv;
struct VmFrame;

// An object reference: the address of a two-word handle.
struct VmObjectHandle {
    void* data;            // +0x00 object storage (for an array: element 0)
    uint32_t methodTable;  // +0x04 method table address, or (length << 5) | element type for arrays
};
using VmClassHandle = VmObjectHandle;  // a java.lang.Class object whose storage is a VmClassRecord

// Array element type codes (low 5 bits of an array's method-table word, never 0 for arrays).
enum VmArrayType : uint32_t {
    VM_T_CLASS = 2,
    VM_T_BOOLEAN = 4,
    VM_T_CHAR = 5,
    VM_T_FLOAT = 6,
    VM_T_DOUBLE = 7,
    VM_T_BYTE = 8,
    VM_T_SHORT = 9,
    VM_T_INT = 10,
    VM_T_LONG = 11,
};
inline constexpr uint32_t VM_ARRAY_TYPE_MASK = 0x1F;
inline constexpr uint32_t VM_ARRAY_LENGTH_SHIFT = 5;

// Method access flags (+0x10) as the VM and the JIT use them.
inline constexpr uint16_t VM_ACC_PUBLIC = 0x0001;
inline constexpr uint16_t VM_ACC_PRIVATE = 0x0002;
inline constexpr uint16_t VM_ACC_PROTECTED = 0x0004;
inline constexpr uint16_t VM_ACC_STATIC = 0x0008;
inline constexpr uint16_t VM_ACC_FINAL = 0x0010;
inline constexpr uint16_t VM_ACC_SYNCHRONIZED = 0x0020;
inline constexpr uint16_t VM_ACC_NATIVE = 0x0100;
inline constexpr uint16_t VM_ACC_INTERFACE = 0x0200;
inline constexpr uint16_t VM_ACC_ABSTRACT = 0x0400;
inline constexpr uint16_t VM_ACC_COMPILED = 0x4000;  // owned by the JIT

// Class state flags (+0x58). INITIALIZED is set once the class's initialiser has completed; the
// JIT resolves nothing at compile time that could run an initialiser of a class without it.
inline constexpr uint16_t VM_CLASS_INITIALIZED = 0x01;
inline constexpr uint16_t VM_CLASS_LINKED = 0x02;
inline constexpr uint16_t VM_CLASS_ERRONEOUS = 0x04;
inline constexpr uint16_t VM_CLASS_NEVER_COMPILE = 0x80;

// Invoker: (object, method, argument words, env) -> nonzero when no exception is pending. The
// argument words lie at the current frame's operand-stack top; the invoker writes the result
// there and raises the top past it.
using VmInvoker = int (*)(VmObjectHandle* obj, VmMethodRecord* method, int argWords,
                          VmThreadEnv* env);

// One entry of a method's exception table (20 bytes).
struct VmCatchEntry {
    uint32_t startPc;          // +0x00
    uint32_t endPc;            // +0x04 exclusive
    uint32_t handlerPc;        // +0x08
    uint32_t compiledHandler;  // +0x0c offset from the compiled code start (written by the JIT)
    uint16_t catchType;        // +0x10 constant-pool index of the class, 0 catches everything
    uint16_t pad;
};

// One line-number entry (8 bytes).
struct VmLineEntry {
    uint32_t pc;
    uint32_t line;
};

// One local-variable entry (16 bytes); name and descriptor are constant-pool indexes of Utf8
// entries (whose pool words hold the text's address).
struct VmLocalVarEntry {
    uint32_t startPc;
    uint32_t length;
    uint16_t nameIndex;
    uint16_t descriptorIndex;
    uint32_t slot;
};

// Method record; records lie 100 bytes apart in their class's method array.
struct VmMethodRecord {
    VmClassHandle* clazz;         // +0x00 declaring class
    const char* signature;        // +0x04 descriptor form
    const char* name;             // +0x08
    uint32_t reserved0c;          // +0x0c
    uint16_t access;              // +0x10
    uint16_t reserved12;          // +0x12
    uint32_t methodTableIndex;    // +0x14 virtual methods: index in the method table; interface
                                  //       methods: index among the interface's methods
    void* code;                   // +0x18 bytecode, or for a native the bound function
    VmCatchEntry* catchTable;     // +0x1c
    VmLineEntry* lineTable;       // +0x20
    VmLocalVarEntry* localTable;  // +0x24
    uint32_t codeLength;          // +0x28
    uint32_t catchCount;          // +0x2c
    uint32_t lineCount;           // +0x30
    uint32_t localCount;          // +0x34
    VmInvoker invoker;            // +0x38
    uint16_t argWords;            // +0x3c receiver counts one, long and double two
    uint16_t maxStack;            // +0x3e
    uint16_t localWords;          // +0x40
    uint16_t reserved42;          // +0x42
    void* compiledCode;           // +0x44 what compiled callers call
    void* codeInfo;               // +0x48 call counter before compilation, CompiledCodeInfo after
    uint32_t returnTypeCode;      // +0x4c written by the JIT
    uint32_t trivialSummary;      // +0x50 see VM_TRIVIAL_*
    uint32_t reserved54[4];       // +0x54 .. +0x63
};
inline constexpr size_t VM_METHOD_RECORD_SIZE = 100;

// Low byte of the trivial-body summary (+0x50); bytes 1 and 2 are its operands, bit 24 set when
// the body must not be inlined.
inline constexpr uint32_t VM_TRIVIAL_GETSTATIC = 0xD2;
inline constexpr uint32_t VM_TRIVIAL_GETSTATIC2 = 0xD4;
inline constexpr uint32_t VM_TRIVIAL_RETURN = 0xDC;
inline constexpr uint32_t VM_TRIVIAL_GETFIELD = 0xE3;
inline constexpr uint32_t VM_TRIVIAL_PUTFIELD = 0xE4;
inline constexpr uint32_t VM_TRIVIAL_NO_INLINE = 1u << 24;

// Field record; records lie 24 bytes apart in their class's field array.
struct VmFieldRecord {
    VmClassHandle* clazz;   // +0x00
    const char* signature;  // +0x04
    const char* name;       // +0x08
    uint32_t reserved0c;    // +0x0c
    uint16_t access;        // +0x10
    uint16_t reserved12;    // +0x12
    uint32_t value;         // +0x14 instance: byte offset in the object storage; static of 4 bytes
                            //       (references included): the value; static long/double: the
                            //       address of its 8-byte value
};
inline constexpr size_t VM_FIELD_RECORD_SIZE = 24;

// Interface table (+0x60 of the class record): a count, then one pair per interface.
struct VmInterfaceEntry {
    VmClassHandle* iface;
    uint32_t* methodTableIndexes;  // interface method index -> method-table index
};
struct VmInterfaceTable {
    uint32_t count;
    VmInterfaceEntry entries[1];  // count entries
};

// Class record: the storage of a class handle.
struct VmClassRecord {
    uint32_t reserved00;               // +0x00
    const char* name;                  // +0x04 with '/' separators
    uint32_t reserved08;               // +0x08
    const char* sourceFile;            // +0x0c
    VmClassHandle* super;              // +0x10 null for java/lang/Object
    VmClassHandle* self;               // +0x14 the class's own handle
    void* loader;                      // +0x18 null: system class path
    uint32_t reserved1c;               // +0x1c
    uint32_t* constantPool;            // +0x20 word 0: tag array
    VmMethodRecord* methods;           // +0x24
    VmFieldRecord* fields;             // +0x28
    uint16_t* interfaceIndexes;        // +0x2c constant-pool indexes of the declared interfaces
    uint32_t* methodTable;             // +0x30 word 0 class handle, word 1 + i method record
    uint32_t instanceSize;             // +0x34 bytes of an instance's storage
    uint32_t reserved38[4];            // +0x38 .. +0x47
    uint16_t constantCount;            // +0x48
    uint16_t methodCount;              // +0x4a
    uint16_t fieldCount;               // +0x4c
    uint16_t interfaceCount;           // +0x4e declared interfaces
    uint16_t methodTableSize;          // +0x50 entries after the class word
    uint16_t majorVersion;             // +0x52
    uint16_t minorVersion;             // +0x54
    uint16_t access;                   // +0x56
    uint16_t state;                    // +0x58 VM_CLASS_*
    uint16_t reserved5a;               // +0x5a
    uint32_t reserved5c;               // +0x5c
    VmInterfaceTable* interfaceTable;  // +0x60 every interface the class implements
    // The VM's own words follow; nothing outside the VM reads them.
    uint32_t arrayType;           // +0x64 array classes: element type code, else 0
    VmClassHandle* elementClass;  // +0x68 arrays of references: element class
    uint32_t initState;           // +0x6c 0 none, 1 running, 2 done, 3 failed
    uint32_t initThread;          // +0x70 Win32 id of the initialising thread
    uint32_t reserved74[3];       // +0x74 .. +0x7f
};

// Constant-pool tags; bit 0x80 of a tag marks a resolved entry. Entry words:
// Utf8 (always resolved): the text's address. Integer, Float: the value (resolved at load).
// Long, Double: low word at i, high word at i + 1 (resolved at load). Class: unresolved the name
// index, resolved the class handle. String: unresolved the Utf8 index, resolved the String handle.
// Fieldref, Methodref, InterfaceMethodref: unresolved (class index << 16) | name-and-type index,
// resolved the field or method record. NameAndType: the identifier of the pair in the
// name-and-type table (vmNameTypeLookup answers its signature).
enum VmConstantTag : uint8_t {
    VM_CONSTANT_UTF8 = 1,
    VM_CONSTANT_INTEGER = 3,
    VM_CONSTANT_FLOAT = 4,
    VM_CONSTANT_LONG = 5,
    VM_CONSTANT_DOUBLE = 6,
    VM_CONSTANT_CLASS = 7,
    VM_CONSTANT_STRING = 8,
    VM_CONSTANT_FIELDREF = 9,
    VM_CONSTANT_METHODREF = 10,
    VM_CONSTANT_INTERFACEMETHODREF = 11,
    VM_CONSTANT_NAMEANDTYPE = 12,
};
inline constexpr uint8_t VM_CONSTANT_RESOLVED = 0x80;

// Bit 0 of vmResolveConstant's kind mask (no constant kind uses it): the constant is resolved for
// new, or for a getstatic, putstatic or invokestatic, so the class it names (for a member: the
// member's own class, when the member is static) is initialised as well, also when the entry was
// resolved before. Without it resolution never runs an initialiser.
inline constexpr uint32_t VM_RESOLVE_INITIALIZE = 0x01;

// The native-interface environment embedded in a thread's environment (at +0x14); its address is
// the JNIEnv pointer handed to native-interface functions.
struct VmJniEnv {
    const void* const* functions;  // +0x00 function table
    VmThreadEnv* owner;            // +0x04
    uint32_t* localRefs;           // +0x08 8-byte entries, object in the second word of entry r - 1
    uint32_t frameStart;           // +0x0c start index of the current local reference frame
    uint32_t top;                  // +0x10 next free index
    uint32_t capacity;             // +0x14 entries allocated (the VM's own word)
};

// One per Java thread.
struct VmThreadEnv {
    struct VmStackChunk* firstChunk;  // +0x00
    VmFrame* currentFrame;            // +0x04
    VmObjectHandle* thread;           // +0x08 the java.lang.Thread object
    uint8_t exceptionKind;  // +0x0c 0 none, 1 pending object, 2 stack overflow without one
    uint8_t pad0d[3];
    VmObjectHandle* exception;      // +0x10
    VmJniEnv jni;                   // +0x14 .. +0x2b
    uint32_t threadId;              // +0x2c Win32 thread id
    void* threadHandle;             // +0x30 Win32 thread handle
    struct VmThreadRecord* record;  // +0x34
    uint32_t reserved38[2];         // +0x38 .. +0x3f
};

// Frame header of 10 words; the operand stack follows it.
struct VmFrame {
    uint32_t* constantPool;      // +0x00
    uint8_t* returnPc;           // +0x04 compiled frames: the stack anchor
    uint32_t* operandTop;        // +0x08 next free operand word
    uint32_t* locals;            // +0x0c
    VmFrame* previous;           // +0x10
    struct VmStackChunk* chunk;  // +0x14
    uint8_t* lastPc;             // +0x18
    VmMethodRecord* method;      // +0x1c
    VmObjectHandle* monitor;     // +0x20
    uint32_t reserved24;         // +0x24
    uint32_t operands[1];        // +0x28 first operand-stack word
};
inline constexpr size_t VM_FRAME_HEADER_WORDS = 10;

// A piece of a thread's Java stack; data starts after the 5-word header.
struct VmStackChunk {
    VmStackChunk* previous;  // +0x00
    uint32_t reserved04;     // +0x04
    VmStackChunk* next;      // +0x08 null until made
    uint32_t* end;           // +0x0c end of the chunk's data
    uint32_t totalSize;      // +0x10 bytes of the stack up to and including this chunk
    uint32_t data[1];        // +0x14
};
inline constexpr size_t VM_STACK_CHUNK_HEADER_WORDS = 5;

// Thread record that the debugger walks (48 bytes).
struct VmThreadRecord {
    void* threadObject;      // +0x00 storage of the java.lang.Thread object
    VmThreadEnv* env;        // +0x04
    uint32_t threadId;       // +0x08 Win32 thread id
    uint32_t reserved0c[8];  // +0x0c .. +0x2b
    VmThreadRecord* next;    // +0x2c
};

// Number of entries of the link vector handed to the JIT, and its version word.
inline constexpr int VM_LINK_VECTOR_ENTRIES = 81;
inline constexpr uint32_t VM_INTERFACE_VERSION = 0x052D0003;

// Link vector entry numbers.
enum VmLinkEntry : int {
    VM_LINK_VERSION = 0,
    VM_LINK_LINK_CLASS_HOOK = 1,
    VM_LINK_FREE_CLASS_HOOK = 4,
    VM_LINK_COMPILE_CLASS_HOOK = 5,
    VM_LINK_COMPILE_CLASSES_HOOK = 6,
    VM_LINK_ENABLE_COMPILER_HOOK = 7,
    VM_LINK_DISABLE_COMPILER_HOOK = 8,
    VM_LINK_PC_IN_METHOD_HOOK = 10,
    VM_LINK_FRAME_PC_HOOK = 11,
    VM_LINK_JIT_START_FLAG = 13,
    VM_LINK_MALLOC = 14,
    VM_LINK_CALLOC = 15,
    VM_LINK_REALLOC = 16,
    VM_LINK_FREE = 17,
    VM_LINK_CLASS_TABLE = 18,
    VM_LINK_CLASS_COUNT = 19,
    VM_LINK_LOCK_CLASS_TABLE = 20,
    VM_LINK_UNLOCK_CLASS_TABLE = 21,
    VM_LINK_OBJECT_CLASS = 23,
    VM_LINK_CLONEABLE_CLASS = 28,
    VM_LINK_CURRENT_ENV = 29,
    VM_LINK_SIGNAL_EXCEPTION = 30,
    VM_LINK_FALLBACK_EXCEPTION = 31,
    VM_LINK_CONSTANT_CLASS_NAME = 32,
    VM_LINK_RESOLVE_CONSTANT = 34,
    VM_LINK_CHECK_ACCESS = 35,
    VM_LINK_FIND_CLASS = 37,
    VM_LINK_LINK_STUB_NATIVE = 38,
    VM_LINK_INVOKE_INTERPRETED = 39,
    VM_LINK_IS_SUBCLASS_OF = 40,
    VM_LINK_INTERPRETED_INVOKER = 41,
    VM_LINK_INTERPRETED_SYNC_INVOKER = 42,
    VM_LINK_LAZY_NATIVE_INVOKER = 44,
    VM_LINK_STUB_NATIVE_SYNC_INVOKER = 45,
    VM_LINK_MONITOR_ENTER = 47,
    VM_LINK_MONITOR_EXIT = 48,
    VM_LINK_SYS_MONITOR_INIT = 49,
    VM_LINK_SYS_MONITOR_SIZE = 50,
    VM_LINK_SYS_MONITOR_ENTER = 51,
    VM_LINK_SYS_MONITOR_EXIT = 52,
    VM_LINK_NEW_OBJECT = 53,
    VM_LINK_NEW_ARRAY = 54,
    VM_LINK_NEW_MULTI_ARRAY = 55,
    VM_LINK_IS_INSTANCE_OF = 58,
    VM_LINK_CLASS_NAME_EXTERNAL = 59,
    VM_LINK_NAME_TYPE_LOOKUP = 60,
    VM_LINK_NAME_TYPE_TABLE = 61,
    VM_LINK_BEFORE_PANIC = 62,
    VM_LINK_GROW_JAVA_STACK = 63,
    VM_LINK_JAVA_STACK_LIMIT = 69,
    VM_LINK_CALLER_FRAME_HOOK = 70,
    VM_LINK_FORMAT_MESSAGE = 71,
    VM_LINK_JAVA_STRING_TO_C = 72,
    VM_LINK_LINK_JNI_NATIVE = 73,
    VM_LINK_STUB_NATIVE_INVOKER = 74,
    VM_LINK_JNI_NEW_LOCAL_REF = 75,
    VM_LINK_JNI_INVOKER = 76,
    VM_LINK_JNI_SYNC_INVOKER = 77,
    VM_LINK_JNI_GLOBAL_REFS = 79,
    VM_LINK_NAME_TYPE_LOCK = 80,
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(VmObjectHandle) == 8);
static_assert(sizeof(VmCatchEntry) == 20);
static_assert(sizeof(VmLocalVarEntry) == 16);
static_assert(sizeof(VmMethodRecord) == VM_METHOD_RECORD_SIZE);
static_assert(offsetof(VmMethodRecord, invoker) == 0x38);
static_assert(offsetof(VmMethodRecord, argWords) == 0x3c);
static_assert(offsetof(VmMethodRecord, compiledCode) == 0x44);
static_assert(offsetof(VmMethodRecord, trivialSummary) == 0x50);
static_assert(sizeof(VmFieldRecord) == VM_FIELD_RECORD_SIZE);
static_assert(offsetof(VmClassRecord, super) == 0x10);
static_assert(offsetof(VmClassRecord, constantPool) == 0x20);
static_assert(offsetof(VmClassRecord, methodTable) == 0x30);
static_assert(offsetof(VmClassRecord, methodCount) == 0x4a);
static_assert(offsetof(VmClassRecord, access) == 0x56);
static_assert(offsetof(VmClassRecord, state) == 0x58);
static_assert(offsetof(VmClassRecord, interfaceTable) == 0x60);
static_assert(offsetof(VmThreadEnv, exceptionKind) == 0x0c);
static_assert(offsetof(VmThreadEnv, exception) == 0x10);
static_assert(offsetof(VmThreadEnv, jni) == 0x14);
static_assert(offsetof(VmFrame, method) == 0x1c);
static_assert(offsetof(VmFrame, operands) == 0x28);
static_assert(offsetof(VmStackChunk, data) == 0x14);
static_assert(sizeof(VmThreadRecord) == 48);
#endif
