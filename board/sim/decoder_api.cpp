// The decoder's entry points.
#include "board/kdx.h"
#include "board/sim/board.h"
#include "board/sim/describe.h"

using kdxsim::board;
using kdxsim::join_arguments;
using kdxsim::run_call;

namespace {

uint32_t decoder_call(const char* name, uint16_t h, kdxsim::outcome (kdxsim::decoder::*op)(uint16_t))
{
    return run_call(name, std::to_string(h), true, [&](board& b) { return (b.decoder_unit.*op)(h); });
}

} // namespace

extern "C" {

uint16_t VADIRU_STDCALL kdx_Decoder_Open(uint32_t reserved)
{
    return uint16_t(run_call("kdx_Decoder_Open", std::to_string(reserved), true,
                             [&](board& b) { return b.decoder_unit.open(reserved); }));
}

uint32_t VADIRU_STDCALL kdx_Decoder_Init(uint16_t h, const decoder_init_params* parameters)
{
    return run_call("kdx_Decoder_Init", join_arguments({std::to_string(h), kdxsim::describe_init(parameters)}), true,
                    [&](board& b) { return b.decoder_unit.init(h, parameters); });
}

uint32_t VADIRU_STDCALL kdx_Decoder_PrepareCache(uint16_t h, VideoBufferHeader* cache)
{
    return run_call("kdx_Decoder_PrepareCache", join_arguments({std::to_string(h), kdxsim::describe_memory(cache)}), true,
                    [&](board& b) { return b.decoder_unit.register_memory(h, cache, kdxsim::decoder::kind::cache); });
}

uint32_t VADIRU_STDCALL kdx_Decoder_UnprepareCache(uint16_t h, VideoBufferHeader* cache)
{
    return run_call("kdx_Decoder_UnprepareCache", join_arguments({std::to_string(h), kdxsim::describe_memory(cache)}),
                    true,
                    [&](board& b) { return b.decoder_unit.unregister_memory(h, cache, kdxsim::decoder::kind::cache); });
}

uint32_t VADIRU_STDCALL kdx_Decoder_AddBuffer(uint16_t h, VideoBufferHeader* buffer)
{
    return run_call("kdx_Decoder_AddBuffer", join_arguments({std::to_string(h), kdxsim::describe_frame(buffer)}), true,
                    [&](board& b) { return b.decoder_unit.add_buffer(h, buffer); });
}

uint32_t VADIRU_STDCALL kdx_Decoder_StreamStart(uint16_t h)
{
    return decoder_call("kdx_Decoder_StreamStart", h, &kdxsim::decoder::stream_start);
}

uint32_t VADIRU_STDCALL kdx_Decoder_StreamStop(uint16_t h)
{
    return decoder_call("kdx_Decoder_StreamStop", h, &kdxsim::decoder::stream_stop);
}

uint32_t VADIRU_STDCALL kdx_Decoder_StreamReset(uint16_t h)
{
    return decoder_call("kdx_Decoder_StreamReset", h, &kdxsim::decoder::stream_reset);
}

uint32_t VADIRU_STDCALL kdx_Decoder_StillPlaying(uint16_t h)
{
    return decoder_call("kdx_Decoder_StillPlaying", h, &kdxsim::decoder::still_playing);
}

uint32_t VADIRU_STDCALL kdx_Decoder_GetDroppedFrames(uint16_t h)
{
    return decoder_call("kdx_Decoder_GetDroppedFrames", h, &kdxsim::decoder::dropped_frames);
}

uint32_t VADIRU_STDCALL kdx_Decoder_Fini(uint16_t h) { return decoder_call("kdx_Decoder_Fini", h, &kdxsim::decoder::fini); }

uint32_t VADIRU_STDCALL kdx_Decoder_Close(uint16_t h)
{
    return decoder_call("kdx_Decoder_Close", h, &kdxsim::decoder::close);
}

} // extern "C"
