// The audio input's format, buffers and queue.
#include "board/sim/audio_in.h"

#include "board/sim/board.h"
#include "board/sim/handles.h"
#include "board/sim/pcm.h"

namespace kdxsim {

std::string audio_in::usable(uint16_t h) const
{
    return handle_problem(h, unit_id::encoder, board_.encoder_unit.is_open());
}

std::string audio_in::begun(uint16_t h) const
{
    std::string problem = usable(h);
    if (problem.empty() && !begun_)
        problem = "no format has been begun (kdx_AudioCap_Begin)";
    return problem;
}

std::string audio_in::still_held() const
{
    if (begun_)
        return "audio capture is still begun (kdx_AudioCap_End first)";
    if (!registered_.empty())
        return std::to_string(registered_.size()) + " audio buffers are still registered";
    return {};
}

outcome audio_in::prepare(uint16_t h, capture_audio_desc* desc)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (!desc)
        return refused("no descriptor");
    if (!desc->pData || desc->dwCapacity == 0)
        return refused("the descriptor names no buffer");
    if (registered_.count(desc))
        return refused("the descriptor is already registered");
    registered_.emplace(desc, registration{desc->pData, desc->dwCapacity});
    return taken();
}

outcome audio_in::unprepare(uint16_t h, capture_audio_desc* desc)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    auto found = registered_.find(desc);
    if (found == registered_.end())
        return refused("the descriptor is not registered");
    if (found->second.queued)
        return refused("the buffer is still queued");
    registered_.erase(found);
    return taken();
}

outcome audio_in::begin(uint16_t h, const wave_format* format, uint32_t reserved1, uint32_t reserved2)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (begun_)
        return refused("a format is already begun");
    if (reserved1 != 0 || reserved2 != 0)
        return refused("the last two arguments must be 0");
    if (std::string problem = format_problem(format, true); !problem.empty())
        return refused(problem);
    format_ = *format;
    begun_ = true;
    samples_ = 0;
    return taken();
}

outcome audio_in::add_buffer(uint16_t h, capture_audio_desc* desc)
{
    if (std::string problem = begun(h); !problem.empty())
        return refused(problem);
    auto found = registered_.find(desc);
    if (found == registered_.end())
        return refused("the descriptor is not registered");
    registration& buffer = found->second;
    if (buffer.queued)
        return refused("the buffer is already queued");
    if (buffer.capacity < format_.nBlockAlign)
        return refused("the buffer holds no whole sample frame");
    bool was_empty = queue_.empty();
    buffer.queued = true;
    buffer.delivered = false;
    buffer.bytes = 0;
    queue_.push_back(desc);
    // Recording went on while no buffer was there: beyond the FIFO it is lost.
    if (running_ && was_empty && !board_.config.speed.max) {
        uint64_t due = samples_due(sim_clock::now());
        if (due > samples_ + format_.nSamplesPerSec / 100) {
            samples_ = due;
            ++board_.count.audio_overruns;
        }
    }
    return taken();
}

outcome audio_in::update(uint16_t h, capture_audio_desc* desc)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    auto found = registered_.find(desc);
    if (found == registered_.end())
        return refused("the descriptor is not registered");
    desc->dwBytes = found->second.bytes;
    desc->dwFlags = (desc->dwFlags & ~kdx_buffer_done) | (found->second.delivered ? kdx_buffer_done : 0);
    return taken();
}

outcome audio_in::end(uint16_t h)
{
    if (std::string problem = begun(h); !problem.empty())
        return refused(problem);
    if (running_)
        return refused("audio capture is running (kdx_AudioCap_Stop first)");
    flush_queue();
    begun_ = false;
    return taken();
}

void audio_in::flush_queue()
{
    for (capture_audio_desc* desc : queue_)
        registered_.at(desc).queued = false;
    queue_.clear();
}

void audio_in::shut_down()
{
    worker_.stop(board_.lock());
    running_ = false;
    flush_queue();
    registered_.clear();
    begun_ = false;
}

} // namespace kdxsim
