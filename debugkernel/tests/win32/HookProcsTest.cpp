// The library's window-message hook procedures in a process of their own: a window with the
// kernel window's class and title stands in for the kernel, the procedures are installed as
// real hooks on this thread behind a hook of the program's own, and every record and answer
// is checked.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

namespace {

struct Record {
    uint32_t pid, tid, hwnd, sent, msg, wParam, lParam;
};

std::vector<Record> gRecords;
LRESULT gAnswer = 1;
std::vector<UINT> gOwnHookSaw;  // messages the program's own hook saw
const UINT kProbe = WM_APP + 7;

LRESULT CALLBACK KernelStandIn(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        EXPECT_EQ(cds->dwData, 0u);
        EXPECT_EQ(cds->cbData, 28u);
        Record r;
        std::memcpy(&r, cds->lpData, sizeof r);
        EXPECT_EQ(uint32_t(wp), r.hwnd);
        gRecords.push_back(r);
        return gAnswer;
    }
    return DefWindowProcA(w, m, wp, lp);
}

LRESULT CALLBACK OwnGetMsgHook(int code, WPARAM wp, LPARAM lp) {
    auto* m = reinterpret_cast<const MSG*>(lp);
    if (code >= 0 && m->message == kProbe) gOwnHookSaw.push_back(m->message);
    return CallNextHookEx(nullptr, code, wp, lp);
}

HWND makeWindow(const char* cls, const char* title, WNDPROC proc) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = cls;
    RegisterClassA(&wc);
    return CreateWindowExA(0, cls, title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                           nullptr);
}

void pumpOne(HWND target, UINT msg, WPARAM wp, LPARAM lp) {
    ASSERT_TRUE(PostMessageA(target, msg, wp, lp));
    MSG m;
    ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
    DispatchMessageA(&m);
}

TEST(HookProcs, ReportBothKindsPassOnAndStopWhenNotDebugged) {
    HMODULE lib = LoadLibraryA(ZUVDBK32_DLL);
    ASSERT_NE(lib, nullptr);
    auto sentProc =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(lib, "SENTHOOKPROC")));
    auto postedProc =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(lib, "POSTEDHOOKPROC")));
    ASSERT_NE(sentProc, nullptr);
    ASSERT_NE(postedProc, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(2))),
              reinterpret_cast<void*>(sentProc));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(1))),
              reinterpret_cast<void*>(postedProc));

    HWND kernel = makeWindow("QESDBKSYNCHWND", "ZUVDBK32.DLL", &KernelStandIn);
    HWND app = makeWindow("HookProcsTestApp", "app", &DefWindowProcA);
    ASSERT_NE(kernel, nullptr);
    ASSERT_NE(app, nullptr);

    // The program's own hook first, the library's after it: the library's runs first.
    DWORD tid = GetCurrentThreadId();
    HHOOK own = SetWindowsHookExA(WH_GETMESSAGE, &OwnGetMsgHook, nullptr, tid);
    HHOOK posted = SetWindowsHookExA(WH_GETMESSAGE, postedProc, lib, tid);
    HHOOK sent = SetWindowsHookExA(WH_CALLWNDPROC, sentProc, lib, tid);
    ASSERT_TRUE(own && posted && sent);

    pumpOne(app, kProbe, 0x1234, 0x56789ABC);
    SendMessageA(app, kProbe + 1, 0x11, 0x22);
    SendMessageA(kernel, kProbe + 2, 0, 0);  // the kernel window's own traffic
    EXPECT_EQ(gOwnHookSaw.size(), 1u) << "the program's own hook no longer sees messages";

    auto find = [](uint32_t sentFlag, UINT msg) -> const Record* {
        for (const Record& r : gRecords)
            if (r.sent == sentFlag && r.msg == msg) return &r;
        return nullptr;
    };
    const Record* p = find(0, kProbe);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pid, GetCurrentProcessId());
    EXPECT_EQ(p->tid, tid);
    EXPECT_EQ(p->hwnd, uint32_t(uintptr_t(app)));
    EXPECT_EQ(p->wParam, 0x1234u);
    EXPECT_EQ(p->lParam, 0x56789ABCu);
    const Record* s = find(1, kProbe + 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->hwnd, uint32_t(uintptr_t(app)));
    EXPECT_EQ(s->wParam, 0x11u);
    EXPECT_EQ(s->lParam, 0x22u);
    for (const Record& r : gRecords) EXPECT_NE(r.hwnd, uint32_t(uintptr_t(kernel)));

    // A kernel that does not debug this process answers 0 once; nothing is sent after that.
    gAnswer = 0;
    SendMessageA(app, kProbe + 3, 0, 0);
    size_t after = gRecords.size();
    SendMessageA(app, kProbe + 4, 0, 0);
    pumpOne(app, kProbe, 0, 0);
    EXPECT_EQ(gRecords.size(), after);
    EXPECT_EQ(gOwnHookSaw.size(), 2u);

    UnhookWindowsHookEx(sent);
    UnhookWindowsHookEx(posted);
    UnhookWindowsHookEx(own);
    DestroyWindow(app);
    DestroyWindow(kernel);
}

}  // namespace
