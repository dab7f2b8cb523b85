/* Debuggee of the memory checker: a 16-byte block from RK32.DLL, a fill inside it, a fill that
   runs past its end (at the labelled call), a debug string, then the block freed twice. The exit
   code is 100 * the first fill's answer + 10 * the overrun's + the second free's (0, 2, 1). */
#include <windows.h>

#include "rk32.h"

int rk_fill_ok = -1;
int rk_overrun = -1;
int rk_second_free = -1;

int main(void) {
    char* block = RK_Alloc(16);
    rk_fill_ok = RK_Fill(block, 0x11, 16);
    __asm__ volatile( /* LINE:overrun */
        "pushl $32\n\t"
        "pushl $0x22\n\t"
        "pushl %1\n\t"
        ".globl _rk_call\n_rk_call:\n\t"
        "call *__imp__RK_Fill\n\t"
        "addl $12, %%esp"
        : "=a"(rk_overrun)
        : "r"(block)
        : "ecx", "edx", "memory", "cc");
    OutputDebugStringA("after the overrun");
    RK_Free(block);
    rk_second_free = RK_Free(block); /* LINE:second_free */
    return rk_fill_ok * 100 + rk_overrun * 10 + rk_second_free;
}
