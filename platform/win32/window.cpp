// The host's window: a Win32 window handle, drawn on through GDI.
#include "platform/platform.h"

#include <windows.h>

#include <vector>

namespace plat {
namespace {

HWND handle(const void* window)
{
    HWND w = static_cast<HWND>(const_cast<void*>(window));
    return w && IsWindow(w) ? w : nullptr;
}

// A top-down 24-bit DIB of the picture: BGR, rows padded to 4 bytes.
std::vector<uint8_t> dib_rows(const uint8_t* rgb, uint32_t width, uint32_t height, uint32_t* stride)
{
    *stride = (width * 3 + 3) & ~3u;
    std::vector<uint8_t> out(size_t(*stride) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* from = rgb + (size_t(y) * width + x) * 3;
            uint8_t* to = out.data() + size_t(y) * *stride + size_t(x) * 3;
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    return out;
}

} // namespace

bool window_exists(const void* window)
{
    return handle(window) != nullptr;
}

bool window_client_rect(const void* window, window_rect* rect)
{
    RECT r;
    HWND w = handle(window);
    if (!w || !GetClientRect(w, &r))
        return false;
    *rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool window_fill_black(const void* window)
{
    RECT r;
    HWND w = handle(window);
    if (!w || !GetClientRect(w, &r))
        return false;
    HDC dc = GetDC(w);
    if (!dc)
        return false;
    const bool filled = FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) != 0;
    ReleaseDC(w, dc);
    return filled;
}

bool window_draw_rgb(const void* window, const window_rect& dest, const uint8_t* rgb, uint32_t width,
                     uint32_t height)
{
    HWND w = handle(window);
    if (!w || !rgb || width == 0 || height == 0 || dest.left >= dest.right || dest.top >= dest.bottom)
        return false;
    uint32_t stride = 0;
    const std::vector<uint8_t> bits = dib_rows(rgb, width, height, &stride);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = LONG(width);
    info.bmiHeader.biHeight = -LONG(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(w);
    if (!dc)
        return false;
    SetStretchBltMode(dc, COLORONCOLOR);
    const int lines = StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0,
                                    int(width), int(height), bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
    ReleaseDC(w, dc);
    return lines != 0;
}

} // namespace plat
