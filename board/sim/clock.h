// Time on the board: KDXSIM_SPEED stretches or removes every wait.
#pragma once

#include "board/sim/settings.h"

#include <chrono>
#include <cstdint>

namespace kdxsim {

using sim_clock = std::chrono::steady_clock;
inline constexpr sim_clock::time_point never = sim_clock::time_point::max();

// How long microseconds of video or audio take on the board at this speed.
sim_clock::duration board_time(uint64_t microseconds, const pace& speed);

// Microseconds of board time that have passed in real time elapsed.
uint64_t board_microseconds(sim_clock::duration elapsed, const pace& speed);

// In real time a stream also moves on inside every driver call (board.h),
// so its thread need only wake when no call came: this long after its next
// event is due, unless someone watches it happen (frames shown in a window).
inline constexpr sim_clock::duration backstop_lag = std::chrono::seconds(1);
inline sim_clock::time_point backstop(sim_clock::time_point due, bool watched)
{
    return due == never || watched ? due : due + backstop_lag;
}

// The frame time of a video standard in microseconds (1: NTSC, 2: PAL).
uint32_t frame_microseconds(uint16_t standard);

} // namespace kdxsim
