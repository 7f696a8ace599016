// The audio input's format, buffers and queue.
#include "board/sim/audio_in.h"

#include "board/sim/board.h"
#include "board/sim/handles.h"

namespace kdxsim {

std::string audio_in::usable(uint16_t h) const
{
    return handle_problem(h, unit_id::encoder, board_.encoder_unit.is_open());
}

std::string audio_in::begun(uint16_t h) const
{
    return unless_done(usable(h), wave_.begun, "no format has been begun (kdx_AudioCap_Begin)");
}

std::string audio_in::still_held() const
{
    if (wave_.begun)
        return "audio capture is still begun (kdx_AudioCap_End first)";
    if (!registered_.empty())
        return std::to_string(registered_.size()) + " audio buffers are still registered";
    return {};
}

outcome audio_in::prepare(uint16_t h, capture_audio_desc* desc)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return registered_.add(desc);
}

outcome audio_in::unprepare(uint16_t h, capture_audio_desc* desc)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return registered_.remove(desc);
}

outcome audio_in::begin(uint16_t h, const wave_format* format, uint32_t reserved1, uint32_t reserved2)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    outcome begun_now = wave_.begin(format, reserved1, reserved2, true);
    if (begun_now.why.empty())
        samples_ = 0;
    return begun_now;
}

outcome audio_in::add_buffer(uint16_t h, capture_audio_desc* desc)
{
    if (std::string problem = begun(h); !problem.empty())
        return refused(problem);
    outcome queued = registered_.queue(desc, [this](const registration& buffer) -> std::string {
        return buffer.size < wave_.format.nBlockAlign ? "the buffer holds no whole sample frame" : "";
    });
    if (!queued.why.empty())
        return queued;
    bool was_empty = queue_.empty();
    registered_.at(desc).bytes = 0;
    queue_.push_back(desc);
    if (was_empty)
        worker_.wake();
    // Recording went on while no buffer was there: beyond the FIFO it is lost.
    if (running_ && was_empty && !board_.config.speed.max) {
        uint64_t due = samples_due(sim_clock::now());
        if (due > samples_ + wave_.format.nSamplesPerSec / 100) {
            samples_ = due;
            ++board_.count.audio_overruns;
        }
    }
    return queued;
}

outcome audio_in::update(uint16_t h, capture_audio_desc* desc)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return registered_.update(desc, [desc](const registration& buffer) { desc->dwBytes = buffer.bytes; });
}

outcome audio_in::end(uint16_t h)
{
    if (std::string problem = begun(h); !problem.empty())
        return refused(problem);
    if (running_)
        return refused("audio capture is running (kdx_AudioCap_Stop first)");
    flush_queue();
    wave_.begun = false;
    return taken();
}

void audio_in::flush_queue()
{
    for (capture_audio_desc* desc : queue_)
        registered_.at(desc).queued = false;
    queue_.clear();
    worker_.wake();
}

void audio_in::shut_down()
{
    worker_.stop(board_.lock());
    running_ = false;
    flush_queue();
    registered_.clear();
    wave_.begun = false;
}

} // namespace kdxsim
