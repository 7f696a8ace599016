// The audio output's entry points.
#include "board/kdx.h"
#include "board/sim/unit_call.h"

using kdxsim::audio_out;
using kdxsim::board;
using kdxsim::describe_audio;
using kdxsim::unit_call;

extern "C" {

uint16_t VADIRU_STDCALL kdx_AudioPlay_Open(uint32_t reserved)
{
    return kdxsim::open_call("kdx_AudioPlay_Open", &board::audio_output, reserved);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Prepare(uint16_t h, AudioBufferHeader* buffer)
{
    return unit_call("kdx_AudioPlay_Prepare", &board::audio_output, &audio_out::prepare, h, buffer,
                     describe_audio);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Unprepare(uint16_t h, AudioBufferHeader* buffer)
{
    return unit_call("kdx_AudioPlay_Unprepare", &board::audio_output, &audio_out::unprepare, h, buffer,
                     describe_audio);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Begin(uint16_t h, const wave_format* format, uint32_t reserved1,
                                            uint32_t reserved2)
{
    return kdxsim::begin_call("kdx_AudioPlay_Begin", &board::audio_output, h, format, reserved1, reserved2);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_AddBuffer(uint16_t h, AudioBufferHeader* buffer)
{
    return unit_call("kdx_AudioPlay_AddBuffer", &board::audio_output, &audio_out::add_buffer, h, buffer,
                     describe_audio);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Start(uint16_t h)
{
    return unit_call("kdx_AudioPlay_Start", &board::audio_output, &audio_out::start, h);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Stop(uint16_t h)
{
    return unit_call("kdx_AudioPlay_Stop", &board::audio_output, &audio_out::stop, h);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Reset(uint16_t h)
{
    return unit_call("kdx_AudioPlay_Reset", &board::audio_output, &audio_out::reset, h);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_End(uint16_t h)
{
    return unit_call("kdx_AudioPlay_End", &board::audio_output, &audio_out::end, h);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Close(uint16_t h)
{
    return unit_call("kdx_AudioPlay_Close", &board::audio_output, &audio_out::close, h);
}

} // extern "C"
