// Where the overlay's tests put the host's window and look into it: on Linux
// a virtual X server of the test's own, in the Windows build the program's
// own Win32 windows (under Wine on the X server that with_xvfb.sh starts).
#pragma once

#include "pictures/rgb_image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pictures_test {

class video_screen {
public:
    video_screen();
    video_screen(const video_screen&) = delete;
    video_screen& operator=(const video_screen&) = delete;
    ~video_screen();

    // False with why when there is no screen to show windows on.
    bool start(std::string* why);
    // A shown top-level window with a black client area of that size; the
    // handle a host puts into the play properties.
    void* make_window(uint32_t width, uint32_t height);
    // The window's client area as it is on the screen now.
    rgb_image grab(void* window);
    // From now on no display names any window (Linux: DISPLAY is unset; a
    // Windows handle needs no display to be told apart).
    static void forget_display();

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

} // namespace pictures_test
