// The audio input's stream: a buffer is delivered once the board has
// recorded its capacity, counted from the start of recording.
#include "board/sim/board.h"
#include "board/sim/pcm.h"

namespace kdxsim {

outcome audio_in::start(uint16_t h)
{
    if (std::string problem = begun(h); !problem.empty())
        return refused(problem);
    if (running_)
        return taken();
    running_ = true;
    started_ = sim_clock::now() - board_time(samples_ * 1000000 / wave_.format.nSamplesPerSec, board_.config.speed);
    worker_.start(board_.lock(), [this](std::unique_lock<std::mutex>&, const run_token&) { return step(sim_clock::now()); });
    return taken();
}

outcome audio_in::stop(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    worker_.stop(board_.lock());
    running_ = false;
    return taken();
}

outcome audio_in::reset(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    flush_queue();
    samples_ = 0;
    started_ = sim_clock::now();
    return taken();
}

uint64_t audio_in::samples_due(sim_clock::time_point now) const
{
    return board_microseconds(now - started_, board_.config.speed) * wave_.format.nSamplesPerSec / 1000000;
}

sim_clock::time_point audio_in::time_of(uint64_t sample) const
{
    return started_ + board_time(sample * 1000000 / wave_.format.nSamplesPerSec, board_.config.speed);
}

sim_clock::time_point audio_in::step(sim_clock::time_point now)
{
    while (!queue_.empty()) {
        uint64_t frames = registered_.at(queue_.front()).size / wave_.format.nBlockAlign;
        if (!board_.config.speed.max && now < time_of(samples_ + frames))
            return time_of(samples_ + frames);
        fill_head();
    }
    return never;
}

void audio_in::fill_head()
{
    registration& buffer = registered_.at(queue_.front());
    queue_.pop_front();
    uint32_t frames = buffer.size / wave_.format.nBlockAlign;
    fill_test_signal(buffer.data, samples_, frames, wave_.format);
    samples_ += frames;
    buffer.bytes = frames * wave_.format.nBlockAlign;
    buffer.hand_back();
    board_.count.audio_bytes_captured += buffer.bytes;
}

} // namespace kdxsim
