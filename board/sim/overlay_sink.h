// The frames the decoder shows, handed to the overlay library so that it can
// draw them. The driver library keeps the sink; the overlay sets it.
#pragma once

#include "board/records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
// Called on the decoder's thread with the board's lock held, once for every
// frame shown (its bytes, and the display the video standard gives); it must
// only take a copy and return. display_width and display_height are pixels.
typedef void (*kdxsim_frame_sink)(void* context, const uint8_t* bytes, size_t size, uint32_t display_width,
                                  uint32_t display_height);
// Sets the sink (null: none); exported by KDXDRV32 for KDXOVL32.
void kdxsim_set_frame_sink(kdxsim_frame_sink sink, void* context);
}

namespace kdxsim {
// Whether a sink takes the frames (someone draws them as they are shown).
bool overlay_sink_set();
// The decoder's hook: the frame it shows now.
void overlay_frame_shown(const std::vector<uint8_t>& bytes, const video_dimension& display);
} // namespace kdxsim
