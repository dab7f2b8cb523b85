// Fuzzes the launch's class-file reader: any bytes are read without passing their end.
#include <cstddef>
#include <cstdint>

#include "ClassFileInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dbk::ClassFileInfo info;
    if (info.parse(data, size)) {
        info.hasMethod("main");
        info.hasMethod("MAIN");
    }
    return 0;
}
