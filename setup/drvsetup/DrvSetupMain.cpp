// drvsetup.exe: registers the server's ODBC driver from a hidden window that is never shown.
#include <windows.h>

#include "DriverRegistration.h"
#include "DrvSetupIds.h"
#include "SetupMessage.h"

namespace {

// Runs the driver registration from inside a message loop, so that a real window can be handed to
// the ODBC installer as its parent. WinMain stores its arguments in globals and creates the
// window, whose WM_CREATE posts kRunRegistration. The handler for that message registers the
// driver, stores the exit code and posts WM_CLOSE. Destroying the window then ends the loop, and
// WinMain returns the stored code.
constexpr char kClassName[] = "Tessaly Tarnwell DRVSETUP.EXE";
constexpr UINT kRunRegistration = WM_USER + 256;  // 0x500

// Exit codes: 0 registered, 1 the registration failed (a message box said why), -1 no window.
constexpr int kRegistered = 0;
constexpr int kRegistrationFailed = 1;
constexpr int kNoWindow = -1;

HINSTANCE g_instance;
const char* g_commandLine = "";
// Starts as a failure, so a window that closes before the registration has run doesn't report
// success.
int g_exitCode = kRegistrationFailed;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // Posted, not called directly, so the window is fully created and the loop is running
            // before the registration begins.
            PostMessageA(window, kRunRegistration, 0, 0);
            return 0;
        case kRunRegistration:
            g_exitCode = drvsetup::registerDriver(g_instance, window, g_commandLine)
                             ? kRegistered
                             : kRegistrationFailed;
            PostMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            // This 0 isn't the exit code of the program; the result travels in g_exitCode.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND createHiddenWindow(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbWndExtra = 4;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_DRVSETUP));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassA(&windowClass)) return nullptr;
    char title[setup::kCaptionChars] = "";
    LoadStringA(instance, IDS_WINDOW_TITLE, title, setup::kCaptionChars);
    return CreateWindowA(kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // Both globals are set before the window exists, because its messages lead to code that reads
    // them.
    g_instance = instance;
    g_commandLine = commandLine ? commandLine : "";
    if (!createHiddenWindow(instance)) {
        setup::showMessage(instance, nullptr, IDS_GENERAL_ERROR, IDS_ERROR_CAPTION, MB_ICONERROR);
        return kNoWindow;
    }
    MSG message;
    // The comparison with 0 ends the loop on WM_QUIT and also on the -1 that GetMessageA returns
    // for an error.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return g_exitCode;
}
