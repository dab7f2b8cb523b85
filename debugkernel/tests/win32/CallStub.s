# The call stub as assembly: the test assembles it with GNU as and compares the bytes with the
# kernel's copy. RtlUnwind's address is the placeholder 0x12345678.
        .intel_syntax noprefix
        .text
entry:
        push ebp
        xor ebp, ebp
        call 1f
1:      pop eax
        add eax, offset handler - 1b
        push eax
        push dword ptr fs:[0]
        mov dword ptr fs:[0], esp
        test esi, esi
        jle 3f
2:      push dword ptr [edi + esi*4 - 4]
        dec esi
        jnz 2b
        jmp 4f
3:      jz 4f
        fld tbyte ptr [edi]
4:      call ebx
        xor ecx, ecx
        mov esp, dword ptr fs:[0]
        jmp tail
handler:
        mov ecx, dword ptr [esp + 4]
        mov edx, dword ptr [esp + 8]
        fninit
        push 0x1332
        fldcw word ptr [esp]
        pop eax
        test byte ptr [ecx + 4], 6
        jz 5f
        mov eax, 1
        ret
5:      or dword ptr [ecx + 4], 2
        mov esi, edx
        mov edi, ecx
        push 0
        push ecx
        call 6f
6:      add dword ptr [esp], offset 7f - 6b
        push edx
        .org 122, 0x90
        mov eax, 0x12345678
        call eax
7:      mov ecx, dword ptr [edi]
        mov edx, dword ptr [edi + 24]
        mov eax, dword ptr [edi + 12]
        cmp ecx, 0x0EEDFACE
        jne 8f
        mov eax, dword ptr [edi + 20]
8:      mov esp, esi
tail:
        xor ebp, ebp
        pop dword ptr fs:[0]
        add esp, 4
        ret
        .org 171, 0xcc
