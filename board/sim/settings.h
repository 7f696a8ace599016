// The simulator's settings: read from the environment at the first call, and
// settable one by one through kdxsim_set under the same names.
//
//   KDXSIM_SPEED        realtime (default) | max | a factor such as 4
//   KDXSIM_TRACE_DIR    folder for frames.txt, audio.wav and calls.log
//   KDXSIM_FAIL         function:N[,...]: the N-th call fails; function:N+ every call from the N-th
//   KDXSIM_STALL_AFTER  N: the decoder completes N more frames, then no more
//   KDXSIM_DROP_EVERY   N: the encoder drops every N-th frame (0: none)
//   KDXSIM_DECODE       1: every frame shown is decoded in full
//   KDXSIM_DISPLAY      WxH: the display kdx_GetVideoDimension reports, for both standards
//   KDXSIM_ENCODE       each: the encoder encodes every frame afresh; once: it
//                       serves a small set encoded once, cycled (frame_set.h);
//                       unset: once above real time (max or a factor above 1),
//                       each otherwise, so that a fast capture measures the
//                       host and not the simulator's JPEG encoder
//   KDXSIM_FRAME_BYTES  N: the frames encoded once are padded to N bytes (0: as encoded)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kdxsim {

struct pace {
    bool max = false;    // as fast as the host feeds; no underruns
    double factor = 1;   // realtime divided by this
};

struct fault_rule {
    std::string function;
    uint32_t nth = 0;
    bool from_then_on = false;
};

struct display_size {
    uint32_t width = 0;
    uint32_t height = 0;
};

struct settings {
    pace speed;
    std::string trace_dir;
    std::vector<fault_rule> fail;
    std::optional<uint32_t> stall_after;
    uint32_t drop_every = 0;
    bool decode = false;
    std::optional<display_size> display;
    std::optional<bool> encode_once;  // KDXSIM_ENCODE; unset: by the speed
    uint32_t frame_bytes = 0;         // KDXSIM_FRAME_BYTES
};

// Whether the encoder serves its frames from a set encoded once.
bool encodes_once(const settings& s);

// Sets the named setting from its text; null restores its default. Returns
// what is wrong with the name or the value, or an empty text when it was taken.
std::string apply_setting(settings& s, const std::string& name, const char* value);

// Every setting from the environment; the first problem found, or empty.
std::string load_environment(settings& s);

} // namespace kdxsim
