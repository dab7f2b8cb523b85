// Message-box watcher: polls for dialog windows of class "#32770" owned by this process.
#include "MessageBoxDismisser.h"

namespace ide {

// A worker thread, started on construction, scans the top-level windows about every 20 ms for
// visible dialogs of this process. For a new one it stores caption and text under the critical
// section, raises the count and posts an OK command. Readers on other threads get copies of the
// latest box's strings.
MessageBoxDismisser::MessageBoxDismisser() {
    InitializeCriticalSection(&cs_);
    thread_ = CreateThread(nullptr, 0, &watch, this, 0, nullptr);
}

MessageBoxDismisser::~MessageBoxDismisser() {
    InterlockedExchange(&stop_, 1);
    // The thread uses the lock and the members, so it must have ended before either is destroyed.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    DeleteCriticalSection(&cs_);
}

std::string MessageBoxDismisser::caption() const {
    EnterCriticalSection(const_cast<CRITICAL_SECTION*>(&cs_));
    std::string s = caption_;
    LeaveCriticalSection(const_cast<CRITICAL_SECTION*>(&cs_));
    return s;
}

std::string MessageBoxDismisser::text() const {
    EnterCriticalSection(const_cast<CRITICAL_SECTION*>(&cs_));
    std::string s = text_;
    LeaveCriticalSection(const_cast<CRITICAL_SECTION*>(&cs_));
    return s;
}

BOOL CALLBACK MessageBoxDismisser::visit(HWND hwnd, LPARAM self) {
    auto* d = reinterpret_cast<MessageBoxDismisser*>(self);
    char cls[16];
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(hwnd)) return TRUE;
    if (!GetClassNameA(hwnd, cls, sizeof cls) || lstrcmpA(cls, "#32770") != 0) return TRUE;
    // A box can still be open on the next pass; this keeps it from being counted twice.
    if (hwnd == d->last_) return TRUE;
    d->last_ = hwnd;
    char caption[256] = {}, text[1024] = {};
    GetWindowTextA(hwnd, caption, sizeof caption);
    GetDlgItemTextA(hwnd, 0xFFFF, text, sizeof text);  // the box's static text
    EnterCriticalSection(&d->cs_);
    d->caption_ = caption;
    d->text_ = text;
    LeaveCriticalSection(&d->cs_);
    // Raised after the texts are stored, so a caller that sees the new count finds them in place.
    InterlockedIncrement(&d->boxes_);
    PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    return TRUE;
}

DWORD WINAPI MessageBoxDismisser::watch(void* self) {
    auto* d = static_cast<MessageBoxDismisser*>(self);
    while (!d->stop_) {
        EnumWindows(&visit, reinterpret_cast<LPARAM>(d));
        Sleep(20);
    }
    return 0;
}

}  // namespace ide
