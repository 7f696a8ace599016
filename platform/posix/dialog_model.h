// The model of the library's own dialog on X11: what each control shows,
// changed by any thread under the lock and drawn by the dialog's thread.
#pragma once

#include "platform/platform.h"

#include <mutex>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace plat {

struct dialog_control_state {
    uint16_t id = 0;
    control_kind kind = control_kind::text;
    std::string text;
    bool shown = true;
    int32_t low = 0, high = 100, position = 0;  // progress bars and trackbars
    window_rect pixels{};                       // in the client area
};

// One per process: the information window is the only dialog, and its
// handle stays valid after the dialog ended (changes are then ignored).
struct dialog_state {
    std::mutex lock;
    bool running = false;
    bool ended = false;
    bool dirty = false;
    std::vector<dialog_control_state> controls;
    std::vector<uint16_t> commands;  // sent from other threads, not yet handled
    int wake_fd = -1;                // wakes the dialog's loop
    xcb_connection_t* connection = nullptr;
    uint32_t window = 0;
    int32_t width = 0, height = 0;
};

dialog_state& the_dialog();

} // namespace plat
