// The library's own dialog: the module's dialog resource, run by
// DialogBoxParam; the controls are the common controls' progress bar and
// trackbar. A dialog handle is the dialog's window handle.
#include "platform/platform.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>

namespace plat {
namespace {

HWND window_of(dialog* d) { return reinterpret_cast<HWND>(d); }
dialog* dialog_of(HWND w) { return reinterpret_cast<dialog*>(w); }

dialog_handler* handler_of(HWND w) { return reinterpret_cast<dialog_handler*>(GetWindowLongPtrA(w, DWLP_USER)); }

bool is_progress(HWND control)
{
    char name[32] = {};
    GetClassNameA(control, name, sizeof(name));
    return std::strcmp(name, PROGRESS_CLASSA) == 0;
}

// Escape and the caption's close box arrive as command IDCANCEL: the
// handler decides (the information window ignores them).
INT_PTR CALLBACK procedure(HWND w, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(w, DWLP_USER, lp);
        reinterpret_cast<dialog_handler*>(lp)->created(dialog_of(w));
        return TRUE;
    case WM_COMMAND:
        if (dialog_handler* h = handler_of(w))
            h->command(dialog_of(w), LOWORD(wp));
        return TRUE;
    case WM_HSCROLL:
        if (dialog_handler* h = handler_of(w); h && lp)
            h->scrolled(dialog_of(w), LOWORD(wp), int32_t(short(HIWORD(wp))));
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

bool dialog_run(module_handle module, const dialog_template& t, dialog_handler& handler)
{
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    const INT_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(module), MAKEINTRESOURCEA(t.resource_id), nullptr,
                                           procedure, reinterpret_cast<LPARAM>(&handler));
    return result != -1 && result != 0;
}

void dialog_end(dialog* d)
{
    EndDialog(window_of(d), 1);
}

void dialog_send_command(dialog* d, uint16_t id)
{
    SendMessageA(window_of(d), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void dialog_set_text(dialog* d, uint16_t id, const char* text)
{
    SetDlgItemTextA(window_of(d), id, text);
}

void dialog_show_control(dialog* d, uint16_t id, bool shown)
{
    ShowWindow(GetDlgItem(window_of(d), id), shown ? SW_SHOW : SW_HIDE);
}

void dialog_set_range(dialog* d, uint16_t id, int32_t low, int32_t high)
{
    HWND control = GetDlgItem(window_of(d), id);
    if (is_progress(control))
        SendMessageA(control, PBM_SETRANGE32, WPARAM(low), LPARAM(high));
    else
        SendMessageA(control, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
}

void dialog_set_position(dialog* d, uint16_t id, int32_t position)
{
    HWND control = GetDlgItem(window_of(d), id);
    if (is_progress(control))
        SendMessageA(control, PBM_SETPOS, WPARAM(position), 0);
    else
        SendMessageA(control, TBM_SETPOS, TRUE, LPARAM(position));
}

bool dialog_window_rect(dialog* d, window_rect* rect)
{
    RECT r;
    if (!GetWindowRect(window_of(d), &r))
        return false;
    *rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool dialog_control_rect(dialog* d, uint16_t id, window_rect* rect)
{
    RECT r;
    HWND control = GetDlgItem(window_of(d), id);
    if (!control || !GetWindowRect(control, &r))
        return false;
    MapWindowPoints(nullptr, window_of(d), reinterpret_cast<POINT*>(&r), 2);
    *rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

void dialog_place_topmost(dialog* d, const window_rect& rect)
{
    SetWindowPos(window_of(d), HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW);
}

void* foreground_window()
{
    return GetForegroundWindow();
}

void set_foreground_window(void* window)
{
    if (window)
        SetForegroundWindow(static_cast<HWND>(window));
}

} // namespace plat
