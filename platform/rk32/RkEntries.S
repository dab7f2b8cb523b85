/* The stand-in checker's stop routine and the entries of its checked operations. An entry
   passes its caller's return address to the operation's body; when the body asks for a stop,
   the entry jumps to the stop routine with the stack as the caller left it, so the stop
   routine's return goes straight back to the caller: the address the error is reported at. */
        .text

/* The stop routine: a debugger plants its breakpoint here. */
        .globl  _rkDbgStop
        .p2align 4
_rkDbgStop:
        ret

/* int RK_Free(void* p): 0, or the error when p is not the start of a live block. */
        .globl  _RK_Free
        .p2align 4
_RK_Free:
        pushl   (%esp)                  /* the caller's address */
        pushl   8(%esp)                 /* p */
        call    _rkFreeChecked
        addl    $8, %esp
        jmp     rkLeave

/* int RK_Fill(void* p, int byte, size_t n): fills n bytes at p when they lie inside one live
   block; else nothing is written and the error is answered. */
        .globl  _RK_Fill
        .p2align 4
_RK_Fill:
        pushl   (%esp)                  /* the caller's address */
        pushl   16(%esp)                /* n */
        pushl   16(%esp)                /* byte */
        pushl   16(%esp)                /* p */
        call    _rkFillChecked
        addl    $16, %esp
        jmp     rkLeave

/* eax: the body's answer. Without the stop flag it is returned; with it, the error is returned
   through the stop routine. */
rkLeave:
        testl   %eax, %eax
        jns     1f
        andl    $0x7fffffff, %eax
        jmp     _rkDbgStop
1:      ret
