// The video entry points; they act on the decoder or the encoder, whichever
// the handle names.
#include "board/kdx.h"
#include "board/sim/handles.h"
#include "board/sim/unit_call.h"

using kdxsim::board;
using kdxsim::handle_call;
using kdxsim::outcome;
using kdxsim::refused;
using kdxsim::taken;

namespace {

// The open video unit h names, or null with why.
kdxsim::video_unit* video_unit_for(board& b, uint16_t h, std::string& why)
{
    kdxsim::video_unit* unit = nullptr;
    if (h == uint16_t(kdxsim::unit_id::decoder))
        unit = &b.decoder_unit;
    else if (h == uint16_t(kdxsim::unit_id::encoder))
        unit = &b.encoder_unit;
    else
        why = kdxsim::handle_problem(h, kdxsim::unit_id::decoder, true) + " (decoder or encoder wanted)";
    if (unit && !unit->is_open()) {
        why = kdxsim::handle_problem(h, kdxsim::unit_id(h), false);
        unit = nullptr;
    }
    return unit;
}

uint32_t video_call(const char* name, uint16_t h, const kdxsim::describer& arguments,
                    const std::function<outcome(kdxsim::video_unit&)>& op)
{
    return handle_call(name, h, arguments, [&](board& b) {
        std::string why;
        kdxsim::video_unit* unit = video_unit_for(b, h, why);
        return unit ? op(*unit) : refused(why);
    });
}

} // namespace

extern "C" {

uint16_t VADIRU_STDCALL kdx_GetVideoStandard(uint16_t h)
{
    return uint16_t(video_call("kdx_GetVideoStandard", h, kdxsim::nothing,
                               [](kdxsim::video_unit& unit) { return taken(unit.standard()); }));
}

uint32_t VADIRU_STDCALL kdx_SetVideoStandard(uint16_t h, uint16_t standard)
{
    return video_call("kdx_SetVideoStandard", h, kdxsim::show(standard),
                      [&](kdxsim::video_unit& unit) { return unit.set_standard(standard); });
}

uint32_t VADIRU_STDCALL kdx_GetVideoDimension(uint16_t h, video_dimension* out)
{
    return video_call("kdx_GetVideoDimension", h, kdxsim::nothing, [&](kdxsim::video_unit& unit) {
        if (!out)
            return refused("no record");
        *out = unit.dimension();
        return taken();
    });
}

uint32_t VADIRU_STDCALL kdx_GetMicroSecPerFrame(uint16_t h)
{
    return video_call("kdx_GetMicroSecPerFrame", h, kdxsim::nothing,
                      [](kdxsim::video_unit& unit) { return taken(unit.microseconds_per_frame()); });
}

// The simulated card has no renderer to block; the call log records the flag.
uint32_t VADIRU_STDCALL kdx_BlockRenderer(uint16_t h, uint32_t flag)
{
    return video_call("kdx_BlockRenderer", h, kdxsim::show(flag), [&](kdxsim::video_unit&) {
        return flag <= 1 ? taken() : refused("the flag must be 0 or 1");
    });
}

uint32_t VADIRU_STDCALL kdx_GetVideoOutputRect(uint16_t h, video_rect* rect)
{
    return handle_call("kdx_GetVideoOutputRect", h, kdxsim::nothing,
                       [&](board& b) { return b.decoder_unit.get_output_rect(h, rect); });
}

uint32_t VADIRU_STDCALL kdx_SetVideoOutputRect(uint16_t h, const video_rect* rect)
{
    return handle_call("kdx_SetVideoOutputRect", h, [&] { return kdxsim::describe_rect(rect); },
                       [&](board& b) { return b.decoder_unit.set_output_rect(h, rect); });
}

uint32_t VADIRU_STDCALL kdx_GetSetInput(uint16_t h, uint32_t selector, uint32_t value)
{
    return handle_call("kdx_GetSetInput", h,
                       [&] { return kdxsim::join_arguments({std::to_string(selector), std::to_string(value)}); },
                       [&](board& b) { return b.encoder_unit.set_input(h, selector); });
}

} // extern "C"
