/* Debuggee: shows the watched word's address in ebx at its own int3, then a loop that reads a
   word beside it (not watched) and writes the watched word three times (3, 2, 1). */
int dw_counter = 1;
int dw_neighbour = 5;

int main(void) {
    __asm__ volatile(
        "movl $_dw_counter, %%ebx\n\t"
        "int3\n\t"
        "movl $3, %%ecx\n"
        "1:\n\t"
        "movl _dw_neighbour, %%eax\n\t"
        ".globl _dw_write\n_dw_write:\n\t"
        "movl %%ecx, _dw_counter\n\t"
        "loop 1b\n\t"
        "nop\n\t"
        "nop\n\t"
        :
        :
        : "eax", "ebx", "ecx", "memory");
    return dw_counter == 1 ? 0 : 1;
}
