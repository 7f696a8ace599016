// The decoder: shows queued frames, one per frame time of the video
// standard, read from registered memory by offset and length. Every member
// is called with the board's lock held.
#pragma once

#include "board/sim/outcome.h"
#include "board/sim/registry.h"
#include "board/sim/video_unit.h"
#include "board/sim/worker.h"

#include <deque>

namespace kdxsim {

class decoder : public video_unit {
public:
    // kdx_Decoder_PrepareCache registers memory for frames; kdx_PrepareBuffer
    // a buffer (the scrubbing buffer); each is undone by its own call.
    enum class kind { cache, buffer };

    explicit decoder(board& owner);

    bool streaming() const override { return running_; }

    outcome close(uint16_t h);
    outcome init(uint16_t h, const decoder_init_params* parameters);
    outcome fini(uint16_t h);
    outcome register_memory(uint16_t h, VideoBufferHeader* header, kind how);
    outcome unregister_memory(uint16_t h, VideoBufferHeader* header, kind how);
    outcome add_buffer(uint16_t h, VideoBufferHeader* header);
    outcome update(uint16_t h, VideoBufferHeader* header);
    outcome stream_start(uint16_t h);
    outcome stream_stop(uint16_t h);
    outcome stream_reset(uint16_t h);
    outcome still_playing(uint16_t h);
    outcome dropped_frames(uint16_t h);
    outcome get_output_rect(uint16_t h, video_rect* rect);
    outcome set_output_rect(uint16_t h, const video_rect* rect);

    // Its stream steps again now (a setting changed).
    void wake() { worker_.wake(); }
    // In real time, inside a call: whether frame times have passed since
    // the stream last stepped, and stepping it to now.
    bool due(sim_clock::time_point now) const;
    void catch_up(sim_clock::time_point now) { step(now); }
    // kdx_GoodBye: everything stopped, closed and forgotten.
    void shut_down();

    // Memory registered, by either call (kdxsim_get_held).
    uint32_t registrations() const { return uint32_t(registered_.size()); }

private:
    struct registration : registered_memory {
        kind how = kind::cache;
    };
    struct queued_frame {
        VideoBufferHeader* header;
        uint32_t offset;
        uint32_t length;
    };

    sim_clock::time_point step(sim_clock::time_point now);
    void frame_time();
    void show_next();
    void count_missed();
    void flush_queue();

    bool running_ = false;
    registry<VideoBufferHeader, registration> registered_{
        {"header", "registered", "memory", "the header", "the header's frame is still queued"}};
    std::deque<queued_frame> queue_;
    uint32_t dropped_ = 0;  // underruns since kdx_Decoder_Init
    uint32_t missed_ = 0;   // frame times without a frame, counted when the next frame comes
    sim_clock::time_point next_due_;
    video_rect rect_{};
    bool rect_set_ = false;
    stream_worker worker_;
};

} // namespace kdxsim
