// --speed of `vadiru play` and `vadiru capture`: the simulated board's
// clock, bounded to what it keeps up with.
#pragma once

#include <string>

// The fastest factor at which the simulated board keeps its pace (beyond
// it, it counts frames as dropped that only its own clock missed).
constexpr double board_speed_max = 20.0;
constexpr double board_speed_min = 0.01;

// realtime, max, or a factor within the bounds; false after printing
// "vadiru COMMAND: --speed ..." when the value is none of them.
bool set_board_speed(const char* command, const std::string& value);
