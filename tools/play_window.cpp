#include "tools/play_window.h"

#include "tools/host_window.h"
#include "vadiru.h"

#include <cstdio>

namespace {

constexpr uint32_t display_width = 720;  // the board's display (PAL)
constexpr uint32_t display_height = 576;

bool want_window = false;
void* window = nullptr;
bool closed = false;
bool stop_asked = false;

} // namespace

bool take_window_option(const std::string& arg)
{
    if (arg == "--window")
        want_window = true;
    else if (arg == "--info")
        vadiru_ForceInfoWindow(1);  // this run only: the settings file stays as it is
    else
        return false;
    return true;
}

bool open_play_window()
{
    if (!want_window)
        return true;
    window = tool_os::window_open("vadiru play", display_width, display_height);
    if (!window) {
        std::fprintf(stderr, "vadiru play: --window needs a display (DISPLAY names none that answers)\n");
        return false;
    }
    PlayProperties props{};
    props.dwSize = sizeof(props);
    zkAVIPlay_GetPlayProperties(1, &props);
    props.hWnd = window;
    return zkAVIPlay_SetPlayProperties(1, &props) == 1;
}

void stop_when_window_closed()
{
    if (window && !closed)
        closed = tool_os::window_closed(window);
    if (closed && !stop_asked) {
        stop_asked = true;
        zkAVIPlay_Stop(1);
    }
}

void close_play_window()
{
    if (window && !closed)
        tool_os::window_close(window);
    window = nullptr;
}
