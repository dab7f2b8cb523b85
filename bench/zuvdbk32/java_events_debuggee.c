/* Loads the benchmark's JAVAI.DLL and runs its events: <events> <output file>. */
#include <windows.h>
#include <stdint.h>
#include <stdlib.h>

typedef int (*Run)(int, const char*);

int main(int argc, char** argv) {
    HMODULE m = LoadLibraryA("JAVAI.DLL");
    Run run = m ? (Run)(uintptr_t)GetProcAddress(m, "bench_run") : NULL;
    if (!run || argc < 3) return 1;
    return run(atoi(argv[1]), argv[2]);
}
