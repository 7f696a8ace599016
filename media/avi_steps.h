// The steps of ParseAVIFile, one file each. Every step returns 0 or the error
// code it reported, and the parse ends at the first failing one.
#pragma once

#include "media/file_report.h"
#include "media/media_file.h"
#include "media/play_list.h"
#include "media/riff.h"

#include <cstdint>

struct AviParse {
    MediaFile& file;
    PlayListEntry& entry;
    uint32_t walk_limit; // the RIFF size: the top-level walk and the probe stop there
};

// RIFF, hdrl and avih.
uint32_t ReadMainHeader(AviParse& p);
// The stream lists of hdrl: the video and audio formats.
uint32_t ReadStreams(AviParse& p);
// Walks the top-level chunks to idx1, noting movi on the way.
uint32_t FindIndex(AviParse& p);
// Tells absolute from movi-relative index offsets.
uint32_t ProbeOffsetBase(AviParse& p);
// The first video frame must be a JPEG in the "AVI1" form.
uint32_t CheckFirstFrame(AviParse& p);
// The file's size, then chunk counts and sizes per stream, the reader's
// limits, and that every chunk lies inside the file.
uint32_t GatherStatistics(AviParse& p);

// The one index walker: reads entries from the current position and passes
// each with its number to visit, which returns WALK_ON, WALK_STOP or the
// error code it reported. At most count entries; a failed read reports loc.
constexpr uint32_t WALK_ON = 0;
constexpr uint32_t WALK_STOP = 0xFFFFFFFFu;

template <typename Visit>
uint32_t WalkIndex(MediaFile& file, uint32_t count, uint32_t loc, Visit visit)
{
    for (uint32_t i = 0; i < count; ++i) {
        IndexEntry e;
        if (const uint32_t err = ReadExact(file, &e, sizeof e, loc))
            return err;
        const uint32_t next = visit(e, i);
        if (next == WALK_STOP)
            return 0;
        if (next != WALK_ON)
            return next;
    }
    return 0;
}

// File position of a chunk's data from its index entry; 64-bit, so that an
// offset near 4 GiB cannot wrap round to a small position.
inline uint64_t ChunkDataPos(const FileDesc& d, const IndexEntry& e)
{
    return uint64_t{d.dwIdxAdjust} + e.dwOffset + 8;
}
