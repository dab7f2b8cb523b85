// JitDllMain.cpp: velojit_g's DLL; everything it exports lives in the velojit_win32 library.
