/* Debuggee: counts in a busy loop until it is stopped or ended. */
volatile unsigned long loop_count;

int main(void) {
    for (;;) ++loop_count;
    return 0;
}
