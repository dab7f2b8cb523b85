// Byte offsets of the virtual machine's records as the debug kernel reads them in a debuggee.
#pragma once
#include <cstdint>

namespace dbk::jvl {

// Class record (the storage of a class handle).
inline constexpr uint32_t kClassRecordBytes = 100;
inline constexpr uint32_t kClassName = 4;
inline constexpr uint32_t kClassSourceFile = 12;
inline constexpr uint32_t kClassSuper = 16;
inline constexpr uint32_t kClassSelf = 20;
inline constexpr uint32_t kClassPool = 32;
inline constexpr uint32_t kClassMethods = 36;
inline constexpr uint32_t kClassFields = 40;
inline constexpr uint32_t kClassInterfaces = 44;
inline constexpr uint32_t kClassMethodCount = 74;     // u16
inline constexpr uint32_t kClassFieldCount = 76;      // u16
inline constexpr uint32_t kClassInterfaceCount = 78;  // u16
inline constexpr uint32_t kClassAccess = 86;          // u16
inline constexpr uint32_t kClassFlags = 88;           // u16
inline constexpr uint16_t kClassWantsBreakpoints = 0x80;
inline constexpr uint16_t kAccInterface = 0x200;

// Method records lie 100 bytes apart in the method array.
inline constexpr uint32_t kMethodStride = 100;
inline constexpr uint32_t kMethodName = 8;
inline constexpr uint32_t kMethodCode = 24;
inline constexpr uint32_t kMethodLines = 32;
inline constexpr uint32_t kMethodLocals = 36;
inline constexpr uint32_t kMethodLineCount = 48;
inline constexpr uint32_t kMethodLocalCount = 52;
inline constexpr uint32_t kMethodReadBytes = 56;

// Field records lie 24 bytes apart.
inline constexpr uint32_t kFieldStride = 24;
inline constexpr uint32_t kFieldDescriptor = 4;
inline constexpr uint32_t kFieldName = 8;
inline constexpr uint32_t kFieldAccess = 16;  // u16
inline constexpr uint32_t kFieldValue = 20;

inline constexpr uint32_t kLineEntryBytes = 8;
inline constexpr uint32_t kLocalEntryBytes = 16;
inline constexpr uint8_t kPoolResolvedClass = 0x87;

// Thread record (48 bytes), its execution block (the java.lang.Thread object's storage) and the
// frames.
inline constexpr uint32_t kThreadRecordBytes = 48;
inline constexpr uint32_t kThreadBlock = 0;
inline constexpr uint32_t kThreadOsId = 8;
inline constexpr uint32_t kThreadNext = 44;
inline constexpr uint32_t kBlockBytes = 44;
inline constexpr uint32_t kBlockName = 0;
inline constexpr uint32_t kBlockFrame = 16;
inline constexpr uint32_t kBlockStepControl = 20;
inline constexpr uint32_t kBlockGroup = 36;
inline constexpr uint32_t kFrameBytes = 44;
inline constexpr uint32_t kFrameLocals = 12;
inline constexpr uint32_t kFrameCaller = 16;
inline constexpr uint32_t kFramePc = 24;
inline constexpr uint32_t kFrameMethod = 28;

// Object handles: storage, then the method-table word (arrays: length << 5 | element code).
inline constexpr uint32_t kArrayCodeMask = 0x1F;
inline constexpr uint32_t kArrayLengthShift = 5;

// The debug-event record.
inline constexpr uint32_t kEventBytes = 28;
inline constexpr uint32_t kEventPresent = 0;
inline constexpr uint32_t kEventHook = 4;
inline constexpr uint32_t kEventKind = 8;
inline constexpr uint32_t kEventA = 12;
inline constexpr uint32_t kEventB = 16;
inline constexpr uint32_t kEventC = 20;
inline constexpr uint32_t kEventD = 24;

inline constexpr uint8_t kBreakpointOpcode = 202;

}  // namespace dbk::jvl
