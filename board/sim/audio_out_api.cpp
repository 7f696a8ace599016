// The audio output's entry points.
#include "board/kdx.h"
#include "board/sim/board.h"
#include "board/sim/describe.h"

using kdxsim::board;
using kdxsim::join_arguments;
using kdxsim::run_call;

namespace {

uint32_t output_call(const char* name, uint16_t h, kdxsim::outcome (kdxsim::audio_out::*op)(uint16_t))
{
    return run_call(name, std::to_string(h), true, [&](board& b) { return (b.audio_output.*op)(h); });
}

uint32_t header_call(const char* name, uint16_t h, AudioBufferHeader* header,
                     kdxsim::outcome (kdxsim::audio_out::*op)(uint16_t, AudioBufferHeader*))
{
    return run_call(name, join_arguments({std::to_string(h), kdxsim::describe_audio(header)}), true,
                    [&](board& b) { return (b.audio_output.*op)(h, header); });
}

} // namespace

extern "C" {

uint16_t VADIRU_STDCALL kdx_AudioPlay_Open(uint32_t reserved)
{
    return uint16_t(run_call("kdx_AudioPlay_Open", std::to_string(reserved), true,
                             [&](board& b) { return b.audio_output.open(reserved); }));
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Prepare(uint16_t h, AudioBufferHeader* buffer)
{
    return header_call("kdx_AudioPlay_Prepare", h, buffer, &kdxsim::audio_out::prepare);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Unprepare(uint16_t h, AudioBufferHeader* buffer)
{
    return header_call("kdx_AudioPlay_Unprepare", h, buffer, &kdxsim::audio_out::unprepare);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Begin(uint16_t h, const wave_format* format, uint32_t reserved1,
                                            uint32_t reserved2)
{
    return run_call("kdx_AudioPlay_Begin",
                    join_arguments({std::to_string(h), kdxsim::describe_format(format), std::to_string(reserved1),
                                    std::to_string(reserved2)}),
                    true, [&](board& b) { return b.audio_output.begin(h, format, reserved1, reserved2); });
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_AddBuffer(uint16_t h, AudioBufferHeader* buffer)
{
    return header_call("kdx_AudioPlay_AddBuffer", h, buffer, &kdxsim::audio_out::add_buffer);
}

uint32_t VADIRU_STDCALL kdx_AudioPlay_Start(uint16_t h) { return output_call("kdx_AudioPlay_Start", h, &kdxsim::audio_out::start); }

uint32_t VADIRU_STDCALL kdx_AudioPlay_Stop(uint16_t h) { return output_call("kdx_AudioPlay_Stop", h, &kdxsim::audio_out::stop); }

uint32_t VADIRU_STDCALL kdx_AudioPlay_Reset(uint16_t h) { return output_call("kdx_AudioPlay_Reset", h, &kdxsim::audio_out::reset); }

uint32_t VADIRU_STDCALL kdx_AudioPlay_End(uint16_t h) { return output_call("kdx_AudioPlay_End", h, &kdxsim::audio_out::end); }

uint32_t VADIRU_STDCALL kdx_AudioPlay_Close(uint16_t h) { return output_call("kdx_AudioPlay_Close", h, &kdxsim::audio_out::close); }

} // extern "C"
