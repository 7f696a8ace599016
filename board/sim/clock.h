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

// The frame time of a video standard in microseconds (1: NTSC, 2: PAL).
uint32_t frame_microseconds(uint16_t standard);

} // namespace kdxsim
