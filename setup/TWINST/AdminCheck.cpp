// IsAdmin: whether the service control manager opens with full generic rights.
#include "TWINST.h"

extern "C" int WINAPI IsAdmin() {
    SC_HANDLE manager =
        OpenSCManagerA(nullptr, nullptr, GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE);
    if (!manager) return 0;
    CloseServiceHandle(manager);
    return 1;
}
