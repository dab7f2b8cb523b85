/* A stand-in JAVAI.DLL for the Java events benchmark under Wine: it reports one thread and one
 * class (bench.B, line 1 at its first bytecode), then sends breakpoint events on that bytecode
 * and step events, as the virtual machine does, and times them. */
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

extern volatile uint32_t JVM_DEBUG_EVENT[7];

static void put32(uint8_t* p, uint32_t off, uint32_t v) { memcpy(p + off, &v, 4); }
static uint32_t addr(const void* p) { return (uint32_t)(uintptr_t)p; }

static void event(uint32_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    JVM_DEBUG_EVENT[2] = kind;
    JVM_DEBUG_EVENT[3] = a;
    JVM_DEBUG_EVENT[4] = b;
    JVM_DEBUG_EVENT[5] = c;
    JVM_DEBUG_EVENT[6] = d;
    ((void (*)(void))(uintptr_t)&JVM_DEBUG_EVENT[1])();
}

static double seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return (double)(b.QuadPart - a.QuadPart) / (double)f.QuadPart;
}

/* Sends n breakpoint and n step events; writes the rates to out. */
__declspec(dllexport) int bench_run(int n, const char* out) {
    uint8_t* m = (uint8_t*)VirtualAlloc(NULL, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    uint8_t *thread = m, *block = m + 64, *cls = m + 256, *method = m + 512, *lines = m + 768;
    uint8_t *code = m + 1024, *handles = m + 1100, *cell = m + 1104, *texts = m + 2048;
    uint32_t stepEnable = 0;
    put32(thread, 0, addr(block));
    put32(thread, 8, GetCurrentThreadId());
    strcpy((char*)texts, "bench/B");
    strcpy((char*)texts + 64, "B.java");
    strcpy((char*)texts + 128, "run");
    put32(cls, 4, addr(texts));
    put32(cls, 12, addr(texts + 64));
    put32(cls, 20, addr(cls + 96)); /* the class's handle sits in its own record's tail */
    put32(cls, 96, addr(cls));
    put32(cls, 36, addr(method));
    *(uint16_t*)(cls + 74) = 1;
    put32(method, 8, addr(texts + 128));
    put32(method, 24, addr(code));
    put32(method, 32, addr(lines));
    put32(method, 48, 1);
    put32(lines, 0, 0);
    put32(lines, 4, 1);
    code[0] = 0x03; /* iconst_0 */
    put32(handles, 0, addr(cell));
    put32(cell, 0, addr(cls));
    event(0, addr(&stepEnable), addr(handles), 0, addr(thread));
    event(1, 1, addr(thread), 0, 0);
    event(2, 1, addr(cls), 0, 0);
    if (code[0] != 202) return 2; /* the IDE's breakpoint on B.java line 1 was not planted */
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < n; ++i) event(3, addr(code), 0xFFFFFFFFu, 0, 0);
    QueryPerformanceCounter(&t1);
    for (int i = 0; i < n; ++i) event(4, 0, 0, 0, 0);
    QueryPerformanceCounter(&t2);
    FILE* f = fopen(out, "w");
    if (!f) return 3;
    fprintf(f, "breakpoint events per second: %.0f\nstep events per second: %.0f\n",
            n / seconds(t0, t1), n / seconds(t1, t2));
    fclose(f);
    return JVM_DEBUG_EVENT[4] == 0x03 ? 0 : 4; /* the last answer was the original opcode */
}
