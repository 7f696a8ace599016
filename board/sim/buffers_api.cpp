// The buffer entry points: the handle says whose buffer it is (decoder or
// encoder video, audio output or audio input).
#include "board/kdx.h"
#include "board/sim/board.h"
#include "board/sim/describe.h"
#include "board/sim/handles.h"

using kdxsim::board;
using kdxsim::join_arguments;
using kdxsim::outcome;
using kdxsim::run_call;
using kdxsim::unit_id;

namespace {

bool is(uint16_t h, unit_id unit) { return h == uint16_t(unit); }

outcome wrong_unit(uint16_t h, unit_id wanted, const char* alternative)
{
    return kdxsim::refused(kdxsim::handle_problem(h, wanted, true) + " (or the " + alternative + "'s)");
}

std::string describe_video(uint16_t h, void* descriptor)
{
    if (is(h, unit_id::encoder))
        return kdxsim::describe_capture(static_cast<capture_video_desc*>(descriptor));
    return kdxsim::describe_memory(static_cast<VideoBufferHeader*>(descriptor));
}

} // namespace

extern "C" {

uint32_t VADIRU_STDCALL kdx_PrepareBuffer(uint16_t h, void* descriptor)
{
    return run_call("kdx_PrepareBuffer", join_arguments({std::to_string(h), describe_video(h, descriptor)}), true,
                    [&](board& b) {
                        if (is(h, unit_id::encoder))
                            return b.encoder_unit.register_desc(h, static_cast<capture_video_desc*>(descriptor));
                        if (is(h, unit_id::decoder))
                            return b.decoder_unit.register_memory(h, static_cast<VideoBufferHeader*>(descriptor),
                                                                  kdxsim::decoder::kind::buffer);
                        return wrong_unit(h, unit_id::decoder, "encoder");
                    });
}

uint32_t VADIRU_STDCALL kdx_UnprepareBuffer(uint16_t h, void* descriptor)
{
    return run_call("kdx_UnprepareBuffer", join_arguments({std::to_string(h), describe_video(h, descriptor)}), true,
                    [&](board& b) {
                        if (is(h, unit_id::encoder))
                            return b.encoder_unit.unregister_desc(h, static_cast<capture_video_desc*>(descriptor));
                        if (is(h, unit_id::decoder))
                            return b.decoder_unit.unregister_memory(h, static_cast<VideoBufferHeader*>(descriptor),
                                                                    kdxsim::decoder::kind::buffer);
                        return wrong_unit(h, unit_id::decoder, "encoder");
                    });
}

uint32_t VADIRU_STDCALL kdx_UpdateBuffer(uint16_t h, void* buffer)
{
    return run_call("kdx_UpdateBuffer", std::to_string(h), true, [&](board& b) {
        if (is(h, unit_id::encoder))
            return b.encoder_unit.update(h, static_cast<capture_video_desc*>(buffer));
        if (is(h, unit_id::decoder))
            return b.decoder_unit.update(h, static_cast<VideoBufferHeader*>(buffer));
        return wrong_unit(h, unit_id::decoder, "encoder");
    });
}

uint32_t VADIRU_STDCALL kdx_UpdateAudioBuffer(uint16_t h, void* buffer)
{
    return run_call("kdx_UpdateAudioBuffer", std::to_string(h), true, [&](board& b) {
        if (is(h, unit_id::encoder))
            return b.audio_input.update(h, static_cast<capture_audio_desc*>(buffer));
        if (is(h, unit_id::audio_out))
            return b.audio_output.update(h, static_cast<AudioBufferHeader*>(buffer));
        return wrong_unit(h, unit_id::audio_out, "encoder");
    });
}

} // extern "C"
