// What the positioning tests share: SetPosition called as a host calls it,
// the trace read from a mark on (the still a call showed, the frames and
// sound of the playback that followed), what the list should give from a
// list position on, and the audio index items as Prepare left them.
#pragma once

#include "playback/engine_harness.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine_test {

clip at_rate(clip c, uint32_t micro_sec_per_frame, uint32_t audio_rate);

// A test clock moved on whenever somebody waits on it, so that the engine's
// fixed sleeps (the still's polls and settling, the cue's pause) pass at once.
class ClockPump {
public:
    ClockPump();
    ~ClockPump();
    ClockPump(const ClockPump&) = delete;
    ClockPump& operator=(const ClockPump&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread mover_;
};

class PositionTest : public EngineTest {
protected:
    static uint32_t set_position(uint32_t unit, uint32_t value);
    static uint32_t position();
    // Where the trace files stand now.
    size_t frame_mark() const { return trace_lines("frames.txt").size(); }
    size_t audio_mark() const { return played_audio().size(); }
    // The last frame shown after mark ("md5 length"), when the stream was
    // stopped after it; empty when none.
    std::string still_since(size_t mark) const;
    std::vector<uint8_t> audio_since(size_t mark) const;
    // Every frame shown after mark ("md5 length"), in order.
    std::vector<std::string> shown_since(size_t mark) const;
    // What the list shows and plays from list position f to its end.
    std::vector<std::string> frames_from(uint32_t f) const;
    std::vector<uint8_t> audio_from(uint32_t f) const;
    // Every audio index item of the list, entry after entry.
    static std::vector<std::pair<uint32_t, uint32_t>> audio_items();
    static uint32_t count(uint32_t code);
};

} // namespace engine_test
