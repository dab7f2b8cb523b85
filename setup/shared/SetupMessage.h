// Message boxes of the setup programs: texts and captions taken from the string table by id.
#pragma once

#include <windows.h>

namespace setup {

// Buffer sizes of the texts and captions that the setup programs load.
constexpr int kTextChars = 512;
constexpr int kCaptionChars = 80;

// Shows the text of textId with the caption captionId (both from the module's string table),
// with MB_SETFOREGROUND added to style; answers what MessageBoxA answered (0 when no box showed).
int showMessage(HINSTANCE module, HWND owner, UINT textId, UINT captionId, UINT style);

// The same with a text given directly.
int showMessageText(HINSTANCE module, HWND owner, const char* text, UINT captionId, UINT style);

}  // namespace setup
