// Calls an interface operation through the raw index of the object's table, as the IDE does.
#pragma once
#include <windows.h>

// The kernel's hidden window owned by this process, or null (other test programs may have one).
inline BOOL CALLBACK ownSynchWindowVisit(HWND w, LPARAM out) {
    DWORD pid = 0;
    char cls[32];
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId() && GetClassNameA(w, cls, sizeof cls) &&
        lstrcmpA(cls, "QESDBKSYNCHWND") == 0) {
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
    }
    return TRUE;
}

inline HWND ownSynchWindow() {
    HWND found = nullptr;
    EnumWindows(&ownSynchWindowVisit, reinterpret_cast<LPARAM>(&found));
    return found;
}

template <class R, class... A>
R callSlot(void* obj, int slot, A... args) {
    using Fn = R(__attribute__((thiscall))*)(void*, A...);
    void** table = *static_cast<void***>(obj);
    return reinterpret_cast<Fn>(table[slot])(obj, args...);
}
