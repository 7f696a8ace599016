// The audio output's life cycle, buffers and queue.
#include "board/sim/audio_out.h"

#include "board/sim/board.h"

#include <algorithm>

namespace kdxsim {
namespace {

uint32_t bytes_to_play(const AudioBufferHeader& header)
{
    return std::min(header.dwBufferLength, header.dwBytesFilled);
}

} // namespace

std::string audio_out::begun(uint16_t h) const
{
    return unless_done(usable(h), wave_.begun, "no format has been begun (kdx_AudioPlay_Begin)");
}

outcome audio_out::close(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (running_)
        return refused("the output is running (kdx_AudioPlay_Stop first)");
    if (wave_.begun)
        return refused("the format is still begun (kdx_AudioPlay_End first)");
    if (!prepared_.empty())
        return refused(std::to_string(prepared_.size()) + " buffers are still prepared");
    handle_.close();
    return taken();
}

outcome audio_out::prepare(uint16_t h, AudioBufferHeader* header)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return prepared_.add(header);
}

outcome audio_out::unprepare(uint16_t h, AudioBufferHeader* header)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return prepared_.remove(header);
}

outcome audio_out::begin(uint16_t h, const wave_format* format, uint32_t reserved1, uint32_t reserved2)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    outcome begun_now = wave_.begin(format, reserved1, reserved2, false);
    if (begun_now.why.empty())
        board_.tracer.audio_begin(wave_.format);
    return begun_now;
}

outcome audio_out::add_buffer(uint16_t h, AudioBufferHeader* header)
{
    if (std::string problem = begun(h); !problem.empty())
        return refused(problem);
    outcome queued = prepared_.queue(header, [header](const registered_memory& buffer) -> std::string {
        uint32_t bytes = bytes_to_play(*header);
        if (bytes > buffer.size)
            return std::to_string(bytes) + " bytes to play exceed the " + std::to_string(buffer.size) +
                   " bytes prepared";
        if (!header->pData)
            return "the header names no buffer";
        return {};
    });
    if (!queued.why.empty())
        return queued;
    const bool was_empty = queue_.empty();
    queue_.push_back({header, header->pData, bytes_to_play(*header)});
    if (running_ && starved_) {
        starved_ = false;
        ++board_.count.audio_underruns;
    }
    // At full speed a running output plays the buffer at once, inside the
    // call; a queue with a head waits for the head's end anyway.
    if (board_.config.speed.max && running_)
        step(sim_clock::now());
    else if (was_empty)
        worker_.wake();
    return queued;
}

outcome audio_out::update(uint16_t h, AudioBufferHeader* header)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return prepared_.update(header);
}

outcome audio_out::end(uint16_t h)
{
    if (std::string problem = begun(h); !problem.empty())
        return refused(problem);
    if (running_)
        return refused("the output is running (kdx_AudioPlay_Stop first)");
    flush_queue();
    wave_.begun = false;
    return taken();
}

// Queued buffers go back to the host as done, not played.
void audio_out::flush_queue()
{
    for (const queued_buffer& buffer : queue_)
        prepared_.at(buffer.header).hand_back();
    queue_.clear();
    head_playing_ = false;
    head_left_.reset();
    worker_.wake();
}

void audio_out::shut_down()
{
    worker_.stop(board_.lock());
    running_ = false;
    flush_queue();
    prepared_.clear();
    wave_.begun = false;
    handle_.close();
}

} // namespace kdxsim
