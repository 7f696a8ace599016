// The buffer entry points: the handle says whose buffer it is (decoder or
// encoder video, audio output or audio input).
#include "board/kdx.h"
#include "board/sim/handles.h"
#include "board/sim/unit_call.h"

using kdxsim::board;
using kdxsim::decoder;
using kdxsim::outcome;
using kdxsim::unit_id;

namespace {

bool is(uint16_t h, unit_id unit) { return h == uint16_t(unit); }

// on_encoder for the encoder's handle, on_other for other's, else refused
// naming both.
template <class Describe, class OnEncoder, class OnOther>
uint32_t either_call(const char* name, uint16_t h, const Describe& described, unit_id other,
                     const OnEncoder& on_encoder, const OnOther& on_other)
{
    return kdxsim::handle_call(name, h, described, [&](board& b) {
        if (is(h, unit_id::encoder))
            return on_encoder(b);
        if (is(h, other))
            return on_other(b);
        return kdxsim::refused(kdxsim::handle_problem(h, other, true) + " (or the encoder's)");
    });
}

capture_video_desc* capture(void* descriptor) { return static_cast<capture_video_desc*>(descriptor); }
VideoBufferHeader* memory(void* descriptor) { return static_cast<VideoBufferHeader*>(descriptor); }

std::string describe_video(uint16_t h, void* descriptor)
{
    if (is(h, unit_id::encoder))
        return kdxsim::describe_capture(capture(descriptor));
    return kdxsim::describe_memory(memory(descriptor));
}

// kdx_PrepareBuffer and kdx_UnprepareBuffer.
uint32_t registration_call(const char* name, uint16_t h, void* descriptor,
                           outcome (kdxsim::encoder::*on_encoder)(uint16_t, capture_video_desc*),
                           outcome (decoder::*on_decoder)(uint16_t, VideoBufferHeader*, decoder::kind))
{
    return either_call(
        name, h, [&] { return describe_video(h, descriptor); }, unit_id::decoder,
        [&](board& b) { return (b.encoder_unit.*on_encoder)(h, capture(descriptor)); },
        [&](board& b) { return (b.decoder_unit.*on_decoder)(h, memory(descriptor), decoder::kind::buffer); });
}

} // namespace

extern "C" {

uint32_t VADIRU_STDCALL kdx_PrepareBuffer(uint16_t h, void* descriptor)
{
    return registration_call("kdx_PrepareBuffer", h, descriptor, &kdxsim::encoder::register_desc,
                             &decoder::register_memory);
}

uint32_t VADIRU_STDCALL kdx_UnprepareBuffer(uint16_t h, void* descriptor)
{
    return registration_call("kdx_UnprepareBuffer", h, descriptor, &kdxsim::encoder::unregister_desc,
                             &decoder::unregister_memory);
}

uint32_t VADIRU_STDCALL kdx_UpdateBuffer(uint16_t h, void* buffer)
{
    return either_call(
        "kdx_UpdateBuffer", h, kdxsim::nothing, unit_id::decoder,
        [&](board& b) { return b.encoder_unit.update(h, capture(buffer)); },
        [&](board& b) { return b.decoder_unit.update(h, memory(buffer)); });
}

uint32_t VADIRU_STDCALL kdx_UpdateAudioBuffer(uint16_t h, void* buffer)
{
    return either_call(
        "kdx_UpdateAudioBuffer", h, kdxsim::nothing, unit_id::audio_out,
        [&](board& b) { return b.audio_input.update(h, static_cast<capture_audio_desc*>(buffer)); },
        [&](board& b) { return b.audio_output.update(h, static_cast<AudioBufferHeader*>(buffer)); });
}

} // extern "C"
