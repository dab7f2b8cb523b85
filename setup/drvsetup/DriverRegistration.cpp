// Registration of the server's ODBC driver with the ODBC installer (ODBCCP32, loaded by name).
#include "DriverRegistration.h"

#include <cstdio>
#include <cstring>

#include "DrvSetupIds.h"
#include "SetupMessage.h"

namespace drvsetup {

namespace {

constexpr int kPathChars = 512;
constexpr int kDriverListChars = 128;
constexpr char kInfName[] = "ODBC.INF";

using SQLInstallODBCFn = BOOL(WINAPI*)(HWND parent, LPCSTR infFile, LPCSTR sourcePath,
                                       LPCSTR drivers);

bool fail(HINSTANCE instance, HWND owner, UINT textId) {
    setup::showMessage(instance, owner, textId, IDS_ERROR_CAPTION, MB_ICONERROR);
    return false;
}

bool infExists(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace

bool registerDriver(HINSTANCE instance, HWND window, const char* infDirectory) {
    // A directory too long for the path buffer is a bad command line like a missing file.
    char path[kPathChars];
    std::size_t length = std::strlen(infDirectory);
    if (length + sizeof kInfName > sizeof path)
        return fail(instance, nullptr, IDS_BAD_COMMAND_LINE);
    std::memcpy(path, infDirectory, length);
    std::memcpy(path + length, kInfName, sizeof kInfName);
    if (!infExists(path)) return fail(instance, nullptr, IDS_BAD_COMMAND_LINE);

    HMODULE installer = LoadLibraryA("ODBCCP32.DLL");
    if (!installer) return fail(instance, window, IDS_NO_INSTALLER);
    auto install = reinterpret_cast<SQLInstallODBCFn>(
        reinterpret_cast<void*>(GetProcAddress(installer, "SQLInstallODBC")));
    if (!install) {
        FreeLibrary(installer);
        return fail(instance, window, IDS_NO_INSTALL_FUNCTION);
    }

    // One driver description in a list that ends with two NULs.
    char drivers[kDriverListChars] = {};
    LoadStringA(instance, IDS_DRIVER_LIST, drivers, kDriverListChars - 1);
    drivers[std::strlen(drivers) + 1] = '\0';
    BOOL installed = install(window, path, nullptr, drivers);
    FreeLibrary(installer);
    if (!installed) return fail(instance, nullptr, IDS_INSTALL_FAILED);
    return true;
}

}  // namespace drvsetup
