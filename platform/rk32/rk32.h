/* What a program calls in RK32.DLL, the stand-in memory checker. */
#ifndef RK32_H
#define RK32_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

__declspec(dllimport) void* __cdecl RK_Alloc(size_t size);
/* 0, or 1 when p is not the start of a live block (a second free). */
__declspec(dllimport) int __cdecl RK_Free(void* p);
/* 0 after filling n bytes at p with byte; 1 when p lies in no live block, 2 when the range runs
   past the block's end (nothing is written then). */
__declspec(dllimport) int __cdecl RK_Fill(void* p, int byte, size_t n);

#ifdef __cplusplus
}
#endif

#endif
