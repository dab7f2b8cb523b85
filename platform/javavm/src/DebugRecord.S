# JVM_DEBUG_EVENT: the 28-byte debug-event record, initialised in the image (start-up code never
# writes it) in a section that is writable and executable: a debugger writes word 0 and plants its
# breakpoint on the hook at +4, which the VM calls after filling the record.
        .section .jvmdbg,"dwx"
        .globl  _JVM_DEBUG_EVENT
        .p2align 2
_JVM_DEBUG_EVENT:
        .long   0                       # +0  debugger present
        .byte   0x90, 0xC3, 0, 0        # +4  nop; ret
        .long   0                       # +8  kind
        .long   0, 0, 0, 0              # +12 A, B, C, D
