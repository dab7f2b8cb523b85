// TWUNINST.exe: checks that the server may be removed, asks, cleans the registry and starts the
// setup engine's removal command.
#include <windows.h>

#include <string>
#include <vector>

#include "ProductKeyCleaner.h"
#include "SetupMessage.h"
#include "UninstallCommand.h"
#include "UninstallIds.h"
#include "Win32KeyStore.h"

namespace {

constexpr std::size_t kMinCommandLength = 10;
constexpr char kAdminKey[] = "SOFTWARE\\Tessaly\\Tarnwell\\CurrentVersion\\Admin";
constexpr char kUninstallEntry[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwell 4.2.1";
constexpr char kServerWindowClass[] = "TW_Server";

constexpr int kDone = 0;
constexpr int kFailed = -1;

HINSTANCE g_instance;

int showError(UINT textId, UINT captionId) {
    return setup::showMessage(g_instance, nullptr, textId, captionId, MB_ICONERROR);
}

// A server installed with administration (its Admin key present) may be removed only by an
// account that can open the service control manager with full generic rights.
bool mayRemoveAdminInstall() {
    HKEY admin;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAdminKey, 0, KEY_QUERY_VALUE, &admin) != ERROR_SUCCESS)
        return true;
    RegCloseKey(admin);
    SC_HANDLE manager =
        OpenSCManagerA(nullptr, nullptr, GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE);
    if (!manager) return false;
    CloseServiceHandle(manager);
    return true;
}

// Starts the command held back, so that it runs only after the registry is cleaned; a command
// that does not start leaves every key in place and the server can still be uninstalled.
bool startSuspended(const std::string& command, PROCESS_INFORMATION& process) {
    std::string quoted = twuninst::quoteProgramPath(command);
    std::vector<char> line(quoted.begin(), quoted.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                          nullptr, &startup, &process) != 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    g_instance = instance;
    std::string command = commandLine ? commandLine : "";
    if (command.size() < kMinCommandLength) {
        showError(IDS_BAD_COMMAND_LINE, IDS_UNINSTALL_CAPTION);
        return kDone;
    }
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) {
        showError(IDS_NO_VERSION, IDS_ERROR_CAPTION);
        return kFailed;
    }
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && !mayRemoveAdminInstall()) {
        showError(IDS_NO_RIGHTS, IDS_ERROR_CAPTION);
        return kFailed;
    }
    if (FindWindowA(kServerWindowClass, nullptr)) {
        showError(IDS_SERVER_RUNNING, IDS_ERROR_CAPTION);
        return kDone;
    }
    // Only a pressed OK goes on: a box that could not be shown answers 0.
    if (setup::showMessage(instance, nullptr, IDS_CONFIRM, IDS_CONFIRM_CAPTION,
                           MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return kDone;

    PROCESS_INFORMATION process;
    if (!startSuspended(command, process)) {
        setup::showMessageText(instance, nullptr, command.c_str(), IDS_START_FAILED_CAPTION,
                               MB_ICONERROR);
        return kFailed;
    }
    // Registry failures here are not reported: the removal command has started and does the rest.
    twuninst::Win32KeyStore store;
    twuninst::cleanProductKeys(store, twuninst::Win32KeyStore::handle(HKEY_LOCAL_MACHINE));
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallEntry);
    if (ResumeThread(process.hThread) == static_cast<DWORD>(-1)) {
        TerminateProcess(process.hProcess, 1);
        setup::showMessageText(instance, nullptr, command.c_str(), IDS_START_FAILED_CAPTION,
                               MB_ICONERROR);
        return kFailed;
    }
    return kDone;
}
