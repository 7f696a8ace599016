#include "pictures/video_screen.h"
#include "tools/host_window.h"

#include <windows.h>

namespace pictures_test {

struct video_screen::impl {};

video_screen::video_screen() = default;
video_screen::~video_screen() = default;

// Wine shows its windows on the display with_xvfb.sh gave it.
bool video_screen::start(std::string* why)
{
    if (GetSystemMetrics(SM_CXSCREEN) > 0)
        return true;
    *why = "no screen";
    return false;
}

// The window is the command's own kind (tool_os::window_open), its first
// messages handled here so that no late erase paints over the video.
void* video_screen::make_window(uint32_t width, uint32_t height)
{
    void* window = tool_os::window_open("overlay test", width, height);
    if (window)
        tool_os::window_closed(window);
    return window;
}

rgb_image video_screen::grab(void* window)
{
    rgb_image image;
    HWND w = static_cast<HWND>(window);
    RECT client;
    if (!IsWindow(w) || !GetClientRect(w, &client) || client.right <= 0 || client.bottom <= 0)
        return image;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(w);
    HDC memory = CreateCompatibleDC(dc);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ before = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY) != 0;
    GdiFlush();
    if (copied) {
        image.width = uint32_t(client.right);
        image.height = uint32_t(client.bottom);
        image.rgb.resize(size_t(image.width) * image.height * 3);
        const auto* bgrx = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
            image.rgb[i * 3] = bgrx[i * 4 + 2];
            image.rgb[i * 3 + 1] = bgrx[i * 4 + 1];
            image.rgb[i * 3 + 2] = bgrx[i * 4];
        }
    }
    SelectObject(memory, before);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(w, dc);
    return image;
}

void video_screen::forget_display() {}

} // namespace pictures_test
