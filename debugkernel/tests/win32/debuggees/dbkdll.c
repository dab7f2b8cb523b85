/* The DLL the modules debuggee loads and frees. */
__declspec(dllexport) int dll_twice(int x) {
    int y = x * 2; /* line 3: a breakpoint in the DLL's source */
    return y;
}
