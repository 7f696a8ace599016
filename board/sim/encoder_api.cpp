// The entry points of the encoder and of the audio input on its handle.
#include "board/kdx.h"
#include "board/sim/board.h"
#include "board/sim/describe.h"

using kdxsim::board;
using kdxsim::join_arguments;
using kdxsim::run_call;

namespace {

uint32_t encoder_call(const char* name, uint16_t h, kdxsim::outcome (kdxsim::encoder::*op)(uint16_t))
{
    return run_call(name, std::to_string(h), true, [&](board& b) { return (b.encoder_unit.*op)(h); });
}

uint32_t input_call(const char* name, uint16_t h, kdxsim::outcome (kdxsim::audio_in::*op)(uint16_t))
{
    return run_call(name, std::to_string(h), true, [&](board& b) { return (b.audio_input.*op)(h); });
}

uint32_t input_desc_call(const char* name, uint16_t h, capture_audio_desc* desc,
                         kdxsim::outcome (kdxsim::audio_in::*op)(uint16_t, capture_audio_desc*))
{
    return run_call(name, join_arguments({std::to_string(h), kdxsim::describe_capture(desc)}), true,
                    [&](board& b) { return (b.audio_input.*op)(h, desc); });
}

} // namespace

extern "C" {

uint16_t VADIRU_STDCALL kdx_Encoder_Open(uint32_t reserved)
{
    return uint16_t(run_call("kdx_Encoder_Open", std::to_string(reserved), true,
                             [&](board& b) { return b.encoder_unit.open(reserved); }));
}

uint32_t VADIRU_STDCALL kdx_Encoder_Init(uint16_t h, const encoder_init_params* parameters)
{
    return run_call("kdx_Encoder_Init", join_arguments({std::to_string(h), kdxsim::describe_init(parameters)}), true,
                    [&](board& b) { return b.encoder_unit.init(h, parameters); });
}

uint32_t VADIRU_STDCALL kdx_Encoder_AddBuffer(uint16_t h, capture_video_desc* buffer)
{
    return run_call("kdx_Encoder_AddBuffer", join_arguments({std::to_string(h), kdxsim::describe_capture(buffer)}), true,
                    [&](board& b) { return b.encoder_unit.add_buffer(h, buffer); });
}

uint32_t VADIRU_STDCALL kdx_Encoder_StreamStart(uint16_t h)
{
    return encoder_call("kdx_Encoder_StreamStart", h, &kdxsim::encoder::stream_start);
}

uint32_t VADIRU_STDCALL kdx_Encoder_StreamStop(uint16_t h)
{
    return encoder_call("kdx_Encoder_StreamStop", h, &kdxsim::encoder::stream_stop);
}

uint32_t VADIRU_STDCALL kdx_Encoder_StreamReset(uint16_t h)
{
    return encoder_call("kdx_Encoder_StreamReset", h, &kdxsim::encoder::stream_reset);
}

uint32_t VADIRU_STDCALL kdx_Encoder_Fini(uint16_t h) { return encoder_call("kdx_Encoder_Fini", h, &kdxsim::encoder::fini); }

uint32_t VADIRU_STDCALL kdx_Encoder_Close(uint16_t h) { return encoder_call("kdx_Encoder_Close", h, &kdxsim::encoder::close); }

uint32_t VADIRU_STDCALL kdx_AudioCap_Prepare(uint16_t h, capture_audio_desc* buffer)
{
    return input_desc_call("kdx_AudioCap_Prepare", h, buffer, &kdxsim::audio_in::prepare);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_Unprepare(uint16_t h, capture_audio_desc* buffer)
{
    return input_desc_call("kdx_AudioCap_Unprepare", h, buffer, &kdxsim::audio_in::unprepare);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_Begin(uint16_t h, const wave_format* format, uint32_t reserved1, uint32_t reserved2)
{
    return run_call("kdx_AudioCap_Begin",
                    join_arguments({std::to_string(h), kdxsim::describe_format(format), std::to_string(reserved1),
                                    std::to_string(reserved2)}),
                    true, [&](board& b) { return b.audio_input.begin(h, format, reserved1, reserved2); });
}

uint32_t VADIRU_STDCALL kdx_AudioCap_AddBuffer(uint16_t h, capture_audio_desc* buffer)
{
    return input_desc_call("kdx_AudioCap_AddBuffer", h, buffer, &kdxsim::audio_in::add_buffer);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_Start(uint16_t h) { return input_call("kdx_AudioCap_Start", h, &kdxsim::audio_in::start); }

uint32_t VADIRU_STDCALL kdx_AudioCap_Stop(uint16_t h) { return input_call("kdx_AudioCap_Stop", h, &kdxsim::audio_in::stop); }

uint32_t VADIRU_STDCALL kdx_AudioCap_Reset(uint16_t h) { return input_call("kdx_AudioCap_Reset", h, &kdxsim::audio_in::reset); }

uint32_t VADIRU_STDCALL kdx_AudioCap_End(uint16_t h) { return input_call("kdx_AudioCap_End", h, &kdxsim::audio_in::end); }

} // extern "C"
