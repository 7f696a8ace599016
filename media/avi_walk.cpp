#include "media/avi_steps.h"

#include <cstdint>

namespace {

constexpr uint32_t INDEX_ENTRY_SIZE = 16;

// Moves from the 12 bytes just read (id, size, 4 bytes of content) to the
// next top-level chunk; no padding byte is added for odd sizes. The target
// is computed in 64 bits and checked against the walk limit before the seek,
// so a size that would wrap round cannot lead the walk backwards.
uint32_t skip_chunk(AviParse& p, uint32_t size)
{
    const int64_t distance = int64_t{size} - 4;
    if (int64_t{p.file.dwPos} + distance >= p.walk_limit || distance > INT32_MAX)
        return ReportRefusal(35, VADIRU_ERR_AVI_STRUCTURE);
    if (FileSeek(p.file, static_cast<int32_t>(distance), 1) != 0)
        return ReportRefusal(35, VADIRU_ERR_AVI_STRUCTURE);
    return 0;
}

} // namespace

uint32_t FindIndex(AviParse& p)
{
    MediaFile& f = p.file;
    FileDesc& d = p.entry.file;
    uint8_t head[12];
    if (const uint32_t err = SeekTo(f, 0, 32))
        return err;
    if (const uint32_t err = ReadExact(f, head, sizeof head, 33))
        return err;
    p.walk_limit = U32At(head, 4);
    // Without a movi list before idx1 the offsets count from the start.
    d.dwIdxAdjust = d.dwPosMOVI = 0;
    if (const uint32_t err = ReadExact(f, head, sizeof head, 34))
        return err;
    while (U32At(head, 0) != FourCC("idx1")) {
        if (U32At(head, 0) == FourCC("LIST") && U32At(head, 8) == FourCC("movi"))
            d.dwIdxAdjust = d.dwPosMOVI = f.dwPos - 4;
        if (const uint32_t err = skip_chunk(p, U32At(head, 4)))
            return err;
        if (const uint32_t err = ReadExact(f, head, sizeof head, 34))
            return err;
    }
    d.dwPosIDX1 = f.dwPos - 4;
    d.dwIdxItems = U32At(head, 4) / INDEX_ENTRY_SIZE;
    d.audio.dwIdxItems = d.video.dwIdxItems = d.audio.dwTotalSize = d.video.dwTotalSize = 0;
    return SeekTo(f, d.dwPosIDX1, 36);
}
