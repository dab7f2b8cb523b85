// Finds the message boxes this process shows, notes their texts and dismisses them.
#pragma once
#include <windows.h>

#include <string>

namespace ide {

class MessageBoxDismisser {
  public:
    MessageBoxDismisser();
    ~MessageBoxDismisser();
    MessageBoxDismisser(const MessageBoxDismisser&) = delete;
    MessageBoxDismisser& operator=(const MessageBoxDismisser&) = delete;

    int boxes() const { return boxes_; }
    std::string caption() const;
    std::string text() const;

  private:
    static DWORD WINAPI watch(void* self);
    static BOOL CALLBACK visit(HWND hwnd, LPARAM self);
    HANDLE thread_;
    volatile LONG stop_ = 0;
    volatile LONG boxes_ = 0;
    CRITICAL_SECTION cs_;
    std::string caption_, text_;
    HWND last_ = nullptr;  // the box already dismissed
};

}  // namespace ide
