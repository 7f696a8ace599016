// `vadiru play --keys`: playback driven from the terminal. Space pauses and
// resumes (or plays again once stopped), the left and right arrows move the
// position a second back or on and play from there, `s` stops, `q` quits.
#pragma once

#include <cstdint>
#include <functional>

struct play_screen {
    // Prints the events that came; returns the one that ended playback
    // (2, 32, 0xFFFFFFFF), else 0.
    std::function<uint32_t()> events;
    // Redraws the progress line.
    std::function<void()> progress;
};

// Runs until `q` or the error event; returns the last ending event (0 when
// none). Without a terminal on the standard input it only watches, up to
// the end of the list.
uint32_t watch_keys(const play_screen& screen);
// The position `step_ms` from now (negative: back), kept inside the list.
uint32_t StepTarget(uint32_t now_ms, int32_t step_ms, uint32_t total_ms);
