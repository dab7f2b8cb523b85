// Fuzzes program-file classification: the first byte picks the path, the rest is the file.
#include <cstddef>
#include <cstdint>

#include "ProgramFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const paths[] = {"prog.exe", "Main.class", "page.HTM", "noext"};
    const char* path = size ? paths[data[0] % 4] : "prog.exe";
    dbk::MemoryBytes file(size ? data + 1 : data, size ? size - 1 : 0);
    dbk::classifyProgram(path, file);
    return 0;
}
