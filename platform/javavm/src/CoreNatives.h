// Table of the core library's stub-style native functions.
#pragma once

namespace vm {
struct NativeEntry {
    const char* name;
    void* function;
};
extern const NativeEntry gCoreNatives[];  // ends with a null name
}  // namespace vm
