// Message boxes of the setup programs: texts and captions taken from the string table by id.
#include "SetupMessage.h"

namespace setup {

int showMessageText(HINSTANCE module, HWND owner, const char* text, UINT captionId, UINT style) {
    char caption[kCaptionChars] = "";
    LoadStringA(module, captionId, caption, kCaptionChars);
    return MessageBoxA(owner, text, caption, style | MB_SETFOREGROUND);
}

int showMessage(HINSTANCE module, HWND owner, UINT textId, UINT captionId, UINT style) {
    char text[kTextChars] = "";
    LoadStringA(module, textId, text, kTextChars);
    return showMessageText(module, owner, text, captionId, style);
}

}  // namespace setup
