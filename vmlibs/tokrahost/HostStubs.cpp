// The six stubs of tessaly.compiler.util.Host: operand-stack words in and out, kavo's Host inside.
#include <cstdint>
#include <span>
#include <string>

#include "Host.h"
#include "JavaStringToAnsi.h"
#include "VmObjects.h"

using tokrahost::JavaHandle;

extern "C" {

// The virtual machine's String factory: C text and its length in bytes.
__declspec(dllimport) JavaHandle* makeJavaString(const char* text, int length);

}  // extern "C"

namespace {

// A long occupies two slots, the low word first.
int64_t longAt(const uint32_t* p) {
    return static_cast<int64_t>(static_cast<uint64_t>(p[1]) << 32 | p[0]);
}

uint32_t* putLong(uint32_t* p, int64_t value) {
    p[0] = static_cast<uint32_t>(static_cast<uint64_t>(value));
    p[1] = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
    return p + 2;
}

// The body of a byte array as a span; false for a null handle or body.
bool byteArray(const JavaHandle* array, std::span<uint8_t>& bytes) {
    if (!array || !array->body) return false;
    bytes = std::span<uint8_t>(static_cast<uint8_t*>(array->body), tokrahost::arrayLength(array));
    return true;
}

}  // namespace

extern "C" {

// Each stub gets P, the slot of the method's first argument (the virtual machine passes more,
// which is not used), writes the result from P[0] on and returns the new top of the stack.

uint32_t* Java_tessaly_compiler_util_Host_dosTime2timeStamp_stub(uint32_t* p) {
    return putLong(p, kavo::Host::dosTime2timeStamp(static_cast<int32_t>(p[0])));
}

uint32_t* Java_tessaly_compiler_util_Host_fileTimeStamp_stub(uint32_t* p) {
    char name[tokrahost::kAnsiBufferSize];
    tokrahost::JavaStringToAnsi(tokrahost::handleAt(p), name);
    return putLong(p, kavo::Host::fileTimeStamp(name));
}

uint32_t* Java_tessaly_compiler_util_Host_getSourcePath_stub(uint32_t* p) {
    auto value = kavo::Host::getSourcePath();
    JavaHandle* result =
        value ? makeJavaString(value->c_str(), static_cast<int>(value->size())) : nullptr;
    p[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result));
    return p + 1;
}

uint32_t* Java_tessaly_compiler_util_Host_inflateFully_stub(uint32_t* p) {
    std::span<uint8_t> out, in;
    bool ok = false;
    if (byteArray(tokrahost::handleAt(p), out) && byteArray(tokrahost::handleAt(p + 1), in)) {
        size_t produced = 0;
        ok = kavo::Host::inflateRaw(out, in, produced);
    }
    p[0] = ok ? 1 : 0;
    return p + 1;
}

uint32_t* Java_tessaly_compiler_util_Host_nowTimeStamp_stub(uint32_t* p) {
    return putLong(p, kavo::Host::nowTimeStamp());
}

uint32_t* Java_tessaly_compiler_util_Host_timeStampOffset_stub(uint32_t* p) {
    return putLong(p, kavo::Host::timeStampOffset(longAt(p)));
}

}  // extern "C"
