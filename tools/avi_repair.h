// Mends a capture file cut by a kill or a power loss. Capture files start
// with a 4096-byte header area (the movi list's type at 4092) followed by
// sector-padded chunks: the whole video and sound chunks are kept, a torn
// last chunk is dropped, and the headers and idx1 are made anew from what
// is kept.
#pragma once

#include <cstdint>
#include <string>

struct repair_result {
    uint32_t frames = 0;       // video chunks kept, dropped (empty) ones included
    uint32_t dropped = 0;      // of them, empty
    uint64_t sound_bytes = 0;  // in the sound chunks kept
    uint32_t sound_chunks = 0;
    uint64_t cut_bytes = 0;    // bytes after the last whole chunk
    uint32_t width = 0, height = 0, micro_sec_per_frame = 0, sample_rate = 0;
};

// Writes the mended copy of in to out (which must differ). False with
// *error saying why when in is no capture file or cannot be read or out
// cannot be written.
bool repair_capture_file(const std::string& in, const std::string& out, repair_result* result, std::string* error);
