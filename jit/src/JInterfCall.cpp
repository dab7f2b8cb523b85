// JInterfCall.cpp: the call from the compiled-method invoker into compiled code, inside a Win32
// exception registration whose handler hands Java exceptions back to the virtual machine.
#include "JInterf.h"

// CallCompiledCode(method, args, words), stdcall: saves ebx, esi, edi and ebp, links the
// registration {previous, InvokerFrameHandler} with the method word below it, pushes the argument
// words last to first and calls through the method's compiled-code slot with edx = method and
// ecx = 0 (no compiled caller). InvokerResume continues at the return point in that frame after
// an exception was unwound, with a reset x87 unit and 0.0 for float and double methods; a stack
// overflow's spent guard page is put back first (RearmStackGuard).
asm(R"(
        .intel_syntax noprefix
        .text

        .globl  _CallCompiledCode@12
        .globl  _CallCompiledCodeFloating@12
        .globl  _CompiledCallReturnPoint
        .globl  _InvokerResume
_CallCompiledCode@12:
_CallCompiledCodeFloating@12:
        push    ebp
        mov     ebp, esp
        push    ebx
        push    esi
        push    edi
        /* registration {previous, handler} at ebp-20, the method word below it */
        push    OFFSET _InvokerFrameHandler
        push    dword ptr fs:[0]
        mov     dword ptr fs:[0], esp
        push    dword ptr [ebp+8]
        mov     esi, [ebp+12]
        mov     ecx, [ebp+16]
1:      test    ecx, ecx
        jz      2f
        dec     ecx
        push    dword ptr [esi+ecx*4]
        jmp     1b
2:      mov     edx, [ebp+8]
        mov     dword ptr [_gCompiledCallReturnPoint], OFFSET _CompiledCallReturnPoint
        xor     ecx, ecx
        call    dword ptr [edx+0x44]
_CompiledCallReturnPoint:
        add     esp, 4
        pop     dword ptr fs:[0]
        add     esp, 4
        pop     edi
        pop     esi
        pop     ebx
        pop     ebp
        ret     12

_InvokerResume:
        mov     eax, [esp+4]
        mov     ecx, [esp+8]
        lea     ebp, [eax+20]
        lea     esp, [eax-4]
        push    eax
        push    ecx
        call    _RearmStackGuard
        pop     ecx
        pop     eax
        fninit
        fldcw   word ptr [_x87ControlWord]
        test    ecx, ecx
        jz      3f
        fldz
3:      jmp     _CompiledCallReturnPoint

        .data
        .globl  _gCompiledCallReturnPoint
_gCompiledCallReturnPoint:
        .long   0
_x87ControlWord:
        .word   0x127F
        .text
        .att_syntax prefix
)");
