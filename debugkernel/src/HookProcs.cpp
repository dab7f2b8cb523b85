// The window-message hook procedures the kernel library exports. They run on threads of every
// hooked GUI process, each with that process's own copy of the forwarding state, report the
// message to the kernel's window and always pass it on to the next hook.
#include <windows.h>

#include "HookForwarder.h"
#include "IDbk.h"

using namespace dbk;

namespace {

// How long a hooked thread waits for the kernel's window; a busy kernel costs a message, never
// a hang of the hooked program.
constexpr UINT kSendTimeoutMs = 200;

HookForwarder gForwarder;

class Win32Forwarding : public HookForwarderOps {
  public:
    uint32_t findKernelWindow() override {
        HWND w = FindWindowA(IDbk::kWindowClass, IDbk::kWindowTitle);
        return uint32_t(uintptr_t(w));
    }
    HookSendResult send(uint32_t kernelWindow, const DbkHookMsg& rec) override {
        HWND w = reinterpret_cast<HWND>(uintptr_t(kernelWindow));
        COPYDATASTRUCT cds;
        cds.dwData = 0;
        cds.cbData = sizeof rec;
        cds.lpData = const_cast<DbkHookMsg*>(&rec);
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutA(w, WM_COPYDATA, WPARAM(rec.hwnd), LPARAM(&cds), SMTO_ABORTIFHUNG,
                                 kSendTimeoutMs, &answer))
            return IsWindow(w) ? HookSendResult::NoAnswer : HookSendResult::WindowGone;
        return answer ? HookSendResult::Answered1 : HookSendResult::Answered0;
    }
};

void report(HWND w, bool sent, UINT msg, WPARAM wParam, LPARAM lParam) {
    Win32Forwarding ops;
    gForwarder.report(ops, GetCurrentProcessId(), GetCurrentThreadId(), uint32_t(uintptr_t(w)),
                      sent, msg, uint32_t(wParam), uint32_t(lParam));
}

}  // namespace

extern "C" LRESULT CALLBACK SentHookProc(int code, WPARAM wParam, LPARAM lParam) {
    auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code >= 0 && cwp && cwp->hwnd)
        report(cwp->hwnd, true, cwp->message, cwp->wParam, cwp->lParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" LRESULT CALLBACK PostedHookProc(int code, WPARAM wParam, LPARAM lParam) {
    auto* m = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && m && m->hwnd) report(m->hwnd, false, m->message, m->wParam, m->lParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
