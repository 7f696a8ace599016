// The encoder's stream. Frame n is captured at n frame times after the stream
// began and delivered one frame time later; its capture time counts board
// time, so a dropped frame shows as a gap in the times.
#include "board/sim/board.h"

#include "clipmaker/mjpeg_frame.h"

#include <cstring>

namespace kdxsim {

outcome encoder::stream_start(uint16_t h)
{
    if (std::string problem = ready(h); !problem.empty())
        return refused(problem);
    if (running_)
        return taken();
    running_ = true;
    started_ = sim_clock::now() - board_time(uint64_t(slot_) * microseconds_per_frame(), board_.config.speed);
    worker_.start(board_.lock(), [this](std::unique_lock<std::mutex>& lock, const run_token& token) {
        return step(lock, token);
    });
    return taken();
}

outcome encoder::stream_stop(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    worker_.stop(board_.lock());
    running_ = false;
    return taken();
}

outcome encoder::stream_reset(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    flush_queue();
    slot_ = 0;
    started_ = sim_clock::now();
    return taken();
}

sim_clock::time_point encoder::due(uint32_t slot) const
{
    return started_ + board_time((uint64_t(slot) + 1) * microseconds_per_frame(), board_.config.speed);
}

sim_clock::time_point encoder::step(std::unique_lock<std::mutex>& lock, const run_token& token)
{
    if (board_.config.speed.max) {
        if (queue_.empty())
            return never;
        capture_slot(lock, token);
        return sim_clock::now();
    }
    if (sim_clock::now() < due(slot_))
        return due(slot_);
    capture_slot(lock, token);
    return due(slot_);
}

// A frame is made without the lock: the host goes on meanwhile.
void encoder::capture_slot(std::unique_lock<std::mutex>& lock, const run_token& token)
{
    uint32_t slot = slot_++;
    uint32_t every = board_.config.drop_every;
    if ((every && (uint64_t(slot) + 1) % every == 0) || queue_.empty()) {
        ++board_.count.frames_dropped;
        return;
    }
    clipmaker::frame_spec params{picture_.width, picture_.height, slot, picture_.polarity, picture_.quality};
    if (!encodes_once(board_.config)) {
        lock.unlock();
        std::vector<uint8_t> frame = clipmaker::make_mjpeg_frame(params);
        lock.lock();
        if (token.current())
            deliver(frame, slot, false);
        return;
    }
    frames_.pad_to(board_.config.frame_bytes);
    if (!frames_.find(params, slot)) {
        clipmaker::frame_spec drawn = params;
        drawn.number = slot % frame_set::set_size;
        lock.unlock();
        std::vector<uint8_t> frame = clipmaker::make_mjpeg_frame(drawn);
        lock.lock();
        if (!token.current())
            return;
        frames_.keep(params, slot, std::move(frame));
    }
    const std::vector<uint8_t>* frame = frames_.find(params, slot);
    deliver(frame ? *frame : std::vector<uint8_t>{}, slot, true);
}

// renumbered: frame is one of the set, delivered with its comments naming slot.
void encoder::deliver(const std::vector<uint8_t>& frame, uint32_t slot, bool renumbered)
{
    if (queue_.empty() || frame.empty()) {
        ++board_.count.frames_dropped;
        return;
    }
    registration& buffer = registered_.at(queue_.front());
    size_t size = renumbered ? renumber_frame(frame, slot, buffer.data, buffer.size) : frame.size();
    if (size == 0 || size > buffer.size) {
        ++board_.count.frames_dropped;
        return;
    }
    queue_.pop_front();
    if (!renumbered)
        std::memcpy(buffer.data, frame.data(), frame.size());
    buffer.bytes = uint32_t(size);
    buffer.time = uint32_t(uint64_t(slot) * microseconds_per_frame() / 1000);
    buffer.hand_back();
    ++board_.count.frames_captured;
}

} // namespace kdxsim
