// Value names of the kernel's enumerations, and the trace texts built from them.
#pragma once
#include <cstdarg>
#include <cstdint>

namespace dbk {

const char* win32EventName(int32_t code);
const char* javaEventName(int32_t kind);
const char* reduceValueName(int32_t v);
const char* runDoneValueName(int32_t v);
const char* xxEventKindName(int32_t v);
const char* suspendSettingName(int32_t v);
const char* threadStateName(int32_t v);
const char* errInfoTypeName(int32_t v);

// The names of the set stop-reason flags in table order, in a kernel-wide 512-byte buffer.
const char* stopReasonText(uint32_t flags);
// "OK", "DEFERRED" or "ERR" with count and error code, in a kernel-wide 256-byte buffer.
const char* resultText(uint32_t result);
// Formats one trace line into a kernel-wide 3,000-byte buffer; answers its length.
int auxLineV(const char* format, va_list args);
const char* auxLineBuffer();

}  // namespace dbk
