// The tool's own window, through its operating-system seam (see tool_os.h):
// a host makes the window it hands the library as hWnd. tools/terminal/
// implements it beside the terminal, one file per operating system
// (posix_window.cpp on X11 through xcb, win32_window.cpp); the pictures
// tests and the window benchmark use it too, as a host would.
#pragma once

#include <cstdint>

namespace tool_os {

// A top-level window whose client area is width x height, black and shown
// at once: a window handle on Windows, an X11 window id on the display
// DISPLAY names. Null without a display.
void* window_open(const char* title, uint32_t width, uint32_t height);
// Handles the window's pending events (the calling thread's messages on
// Windows); true once the user closed it, which destroys it.
bool window_closed(void* window);
// Destroys a window not yet closed.
void window_close(void* window);

} // namespace tool_os
