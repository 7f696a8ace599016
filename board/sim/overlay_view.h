// The overlay's video: from the moment a session streams into a window until
// that session ends, every frame the decoder shows is drawn into the window,
// scaled to the session's video rectangle (display coordinates mapped onto
// the window's client area). The decoder only hands over a copy; a thread of
// the overlay's own decodes and draws the newest frame, so that frames are
// skipped, never queued, when drawing falls behind. What was drawn last
// stays in the window after the session ends (the still of a cue or of
// positioning).
#pragma once

#include "board/records.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace kdxsim {

class overlay_view {
public:
    // Session ho draws into window from now on. Called with the board's lock held.
    void show(uint16_t ho, uintptr_t window, const video_rect& rect);
    // Session ho ends (or, with ho 0, every session): its drawing stops once
    // the frame shown last is drawn. Called with the board's lock held; the
    // thread is joined by join_ended().
    void end(uint16_t ho);
    // Joins a drawing thread that was told to end; called without the board's lock.
    void join_ended();

private:
    static void take_frame(void* self, const uint8_t* bytes, size_t size, uint32_t display_width,
                           uint32_t display_height);
    void run(uint32_t run_id);
    void draw(const std::vector<uint8_t>& frame);

    // Lock order: the board's lock, the driver's sink lock, then lock_.
    std::mutex lock_;
    std::condition_variable wake_;
    uint32_t run_id_ = 0;  // a thread ends once this is no longer its own
    uint16_t owner_ = 0;   // the session drawing, 0 for none
    uintptr_t window_ = 0;
    video_rect rect_{};
    uint32_t display_width_ = 0;
    uint32_t display_height_ = 0;
    std::vector<uint8_t> pending_;  // the newest frame not drawn yet
    bool has_pending_ = false;
    std::thread thread_;
    std::vector<std::thread> ended_;
};

// One per process, never destroyed (its thread may still run at exit).
overlay_view& the_view();

} // namespace kdxsim
