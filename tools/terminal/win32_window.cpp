// The tool's window on Windows (see tools/host_window.h): a window class of
// its own, its messages pumped on the thread that polls it.
#include "tools/host_window.h"

#include <windows.h>

namespace tool_os {
namespace {

// Black under the video, also before the library's first frame.
LRESULT CALLBACK procedure(HWND w, UINT message, WPARAM wp, LPARAM lp)
{
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(w, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return 1;
    }
    return DefWindowProcA(w, message, wp, lp);
}

const char class_name[] = "vadiruToolWindow";

} // namespace

void* window_open(const char* title, uint32_t width, uint32_t height)
{
    static const ATOM window_class = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = procedure;
        c.hInstance = GetModuleHandleA(nullptr);
        c.hCursor = LoadCursor(nullptr, IDC_ARROW);
        c.lpszClassName = class_name;
        return RegisterClassA(&c);
    }();
    if (!window_class)
        return nullptr;
    RECT r{0, 0, LONG(width), LONG(height)};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&r, style, FALSE);
    return CreateWindowA(class_name, title, style | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                         r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// The close box destroys the window (DefWindowProc's WM_CLOSE).
bool window_closed(void* window)
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return !IsWindow(static_cast<HWND>(window));
}

void window_close(void* window)
{
    HWND w = static_cast<HWND>(window);
    if (w && IsWindow(w))
        DestroyWindow(w);
}

} // namespace tool_os
