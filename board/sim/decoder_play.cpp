// The decoder's stream: one frame per frame time, read from the registered
// memory (wrapping at its end), checked, traced and marked done.
//
// A frame time without a queued frame is an underrun only once the stream
// goes on: it is counted when the next frame comes while the stream still
// runs. A stream that holds its last frame as a still (the start-up frame,
// the end of a list) until it is stopped has dropped nothing.
#include "board/sim/board.h"
#include "board/sim/jpeg_check.h"
#include "board/sim/md5.h"
#include "board/sim/overlay_sink.h"

#include <cstring>
#include <vector>

namespace kdxsim {

outcome decoder::stream_start(uint16_t h)
{
    if (std::string problem = ready(h); !problem.empty())
        return refused(problem);
    board_.tracer.frame("START");
    if (running_)
        return taken();
    running_ = true;
    missed_ = 0;
    next_due_ = sim_clock::now() + board_time(microseconds_per_frame(), board_.config.speed);
    worker_.start(board_.lock(), [this](std::unique_lock<std::mutex>&, const run_token&) {
        return backstop(step(sim_clock::now()), overlay_sink_set());
    });
    return taken();
}

outcome decoder::stream_stop(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    board_.tracer.frame("STOP");
    worker_.stop(board_.lock());
    running_ = false;
    missed_ = 0;
    return taken();
}

outcome decoder::stream_reset(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    board_.tracer.frame("RESET");
    flush_queue();
    return taken();
}

sim_clock::time_point decoder::step(sim_clock::time_point now)
{
    if (board_.config.speed.max) {
        while (!queue_.empty() && !board_.stalled())
            show_next();
        return never;
    }
    while (now >= next_due_) {
        frame_time();
        next_due_ += board_time(microseconds_per_frame(), board_.config.speed);
    }
    // Frame times without a frame are counted when the next one comes.
    return queue_.empty() ? never : next_due_;
}

bool decoder::due(sim_clock::time_point now) const
{
    return running_ && !board_.config.speed.max && now >= next_due_;
}

void decoder::frame_time()
{
    if (board_.stalled())
        return;
    if (queue_.empty()) {
        ++missed_;
        return;
    }
    count_missed();
    show_next();
}

void decoder::count_missed()
{
    for (; missed_ > 0; --missed_) {
        ++dropped_;
        ++board_.count.video_underruns;
        board_.tracer.frame("UNDERRUN");
    }
}

// A frame that wraps at the end of the memory is joined; the check and the
// trace read others where they lie.
void decoder::show_next()
{
    queued_frame frame = queue_.front();
    queue_.pop_front();
    registration& memory = registered_.at(frame.header);
    const uint8_t* bytes = memory.data + frame.offset;
    size_t size = frame.length;
    uint32_t first = std::min(frame.length, memory.size - frame.offset);
    std::vector<uint8_t> joined;
    if (frame.length > first) {
        joined.resize(frame.length);
        std::memcpy(joined.data(), bytes, first);
        std::memcpy(joined.data() + first, memory.data, frame.length - first);
        bytes = joined.data();
    }

    ++board_.count.frames_shown;
    if (board_.tracer.enabled())
        board_.tracer.frame("F " + md5_hex(bytes, size) + " " + std::to_string(size));
    // The overlay's sink takes the frame as a vector: one copy unless joined,
    // and none when nobody draws.
    if (overlay_sink_set()) {
        if (joined.empty())
            joined.assign(bytes, bytes + size);
        overlay_frame_shown(joined, dimension());
    }
    // An empty frame (a dropped frame of a capture) repeats the picture.
    std::string problem = size == 0 ? "" : check_frame(bytes, size);
    if (problem.empty() && size != 0 && board_.config.decode) {
        decode_result decoded = decode_frame(bytes, size);
        if (decoded.status == decode_status::unavailable)
            ++board_.count.decode_unavailable;
        else if (decoded.status == decode_status::failed)
            problem = decoded.why;
    }
    if (!problem.empty()) {
        ++board_.count.decode_errors;
        board_.tracer.frame("DECODE_ERROR " + problem);
    }
    memory.hand_back();
}

} // namespace kdxsim
