/* Debuggee: stops with its own int3 before a labelled call and a labelled repeated string move,
   for the instruction step over; the callee leaves 0x5eed in eax, the move leaves ecx 0. */
char so_src[64] = "sixty-four bytes that the repeated move copies into the other one";
char so_dst[64];

__asm__(".text\n"
        ".globl _so_callee\n_so_callee:\n\t"
        "movl $0x5eed, %eax\n\t"
        "ret\n");

int main(void) {
    __asm__ volatile(
        "movl $_so_src, %%esi\n\t"
        "movl $_so_dst, %%edi\n\t"
        "movl $64, %%ecx\n\t"
        "cld\n\t"
        "int3\n\t"
        ".globl _so_call\n_so_call:\n\t"
        "call _so_callee\n\t"
        ".globl _so_rep\n_so_rep:\n\t"
        "rep movsb\n\t"
        "nop\n\t"
        "nop\n\t"
        :
        :
        : "eax", "ecx", "esi", "edi", "memory");
    return so_dst[0] == 's' ? 0 : 1;
}
