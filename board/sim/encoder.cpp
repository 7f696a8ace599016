// The encoder's life cycle, settings and buffers.
#include "board/sim/encoder.h"

#include "board/sim/board.h"
#include "board/sim/handles.h"

#include <algorithm>

namespace kdxsim {
namespace {

constexpr uint32_t max_width = 768;        // PAL square pixels
constexpr uint32_t max_field_lines = 288;

// The JPEG quality that lands near the byte target on the simulator's pictures.
int quality_for(uint32_t target_bytes, uint32_t width, uint32_t height)
{
    double bits_per_pixel = double(target_bytes) * 8 / (double(width) * height);
    return std::clamp(int(40 + 25 * bits_per_pixel), 20, 95);
}

} // namespace

encoder::encoder(board& owner)
    : video_unit(owner, unit_id::encoder, "the encoder is not initialised (kdx_Encoder_Init)")
{
}

outcome encoder::close(uint16_t h)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (running_)
        return refused("the stream is running (kdx_Encoder_StreamStop first)");
    if (initialised_)
        return refused("the encoder is still initialised (kdx_Encoder_Fini first)");
    if (!registered_.empty())
        return refused(std::to_string(registered_.size()) + " video buffers are still registered");
    if (std::string problem = board_.audio_input.still_held(); !problem.empty())
        return refused(problem);
    handle_.close();
    return taken();
}

// The capture window is in field lines; a frame holds both fields unless
// bHalfSize asks for one.
outcome encoder::init(uint16_t h, const encoder_init_params* parameters)
{
    if (std::string problem = init_problem(h, parameters != nullptr); !problem.empty())
        return refused(problem);
    auto width = int64_t(int32_t(parameters->dwRight)) - int32_t(parameters->dwLeft);
    auto lines = int64_t(int32_t(parameters->dwBottom)) - int32_t(parameters->dwTop);
    if (int32_t(parameters->dwLeft) < 0 || int32_t(parameters->dwTop) < 0 || width <= 0 || lines <= 0 ||
        width > max_width || lines > max_field_lines)
        return refused("the capture window is empty or larger than " + std::to_string(max_width) + " x " +
                       std::to_string(max_field_lines) + " field lines");
    if (parameters->dwFieldBytes == 0)
        return refused("no byte target");
    bool one_field = parameters->bHalfSize != 0;
    picture_.width = uint32_t(width);
    picture_.height = uint32_t(one_field ? lines : 2 * lines);
    picture_.polarity = one_field ? 0 : standard() == kdx_standard_pal ? 1 : 2;
    picture_.quality = quality_for(parameters->dwFieldBytes * (one_field ? 1 : 2), picture_.width, picture_.height);
    initialised_ = true;
    slot_ = 0;
    return taken();
}

outcome encoder::fini(uint16_t h)
{
    if (std::string problem = ready(h); !problem.empty())
        return refused(problem);
    if (running_)
        return refused("the stream is running");
    flush_queue();
    initialised_ = false;
    return taken();
}

outcome encoder::register_desc(uint16_t h, capture_video_desc* desc)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return registered_.add(desc);
}

outcome encoder::unregister_desc(uint16_t h, capture_video_desc* desc)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return registered_.remove(desc);
}

outcome encoder::add_buffer(uint16_t h, capture_video_desc* desc)
{
    if (std::string problem = ready(h); !problem.empty())
        return refused(problem);
    outcome queued = registered_.queue(desc);
    if (queued.why.empty()) {
        registration& buffer = registered_.at(desc);
        buffer.bytes = 0;
        buffer.time = 0;
        // In real time the stream steps at its frame times anyway.
        if (queue_.empty() && board_.config.speed.max)
            worker_.wake();
        queue_.push_back(desc);
    }
    return queued;
}

outcome encoder::update(uint16_t h, capture_video_desc* desc)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    return registered_.update(desc, [desc](const registration& buffer) {
        desc->dwBytes = buffer.bytes;
        desc->dwTime = buffer.time;
    });
}

// The simulated card has one picture for every input; the call log records
// the setting.
outcome encoder::set_input(uint16_t h, uint32_t selector)
{
    if (std::string problem = usable(h); !problem.empty())
        return refused(problem);
    if (selector != kdx_input_selector_1 && selector != kdx_input_selector_2)
        return refused("unknown selector " + std::to_string(selector));
    return taken();
}

// Queued buffers come back empty, not delivered.
void encoder::flush_queue()
{
    for (capture_video_desc* desc : queue_)
        registered_.at(desc).queued = false;
    queue_.clear();
    worker_.wake();
}

void encoder::shut_down()
{
    worker_.stop(board_.lock());
    running_ = false;
    flush_queue();
    registered_.clear();
    reset_video();
}

} // namespace kdxsim
