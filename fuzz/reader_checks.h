// One input of the fuzz targets, run through a reader the way the play list
// runs it (a MediaFile over the bytes), and what must hold afterwards.
// The fuzz targets abort on a fault; the replay test of the kept findings
// fails on one. The library must be attached, so that ReportError works.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

struct verdict {
    bool accepted = false; // the reader returned 0
    std::string fault;     // empty when everything held, else what did not
};

// disk_path: where the bytes are also written, to parse them a third time
// through the operating-system file and its read-ahead, which must come to
// the same outcome as memory; null to parse from memory only.

// The whole input is the AVI file. Its last byte also says how the file is
// added: bit 0 ADDFILE_NO_AUDIO, bit 1 ADDFILE_NO_LIMITS, bit 2 a start
// position, bit 3 an end position, bit 4 both in milliseconds (else frames);
// the positions are the two u32 values in the 8 bytes before it.
verdict check_avi_input(const uint8_t* data, size_t size, const char* disk_path);

// The whole input is the WAV file.
verdict check_wav_input(const uint8_t* data, size_t size, const char* disk_path);

} // namespace fuzz
