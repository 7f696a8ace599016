// The audio output's life cycle, buffers and queue.
#include "board/sim/audio_out.h"

#include "board/sim/board.h"
#include "board/sim/handles.h"
#include "board/sim/pcm.h"

namespace kdxsim {

std::string audio_out::usable(uint16_t h) const { return handle_problem(h, unit_id::audio_out, open_); }

std::string audio_out::begun(uint16_t h) const
{
    std::string problem = usable(h);
    if (problem.empty() && !begun_)
        problem = "no format has been begun (kdx_AudioPlay_Begin)";
    return problem;
}

outcome audio_out::open(uint32_t reserved)
{
    if (reserved != 0)
        return refused("the argument must be 0");
    if (open_)
        return refused("the audio output is already open");
    open_ = true;
    return taken(uint16_t(unit_id::audio_out));
}

outcome audio_out::close(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (running_)
        return refused("the output is running (kdx_AudioPlay_Stop first)");
    if (begun_)
        return refused("the format is still begun (kdx_AudioPlay_End first)");
    if (!prepared_.empty())
        return refused(std::to_string(prepared_.size()) + " buffers are still prepared");
    open_ = false;
    return taken();
}

outcome audio_out::prepare(uint16_t h, AudioBufferHeader* header)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (!header)
        return refused("no header");
    if (!header->pData || header->dwBufferLength == 0)
        return refused("the header names no buffer");
    if (prepared_.count(header))
        return refused("the header is already prepared");
    prepared_.emplace(header, prepared_header{header->dwBufferLength});
    return taken();
}

outcome audio_out::unprepare(uint16_t h, AudioBufferHeader* header)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    auto found = prepared_.find(header);
    if (found == prepared_.end())
        return refused("the header is not prepared");
    if (found->second.queued)
        return refused("the buffer is still queued");
    prepared_.erase(found);
    return taken();
}

outcome audio_out::begin(uint16_t h, const wave_format* format, uint32_t reserved1, uint32_t reserved2)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (begun_)
        return refused("a format is already begun");
    if (reserved1 != 0 || reserved2 != 0)
        return refused("the last two arguments must be 0");
    if (std::string problem = format_problem(format, false); !problem.empty())
        return refused(problem);
    format_ = *format;
    begun_ = true;
    board_.tracer.audio_begin(format_);
    return taken();
}

outcome audio_out::add_buffer(uint16_t h, AudioBufferHeader* header)
{
    if (std::string problem = begun(h); !problem.empty())
        return refused(problem);
    auto found = prepared_.find(header);
    if (found == prepared_.end())
        return refused("the header is not prepared");
    prepared_header& buffer = found->second;
    if (buffer.queued)
        return refused("the buffer is already queued");
    uint32_t bytes = std::min(header->dwBufferLength, header->dwBytesFilled);
    if (bytes > buffer.capacity)
        return refused(std::to_string(bytes) + " bytes to play exceed the " + std::to_string(buffer.capacity) +
                       " bytes prepared");
    if (!header->pData)
        return refused("the header names no buffer");
    buffer.queued = true;
    buffer.done = false;
    queue_.push_back({header, header->pData, bytes});
    if (running_ && starved_) {
        starved_ = false;
        ++board_.count.audio_underruns;
    }
    return taken();
}

outcome audio_out::update(uint16_t h, AudioBufferHeader* header)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    auto found = prepared_.find(header);
    if (found == prepared_.end())
        return refused("the header is not prepared");
    header->dwFlags = (header->dwFlags & ~kdx_buffer_done) | (found->second.done ? kdx_buffer_done : 0);
    return taken();
}

outcome audio_out::end(uint16_t h)
{
    if (std::string problem = begun(h); !problem.empty())
        return refused(problem);
    if (running_)
        return refused("the output is running (kdx_AudioPlay_Stop first)");
    flush_queue();
    begun_ = false;
    return taken();
}

// Queued buffers go back to the host as done, not played.
void audio_out::flush_queue()
{
    for (const queued_buffer& buffer : queue_) {
        prepared_header& header = prepared_.at(buffer.header);
        header.queued = false;
        header.done = true;
    }
    queue_.clear();
    head_playing_ = false;
    head_left_.reset();
}

void audio_out::shut_down()
{
    worker_.stop(board_.lock());
    running_ = false;
    flush_queue();
    prepared_.clear();
    begun_ = false;
    open_ = false;
}

} // namespace kdxsim
