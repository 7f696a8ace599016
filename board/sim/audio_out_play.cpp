// The audio output's stream: the head buffer plays for its duration, the next
// starts where it ended. A stop keeps what is left of the head buffer.
#include "board/sim/board.h"
#include "board/sim/pcm.h"

namespace kdxsim {

outcome audio_out::start(uint16_t h)
{
    if (std::string problem = begun(h); !problem.empty())
        return refused(problem);
    if (running_)
        return taken();
    running_ = true;
    starved_ = false;
    worker_.start(board_.lock(), [this](std::unique_lock<std::mutex>&, const run_token&) {
        return backstop(step(sim_clock::now()), false);
    });
    return taken();
}

outcome audio_out::stop(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (head_playing_) {
        head_left_ = std::max(head_end_ - sim_clock::now(), sim_clock::duration::zero());
        head_playing_ = false;
    }
    worker_.stop(board_.lock());
    running_ = false;
    starved_ = false;
    return taken();
}

outcome audio_out::reset(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    flush_queue();
    return taken();
}

sim_clock::duration audio_out::playing_time(uint32_t bytes) const
{
    return board_time(pcm_microseconds(bytes, wave_.format), board_.config.speed);
}

sim_clock::time_point audio_out::step(sim_clock::time_point now)
{
    if (board_.config.speed.max) {
        while (!queue_.empty())
            finish_head();
        return never;
    }
    while (!queue_.empty()) {
        if (!head_playing_) {
            head_end_ = now + (head_left_ ? *head_left_ : playing_time(queue_.front().bytes));
            head_left_.reset();
            head_playing_ = true;
        }
        if (now < head_end_)
            return head_end_;
        sim_clock::time_point ended = head_end_;
        finish_head();
        if (!queue_.empty()) {
            head_end_ = ended + playing_time(queue_.front().bytes);
            head_playing_ = true;
        }
    }
    starved_ = true;
    return never;
}

bool audio_out::due(sim_clock::time_point now) const
{
    return running_ && !board_.config.speed.max && head_playing_ && now >= head_end_;
}

void audio_out::finish_head()
{
    queued_buffer buffer = queue_.front();
    queue_.pop_front();
    head_playing_ = false;
    board_.tracer.audio(buffer.data, buffer.bytes);
    ++board_.count.audio_buffers_played;
    board_.count.audio_bytes_played += buffer.bytes;
    prepared_.at(buffer.header).hand_back();
}

} // namespace kdxsim
