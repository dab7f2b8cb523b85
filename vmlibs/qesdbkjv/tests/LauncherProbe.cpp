// A stand-in JAVAI.DLL for launcher tests: prints what java_main received and answers a chosen
// code.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "X87Control.h"

extern "C" __declspec(dllexport) int java_main(int argc, char** argv) {
    std::printf("argc=%d\n", argc);
    for (int i = 1; i < argc; ++i) std::printf("argv[%d]=%s\n", i, argv[i]);
    std::printf("x87=%03x\n", GetX87ControlWord() & 0xF3F);
    std::fflush(stdout);
    for (int i = 1; i < argc; ++i)
        if (!std::strncmp(argv[i], "ret=", 4)) return std::atoi(argv[i] + 4);
    return 0;
}
