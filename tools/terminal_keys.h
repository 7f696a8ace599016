// The keys of an interactive `vadiru play --keys`, read from the terminal
// without waiting for a line and without echo. One implementation per
// operating system (tools/terminal/), chosen by the build.
#pragma once

#include <cstdint>

enum class play_key { none, space, left, right, stop, quit, other };

class terminal_keys {
public:
    // Puts the terminal into key-at-a-time mode; inactive when the standard
    // input is no terminal.
    terminal_keys();
    // The terminal as it was.
    ~terminal_keys();
    terminal_keys(const terminal_keys&) = delete;
    terminal_keys& operator=(const terminal_keys&) = delete;

    bool active() const { return active_; }
    // The next key, waiting at most wait_ms for one; none when none came.
    play_key next(uint32_t wait_ms);

private:
    bool active_ = false;
    unsigned char saved_[64] = {}; // the system's terminal settings
};
