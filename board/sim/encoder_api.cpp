// The entry points of the encoder and of the audio input on its handle.
#include "board/kdx.h"
#include "board/sim/unit_call.h"

using kdxsim::audio_in;
using kdxsim::board;
using kdxsim::describe_capture;
using kdxsim::encoder;
using kdxsim::unit_call;

extern "C" {

uint16_t VADIRU_STDCALL kdx_Encoder_Open(uint32_t reserved)
{
    return kdxsim::open_call("kdx_Encoder_Open", &board::encoder_unit, reserved);
}

uint32_t VADIRU_STDCALL kdx_Encoder_Init(uint16_t h, const encoder_init_params* parameters)
{
    return unit_call("kdx_Encoder_Init", &board::encoder_unit, &encoder::init, h, parameters,
                     kdxsim::describe_init);
}

uint32_t VADIRU_STDCALL kdx_Encoder_AddBuffer(uint16_t h, capture_video_desc* buffer)
{
    return unit_call("kdx_Encoder_AddBuffer", &board::encoder_unit, &encoder::add_buffer, h, buffer,
                     describe_capture);
}

uint32_t VADIRU_STDCALL kdx_Encoder_StreamStart(uint16_t h)
{
    return unit_call("kdx_Encoder_StreamStart", &board::encoder_unit, &encoder::stream_start, h);
}

uint32_t VADIRU_STDCALL kdx_Encoder_StreamStop(uint16_t h)
{
    return unit_call("kdx_Encoder_StreamStop", &board::encoder_unit, &encoder::stream_stop, h);
}

uint32_t VADIRU_STDCALL kdx_Encoder_StreamReset(uint16_t h)
{
    return unit_call("kdx_Encoder_StreamReset", &board::encoder_unit, &encoder::stream_reset, h);
}

uint32_t VADIRU_STDCALL kdx_Encoder_Fini(uint16_t h)
{
    return unit_call("kdx_Encoder_Fini", &board::encoder_unit, &encoder::fini, h);
}

uint32_t VADIRU_STDCALL kdx_Encoder_Close(uint16_t h)
{
    return unit_call("kdx_Encoder_Close", &board::encoder_unit, &encoder::close, h);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_Prepare(uint16_t h, capture_audio_desc* buffer)
{
    return unit_call("kdx_AudioCap_Prepare", &board::audio_input, &audio_in::prepare, h, buffer,
                     describe_capture);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_Unprepare(uint16_t h, capture_audio_desc* buffer)
{
    return unit_call("kdx_AudioCap_Unprepare", &board::audio_input, &audio_in::unprepare, h, buffer,
                     describe_capture);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_Begin(uint16_t h, const wave_format* format, uint32_t reserved1, uint32_t reserved2)
{
    return kdxsim::begin_call("kdx_AudioCap_Begin", &board::audio_input, h, format, reserved1, reserved2);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_AddBuffer(uint16_t h, capture_audio_desc* buffer)
{
    return unit_call("kdx_AudioCap_AddBuffer", &board::audio_input, &audio_in::add_buffer, h, buffer,
                     describe_capture);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_Start(uint16_t h)
{
    return unit_call("kdx_AudioCap_Start", &board::audio_input, &audio_in::start, h);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_Stop(uint16_t h)
{
    return unit_call("kdx_AudioCap_Stop", &board::audio_input, &audio_in::stop, h);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_Reset(uint16_t h)
{
    return unit_call("kdx_AudioCap_Reset", &board::audio_input, &audio_in::reset, h);
}

uint32_t VADIRU_STDCALL kdx_AudioCap_End(uint16_t h)
{
    return unit_call("kdx_AudioCap_End", &board::audio_input, &audio_in::end, h);
}

} // extern "C"
