// The audio output: plays queued buffers in order at the format's rate. A
// buffer plays min(dwBufferLength, dwBytesFilled) bytes. Every member is
// called with the board's lock held.
#pragma once

#include "board/records.h"
#include "board/sim/begun_format.h"
#include "board/sim/handles.h"
#include "board/sim/outcome.h"
#include "board/sim/registry.h"
#include "board/sim/worker.h"

#include <deque>
#include <optional>

namespace kdxsim {

class board;

class audio_out {
public:
    explicit audio_out(board& owner) : board_(owner) {}

    outcome open(uint32_t reserved) { return handle_.open(reserved); }
    outcome close(uint16_t h);
    outcome prepare(uint16_t h, AudioBufferHeader* header);
    outcome unprepare(uint16_t h, AudioBufferHeader* header);
    outcome begin(uint16_t h, const wave_format* format, uint32_t reserved1, uint32_t reserved2);
    outcome add_buffer(uint16_t h, AudioBufferHeader* header);
    outcome update(uint16_t h, AudioBufferHeader* header);
    outcome start(uint16_t h);
    outcome stop(uint16_t h);
    outcome reset(uint16_t h);
    outcome end(uint16_t h);

    // Its stream steps again now (a setting changed).
    void wake() { worker_.wake(); }
    // In real time, inside a call: whether the head buffer has played out
    // since the output last stepped, and stepping it to now.
    bool due(sim_clock::time_point now) const;
    void catch_up(sim_clock::time_point now) { step(now); }
    void shut_down();

    bool is_open() const { return handle_.is_open(); }
    uint32_t prepared() const { return uint32_t(prepared_.size()); }

private:
    struct queued_buffer {
        AudioBufferHeader* header;
        const uint8_t* data;
        uint32_t bytes;
    };

    std::string usable(uint16_t h) const { return handle_.usable(h); }
    std::string begun(uint16_t h) const;
    sim_clock::duration playing_time(uint32_t bytes) const;
    sim_clock::time_point step(sim_clock::time_point now);
    void finish_head();
    void flush_queue();

    board& board_;
    unit_handle handle_{unit_id::audio_out};
    begun_format wave_;
    bool running_ = false;
    // The size is dwBufferLength when prepared.
    registry<AudioBufferHeader, registered_memory> prepared_{
        {"header", "prepared", "buffer", "the buffer", "the buffer is still queued"}};
    std::deque<queued_buffer> queue_;
    bool starved_ = false;  // running with nothing to play: the next buffer is late
    bool head_playing_ = false;
    sim_clock::time_point head_end_;
    std::optional<sim_clock::duration> head_left_;  // of a head buffer a stop interrupted
    stream_worker worker_;
};

} // namespace kdxsim
