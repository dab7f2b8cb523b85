# VmCallWords(fn, words, count, floatKind): calls fn with count argument words, the first word
# nearest the return address; works for callees that pop their arguments and those that do not.
# Answers edx:eax, or the x87 result stored as a float (kind 1) or a double (kind 2).
        .text
        .globl  _VmCallWords
_VmCallWords:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %esi
        pushl   %edi
        movl    16(%ebp), %ecx
        movl    12(%ebp), %esi
        leal    0(,%ecx,4), %eax
        subl    %eax, %esp
        andl    $-16, %esp
        movl    %esp, %edi
        cld
        rep movsl
        call    *8(%ebp)
        leal    -8(%ebp), %esp
        movl    20(%ebp), %ecx
        cmpl    $1, %ecx
        je      1f
        cmpl    $2, %ecx
        je      2f
        jmp     3f
1:      subl    $8, %esp
        fstps   (%esp)
        movl    (%esp), %eax
        xorl    %edx, %edx
        addl    $8, %esp
        jmp     3f
2:      subl    $8, %esp
        fstpl   (%esp)
        movl    (%esp), %eax
        movl    4(%esp), %edx
        addl    $8, %esp
3:      popl    %edi
        popl    %esi
        popl    %ebp
        ret
