// The encoder: captures Motion-JPEG frames ("AVI1" form, the frame number in
// the picture and in a "vaDiru frame N" comment) at the frame rate of its
// video standard into the host's queued buffers, each encoded afresh or taken
// from a set encoded once (KDXSIM_ENCODE, frame_set.h). A frame time that finds no
// buffer queued loses its frame (in max mode the encoder waits instead), as
// does every KDXSIM_DROP_EVERY-th frame. Every member is called with the
// board's lock held.
#pragma once

#include "board/sim/frame_set.h"
#include "board/sim/outcome.h"
#include "board/sim/registry.h"
#include "board/sim/video_unit.h"
#include "board/sim/worker.h"

#include <deque>
#include <vector>

namespace kdxsim {

class encoder : public video_unit {
public:
    explicit encoder(board& owner);

    bool streaming() const override { return running_; }

    outcome close(uint16_t h);
    outcome init(uint16_t h, const encoder_init_params* parameters);
    outcome fini(uint16_t h);
    outcome register_desc(uint16_t h, capture_video_desc* desc);
    outcome unregister_desc(uint16_t h, capture_video_desc* desc);
    outcome add_buffer(uint16_t h, capture_video_desc* desc);
    outcome update(uint16_t h, capture_video_desc* desc);
    outcome stream_start(uint16_t h);
    outcome stream_stop(uint16_t h);
    outcome stream_reset(uint16_t h);
    outcome set_input(uint16_t h, uint32_t selector);

    // Its stream steps again now (a setting changed).
    void wake() { worker_.wake(); }
    void shut_down();

private:
    struct registration : registered_memory {
        uint32_t bytes = 0;  // of the delivered frame
        uint32_t time = 0;
    };
    struct picture {
        uint32_t width = 0;
        uint32_t height = 0;
        int polarity = 0;
        int quality = 0;
    };

    sim_clock::time_point step(std::unique_lock<std::mutex>& lock, const run_token& token);
    sim_clock::time_point due(uint32_t slot) const;
    void capture_slot(std::unique_lock<std::mutex>& lock, const run_token& token);
    void deliver(const std::vector<uint8_t>& frame, uint32_t slot, bool renumbered);
    void flush_queue();

    bool running_ = false;
    picture picture_;
    registry<capture_video_desc, registration> registered_{descriptor_words};
    std::deque<capture_video_desc*> queue_;
    uint32_t slot_ = 0;  // frame times since the stream began: the next frame's number
    sim_clock::time_point started_;
    frame_set frames_;  // KDXSIM_ENCODE=once
    stream_worker worker_;
};

} // namespace kdxsim
