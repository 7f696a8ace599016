// The decoder's entry points.
#include "board/kdx.h"
#include "board/sim/unit_call.h"

using kdxsim::board;
using kdxsim::decoder;
using kdxsim::handle_call;
using kdxsim::unit_call;

extern "C" {

uint16_t VADIRU_STDCALL kdx_Decoder_Open(uint32_t reserved)
{
    return kdxsim::open_call("kdx_Decoder_Open", &board::decoder_unit, reserved);
}

uint32_t VADIRU_STDCALL kdx_Decoder_Init(uint16_t h, const decoder_init_params* parameters)
{
    return unit_call("kdx_Decoder_Init", &board::decoder_unit, &decoder::init, h, parameters,
                     kdxsim::describe_init);
}

uint32_t VADIRU_STDCALL kdx_Decoder_PrepareCache(uint16_t h, VideoBufferHeader* cache)
{
    return handle_call("kdx_Decoder_PrepareCache", h, [&] { return kdxsim::describe_memory(cache); },
                       [&](board& b) { return b.decoder_unit.register_memory(h, cache, decoder::kind::cache); });
}

uint32_t VADIRU_STDCALL kdx_Decoder_UnprepareCache(uint16_t h, VideoBufferHeader* cache)
{
    return handle_call("kdx_Decoder_UnprepareCache", h, [&] { return kdxsim::describe_memory(cache); },
                       [&](board& b) { return b.decoder_unit.unregister_memory(h, cache, decoder::kind::cache); });
}

uint32_t VADIRU_STDCALL kdx_Decoder_AddBuffer(uint16_t h, VideoBufferHeader* buffer)
{
    return unit_call("kdx_Decoder_AddBuffer", &board::decoder_unit, &decoder::add_buffer, h, buffer,
                     kdxsim::describe_frame);
}

uint32_t VADIRU_STDCALL kdx_Decoder_StreamStart(uint16_t h)
{
    return unit_call("kdx_Decoder_StreamStart", &board::decoder_unit, &decoder::stream_start, h);
}

uint32_t VADIRU_STDCALL kdx_Decoder_StreamStop(uint16_t h)
{
    return unit_call("kdx_Decoder_StreamStop", &board::decoder_unit, &decoder::stream_stop, h);
}

uint32_t VADIRU_STDCALL kdx_Decoder_StreamReset(uint16_t h)
{
    return unit_call("kdx_Decoder_StreamReset", &board::decoder_unit, &decoder::stream_reset, h);
}

uint32_t VADIRU_STDCALL kdx_Decoder_StillPlaying(uint16_t h)
{
    return unit_call("kdx_Decoder_StillPlaying", &board::decoder_unit, &decoder::still_playing, h);
}

uint32_t VADIRU_STDCALL kdx_Decoder_GetDroppedFrames(uint16_t h)
{
    return unit_call("kdx_Decoder_GetDroppedFrames", &board::decoder_unit, &decoder::dropped_frames, h);
}

uint32_t VADIRU_STDCALL kdx_Decoder_Fini(uint16_t h)
{
    return unit_call("kdx_Decoder_Fini", &board::decoder_unit, &decoder::fini, h);
}

uint32_t VADIRU_STDCALL kdx_Decoder_Close(uint16_t h)
{
    return unit_call("kdx_Decoder_Close", &board::decoder_unit, &decoder::close, h);
}

} // extern "C"
