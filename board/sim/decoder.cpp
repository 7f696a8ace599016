// The decoder's life cycle, registrations and queue.
#include "board/sim/decoder.h"

#include "board/sim/board.h"
#include "board/sim/handles.h"

namespace kdxsim {

decoder::decoder(board& owner)
    : video_unit(owner, unit_id::decoder, "the decoder is not initialised (kdx_Decoder_Init)")
{
}

// Registrations stay: the library keeps its one-time caches registered
// across sessions.
outcome decoder::close(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (running_)
        return refused("the stream is running (kdx_Decoder_StreamStop first)");
    flush_queue();
    initialised_ = false;
    handle_.close();
    return taken();
}

outcome decoder::init(uint16_t h, const decoder_init_params* parameters)
{
    if (std::string problem = init_problem(h, parameters != nullptr); !problem.empty())
        return refused(problem);
    initialised_ = true;
    dropped_ = 0;
    missed_ = 0;
    return taken();
}

// A stream still running stops: the library's stop drain may start the
// stream again while its playback thread ends the decoder.
outcome decoder::fini(uint16_t h)
{
    if (std::string problem = ready(h); !problem.empty())
        return refused(problem);
    worker_.stop(board_.lock());
    running_ = false;
    flush_queue();
    initialised_ = false;
    return taken();
}

// The decoder's handle is valid while the decoder is closed: registrations
// belong to the card.
outcome decoder::register_memory(uint16_t h, VideoBufferHeader* header, kind how)
{
    if (std::string problem = handle_problem(h, unit_id::decoder, true); !problem.empty())
        return refused(problem);
    return registered_.add(header, registration{{}, how});
}

outcome decoder::unregister_memory(uint16_t h, VideoBufferHeader* header, kind how)
{
    if (std::string problem = handle_problem(h, unit_id::decoder, true); !problem.empty())
        return refused(problem);
    return registered_.remove(header, [how](const registration& memory) -> std::string {
        if (memory.how == how)
            return {};
        return how == kind::cache ? "the header was registered by kdx_PrepareBuffer"
                                  : "the header was registered by kdx_Decoder_PrepareCache";
    });
}

outcome decoder::add_buffer(uint16_t h, VideoBufferHeader* header)
{
    if (std::string problem = ready(h); !problem.empty())
        return refused(problem);
    outcome queued = registered_.queue(header, [header](const registration& memory) -> std::string {
        if (header->dwOffset < memory.size && header->dwLength <= memory.size)
            return {};
        return "offset " + std::to_string(header->dwOffset) + " and length " + std::to_string(header->dwLength) +
               " do not fit the registered " + std::to_string(memory.size) + " bytes";
    });
    if (!queued.why.empty())
        return queued;
    const bool was_empty = queue_.empty();
    queue_.push_back({header, header->dwOffset, header->dwLength});
    // At full speed a running stream shows the frame at once, inside the
    // call, so that no thread wakes for it; in real time the stream's thread
    // sleeps without a time while nothing is queued.
    if (board_.config.speed.max && running_)
        step(sim_clock::now());
    else if (was_empty)
        worker_.wake();
    return queued;
}

outcome decoder::update(uint16_t h, VideoBufferHeader* header)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return registered_.update(header);
}

outcome decoder::still_playing(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return taken(queue_.empty() ? 0 : 1);
}

outcome decoder::dropped_frames(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return taken(dropped_);
}

// The whole display unless set; a rectangle must lie inside the display.
outcome decoder::get_output_rect(uint16_t h, video_rect* rect)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (!rect)
        return refused("no rectangle");
    video_dimension display = dimension();
    *rect = rect_set_ ? rect_ : video_rect{0, 0, int32_t(display.dwWidth), int32_t(display.dwHeight)};
    return taken();
}

outcome decoder::set_output_rect(uint16_t h, const video_rect* rect)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (!rect)
        return refused("no rectangle");
    video_dimension display = dimension();
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > int32_t(display.dwWidth) || rect->bottom > int32_t(display.dwHeight))
        return refused("the rectangle does not lie inside the display of " + std::to_string(display.dwWidth) + " x " +
                       std::to_string(display.dwHeight));
    rect_ = *rect;
    rect_set_ = true;
    return taken();
}

// Queued frames go back to the host as done, not shown.
void decoder::flush_queue()
{
    for (const queued_frame& frame : queue_)
        registered_.at(frame.header).hand_back();
    queue_.clear();
    missed_ = 0;
    worker_.wake();
}

void decoder::shut_down()
{
    worker_.stop(board_.lock());
    running_ = false;
    flush_queue();
    registered_.clear();
    rect_set_ = false;
    reset_video();
}

} // namespace kdxsim
