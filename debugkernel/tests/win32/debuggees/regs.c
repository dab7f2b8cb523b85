/* Debuggee: loads known constants into the registers and the x87 stack, pushes a marker and
   stops with its own int3; labelled places for stepping and a breakpoint follow. */
int main(void) {
    __asm__ volatile(
        "fldz\n\t"
        "fld1\n\t"
        "pushl $0xfeedface\n\t"
        "movl $0x11223344, %%eax\n\t"
        "movl $0x55667788, %%ebx\n\t"
        "movl $0x99aabbcc, %%ecx\n\t"
        "movl $0xddeeff00, %%edx\n\t"
        "movl $0x01234567, %%esi\n\t"
        "movl $0x89abcdef, %%edi\n\t"
        ".globl _regs_stop\n_regs_stop:\n\t"
        "int3\n\t"
        ".globl _regs_next\n_regs_next:\n\t"
        "movl $0x0badf00d, %%eax\n\t"
        "addl $1, %%eax\n\t"
        "nop\n\t"
        ".globl _regs_bp\n_regs_bp:\n\t"
        "movl $0x600df00d, %%ebx\n\t"
        "nop\n\t"
        "addl $4, %%esp\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        :
        :
        : "eax", "ebx", "ecx", "edx", "esi", "edi", "memory");
    return 0;
}
