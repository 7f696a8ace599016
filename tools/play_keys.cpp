#include "tools/play_keys.h"

#include "tools/terminal_keys.h"
#include "tools/tool_os.h"
#include "vadiru.h"

#include <cstdio>

namespace {

constexpr uint32_t key_wait_ms = 100;
constexpr int32_t step_ms = 1000;

VadiruPlayView play_view()
{
    VadiruPlayView view{};
    view.dwSize = sizeof view;
    vadiru_GetPlayView(1, &view);
    return view;
}

uint32_t total_ms()
{
    const CacheInfo* info = nullptr;
    if (zkAVIPlay_GetCacheInfo(1, &info) != 1 || info == nullptr || info->dwTotalFrames == 0)
        return 0;
    return static_cast<uint32_t>(uint64_t{info->dwTotalFrames - 1} * play_view().dwFrameTime / 1000);
}

void report(const char* what)
{
    uint32_t error = 0;
    zkAVIPlay_GetError(1, &error);
    std::printf("\r\033[K%s: error %lu\n", what, static_cast<unsigned long>(error));
}

void toggle()
{
    const VadiruPlayView view = play_view();
    const bool playing = view.bRunning != 0 && view.bPaused == 0;
    if (playing ? zkAVIPlay_Pause(1) != 1 : zkAVIPlay_Play(1) != 1)
        report(playing ? "pause" : "play");
}

void step(int32_t ms)
{
    PlayPos now{0, POS_UNIT_MSEC, 0};
    zkAVIPlay_GetPosition(1, &now);
    const PlayPos target{0, POS_UNIT_MSEC, StepTarget(now.dwValue, ms, total_ms())};
    if (zkAVIPlay_SetPosition(1, &target, 0) != 1 || zkAVIPlay_Play(1) != 1)
        report("position");
}

void stop()
{
    if (play_view().bRunning != 0 && zkAVIPlay_Stop(1) != 1)
        report("stop");
}

} // namespace

uint32_t StepTarget(uint32_t now_ms, int32_t step, uint32_t total)
{
    const int64_t target = int64_t{now_ms} + step;
    if (target < 0)
        return 0;
    return target > total ? total : static_cast<uint32_t>(target);
}

uint32_t watch_keys(const play_screen& screen)
{
    terminal_keys keys;
    uint32_t last = 0;
    for (;;) {
        if (const uint32_t ending = screen.events()) {
            last = ending;
            if (ending == PLAYEV_ERROR || (!keys.active() && ending == PLAYEV_LISTEND))
                return ending;
        }
        screen.progress();
        switch (keys.active() ? keys.next(key_wait_ms) : play_key::none) {
        case play_key::space:
            toggle();
            break;
        case play_key::left:
            step(-step_ms);
            break;
        case play_key::right:
            step(step_ms);
            break;
        case play_key::stop:
            stop();
            break;
        case play_key::quit:
            stop();
            screen.events();
            return last;
        case play_key::none:
            if (!keys.active())
                tool_os::sleep_ms(key_wait_ms);
            break;
        case play_key::other:
            break;
        }
    }
}
