/* A stand-in JAVAI.DLL that sends the debug kernel crafted Java events: cyclic thread lists and
 * frame chains, a superclass cycle, interfaces naming each other, huge counts and lengths, an
 * output event whose length wraps, breakpoint events with an unknown key and from a thread never
 * reported, and an opcode change. Each record is laid out as the virtual machine lays out its
 * own; the kernel must answer every event and let the program run to its end. */
#include <windows.h>
#include <stdint.h>
#include <string.h>

extern volatile uint32_t JVM_DEBUG_EVENT[7];

static uint8_t* area(size_t n) {
    return (uint8_t*)VirtualAlloc(NULL, n, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

static void put32(uint8_t* p, uint32_t off, uint32_t v) { memcpy(p + off, &v, 4); }
static void put16(uint8_t* p, uint32_t off, uint16_t v) { memcpy(p + off, &v, 2); }
static uint32_t addr(const void* p) { return (uint32_t)(uintptr_t)p; }

/* Fills the record and calls the hook (nop; ret) as the virtual machine does. */
static void event(uint32_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    JVM_DEBUG_EVENT[2] = kind;
    JVM_DEBUG_EVENT[3] = a;
    JVM_DEBUG_EVENT[4] = b;
    JVM_DEBUG_EVENT[5] = c;
    JVM_DEBUG_EVENT[6] = d;
    ((void (*)(void))(uintptr_t)&JVM_DEBUG_EVENT[1])();
}

/* A class record named name whose superclass handle is super. */
static uint8_t* klass(const char* name, uint32_t super, uint8_t** handleOut) {
    uint8_t* r = area(4096);
    uint8_t* h = r + 3000;
    put32(h, 0, addr(r));
    put32(r, 4, addr(r + 2000));
    strcpy((char*)r + 2000, name);
    put32(r, 12, addr(r + 2100));
    strcpy((char*)r + 2100, "Crafted.java");
    put32(r, 16, super);
    put32(r, 20, addr(h));
    *handleOut = h;
    return r;
}

__declspec(dllexport) int crafted_run(void) {
    uint32_t stepEnable = 0;
    uint32_t tid = GetCurrentThreadId();

    /* Threads: a record list that comes back to its first record, an execution block whose
     * frame chain is a cycle, and a name claiming 2^27 - 1 characters of which few exist. */
    uint8_t* t = area(4096);
    uint8_t *t1 = t, *t2 = t + 64, *block = t + 128, *frame1 = t + 256, *frame2 = t + 320;
    uint8_t* name = t + 512;
    put32(t1, 0, addr(block));
    put32(t1, 8, tid);
    put32(t1, 44, addr(t2));
    put32(t2, 0, addr(block));
    put32(t2, 8, 0x7777);
    put32(t2, 44, addr(t1));
    put32(name, 0, addr(t + 4096 - 16));      /* storage at the area's last bytes */
    put32(name, 4, (((1u << 27) - 1) << 5) | 5); /* a char array of 2^27 - 1 */
    put32(block, 0, addr(name));
    put32(block, 16, addr(frame1));
    put32(frame1, 16, addr(frame2));
    put32(frame2, 16, addr(frame1));

    /* Classes: A's superclass is B and B's is A; I and J name each other as interfaces; a class
     * with 0x20000001 line entries; and 0x40000000 handles in the ready event. */
    uint8_t *ha, *hb, *hi, *hj, *hl;
    uint8_t* a = klass("crafted/A", 0, &ha);
    uint8_t* b = klass("crafted/B", addr(ha), &hb);
    put32(a, 16, addr(hb));
    uint8_t* i = klass("crafted/I", 0, &hi);
    uint8_t* j = klass("crafted/J", 0, &hj);
    uint8_t* pool = area(4096);
    put32(pool, 0, addr(pool + 1024));  /* tags */
    pool[1024 + 1] = 0x87;
    pool[1024 + 2] = 0x87;
    put32(pool, 4, addr(hi));
    put32(pool, 8, addr(hj));
    uint8_t* ifaces = pool + 2048;
    put16(ifaces, 0, 2);
    put16(ifaces, 2, 1);
    put32(i, 32, addr(pool));
    put32(j, 32, addr(pool));
    put32(i, 44, addr(ifaces));
    put32(j, 44, addr(ifaces));
    put16(i, 78, 1);
    put16(j, 78, 1);
    uint8_t* l = klass("crafted/Lines", 0, &hl);
    uint8_t* methods = area(4096);
    put32(l, 36, addr(methods));
    put16(l, 74, 1);
    put32(methods, 8, addr(methods + 2000));
    strcpy((char*)methods + 2000, "main");
    put32(methods, 24, addr(methods + 3000));
    put32(methods, 32, addr(methods + 3500));
    put32(methods, 48, 0x20000001u);
    put32(methods, 36, addr(methods + 3600));
    put32(methods, 52, 0x10000001u);
    uint8_t* handles = area(4096);
    uint8_t* records[5] = {a, b, i, j, l};
    uint8_t* cells = handles + 1024;
    for (int k = 0; k < 5; ++k) {
        put32(cells, 4 * k, addr(records[k]));
        put32(handles, 4 * k, addr(cells + 4 * k));
    }

    event(0, addr(&stepEnable), addr(handles), 0x40000000u, addr(t1));
    event(1, 1, addr(t2), 0, 0);        /* a thread start naming the cyclic list's other record */
    event(2, 1, addr(a), 0, 0);         /* a class reported twice */
    event(2, 1, addr(l), 0, 0);
    event(3, 0x12345678u, 0xFFFFFFFFu, 0, 0); /* no breakpoint has this key */
    int unanswered = JVM_DEBUG_EVENT[4] == 0xFFFFFFFFu;
    event(4, 0, 0, 0, 0);               /* a step nobody asked for */
    event(5, 0, 0, 0x1000, 0);          /* an exception object that cannot be read */
    event(6, 0x12345678u, 0x2A, 0, 0);  /* an opcode change under no breakpoint */
    static const char text[] = "crafted output\n";
    event(7, 0, addr(text), 0xFFFFFFFFu, 0); /* C + 1 wraps */
    event(7, 1, 0x10, 64, 0);           /* an output text that cannot be read */
    return unanswered ? 0 : 3; /* the unknown key must not be answered */
}

/* Events from a thread the virtual machine never reported to the kernel. */
__declspec(dllexport) int crafted_unreported(void) {
    event(3, 0x12345678u, 0xFFFFFFFFu, 0, 0);
    int unanswered = JVM_DEBUG_EVENT[4] == 0xFFFFFFFFu;
    event(4, 0, 0, 0, 0);
    event(5, 0, 0, 0, 0);
    return unanswered ? 0 : 4;
}
