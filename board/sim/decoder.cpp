// The decoder's life cycle, registrations and queue.
#include "board/sim/decoder.h"

#include "board/sim/board.h"
#include "board/sim/handles.h"

namespace kdxsim {

// h names the decoder and it is open.
std::string decoder::usable(uint16_t h) const { return handle_problem(h, unit_id::decoder, open_); }

// ... and kdx_Decoder_Init has been done.
std::string decoder::ready(uint16_t h) const
{
    std::string problem = usable(h);
    if (problem.empty() && !initialised_)
        problem = "the decoder is not initialised (kdx_Decoder_Init)";
    return problem;
}

outcome decoder::open(uint32_t reserved)
{
    if (reserved != 0)
        return refused("the argument must be 0");
    if (open_)
        return refused("the decoder is already open");
    open_ = true;
    return taken(uint16_t(unit_id::decoder));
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
    open_ = false;
    return taken();
}

outcome decoder::init(uint16_t h, const decoder_init_params* parameters)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (!parameters)
        return refused("no parameters");
    if (running_)
        return refused("the stream is running");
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
    if (!header)
        return refused("no header");
    if (!header->pData || header->dwSize == 0)
        return refused("the header names no memory");
    if (registered_.count(header))
        return refused("the header is already registered");
    registered_.emplace(header, registration{how, header->pData, header->dwSize});
    return taken();
}

outcome decoder::unregister_memory(uint16_t h, VideoBufferHeader* header, kind how)
{
    if (std::string problem = handle_problem(h, unit_id::decoder, true); !problem.empty())
        return refused(problem);
    auto found = registered_.find(header);
    if (found == registered_.end())
        return refused("the header is not registered");
    if (found->second.how != how)
        return refused(how == kind::cache ? "the header was registered by kdx_PrepareBuffer"
                                          : "the header was registered by kdx_Decoder_PrepareCache");
    if (found->second.queued)
        return refused("the header's frame is still queued");
    registered_.erase(found);
    return taken();
}

outcome decoder::add_buffer(uint16_t h, VideoBufferHeader* header)
{
    if (std::string problem = ready(h); !problem.empty())
        return refused(problem);
    auto found = registered_.find(header);
    if (found == registered_.end())
        return refused("the header is not registered");
    registration& memory = found->second;
    if (memory.queued)
        return refused("the header is already queued");
    if (header->dwOffset >= memory.size || header->dwLength > memory.size)
        return refused("offset " + std::to_string(header->dwOffset) + " and length " +
                       std::to_string(header->dwLength) + " do not fit the registered " +
                       std::to_string(memory.size) + " bytes");
    memory.queued = true;
    memory.done = false;
    queue_.push_back({header, header->dwOffset, header->dwLength});
    return taken();
}

outcome decoder::update(uint16_t h, VideoBufferHeader* header)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    auto found = registered_.find(header);
    if (found == registered_.end())
        return refused("the header is not registered");
    header->dwFlags = (header->dwFlags & ~kdx_buffer_done) | (found->second.done ? kdx_buffer_done : 0);
    return taken();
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
    for (const queued_frame& frame : queue_) {
        registration& memory = registered_.at(frame.header);
        memory.queued = false;
        memory.done = true;
    }
    queue_.clear();
    missed_ = 0;
}

void decoder::shut_down()
{
    worker_.stop(board_.lock());
    running_ = false;
    flush_queue();
    registered_.clear();
    initialised_ = false;
    open_ = false;
    rect_set_ = false;
    reset_video();
}

} // namespace kdxsim
