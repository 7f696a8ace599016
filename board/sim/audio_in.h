// The audio input (on the encoder's handle): records the test signal of
// pcm.h at the format's rate into the host's queued buffers, each filled to
// its capacity in whole sample frames. Audio that finds no buffer queued is
// lost (the card's FIFO bridges 10 ms); in max mode the input waits instead.
// Every member is called with the board's lock held.
#pragma once

#include "board/records.h"
#include "board/sim/begun_format.h"
#include "board/sim/outcome.h"
#include "board/sim/registry.h"
#include "board/sim/worker.h"

#include <deque>

namespace kdxsim {

class board;

class audio_in {
public:
    explicit audio_in(board& owner) : board_(owner) {}

    outcome prepare(uint16_t h, capture_audio_desc* desc);
    outcome unprepare(uint16_t h, capture_audio_desc* desc);
    outcome begin(uint16_t h, const wave_format* format, uint32_t reserved1, uint32_t reserved2);
    outcome add_buffer(uint16_t h, capture_audio_desc* desc);
    outcome update(uint16_t h, capture_audio_desc* desc);
    outcome start(uint16_t h);
    outcome stop(uint16_t h);
    outcome reset(uint16_t h);
    outcome end(uint16_t h);

    // What keeps the encoder from closing, or empty.
    std::string still_held() const;
    // Its stream steps again now (a setting changed).
    void wake() { worker_.wake(); }
    void shut_down();

private:
    struct registration : registered_memory {
        uint32_t bytes = 0;  // delivered
    };

    std::string usable(uint16_t h) const;
    std::string begun(uint16_t h) const;
    uint64_t samples_due(sim_clock::time_point now) const;
    sim_clock::time_point time_of(uint64_t sample) const;
    sim_clock::time_point step(sim_clock::time_point now);
    void fill_head();
    void flush_queue();

    board& board_;
    begun_format wave_;
    bool running_ = false;
    registry<capture_audio_desc, registration> registered_{descriptor_words};
    std::deque<capture_audio_desc*> queue_;
    uint64_t samples_ = 0;  // sample frames recorded or lost since begin
    sim_clock::time_point started_;
    stream_worker worker_;
};

} // namespace kdxsim
