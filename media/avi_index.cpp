#include "media/avi_steps.h"

#include <optional>

namespace {

// Reads 4 bytes at pos: do they form a video chunk id?
uint32_t video_id_at(MediaFile& f, uint64_t pos, uint32_t seek_loc, uint32_t read_loc, bool* is_video)
{
    uint32_t id = 0;
    if (const uint32_t err = SeekTo(f, pos, seek_loc))
        return err;
    if (const uint32_t err = ReadExact(f, &id, sizeof id, read_loc))
        return err;
    *is_video = IsVideoChunk(id);
    return 0;
}

// The first frame: SOI, an APP0 marker with "AVI1" and the field polarity.
uint32_t check_frame_head(FileDesc& d, const uint8_t* head)
{
    if (head[0] != 0xFF || head[1] != 0xD8)
        return ReportRefusal(47, VADIRU_ERR_NOT_MJPEG);
    if (head[2] != 0xFF || head[3] != 0xE0)
        return ReportRefusal(48, VADIRU_ERR_NOT_MJPEG);
    if (head[6] != 'A' || head[7] != 'V' || head[8] != 'I' || head[9] != '1')
        return ReportRefusal(49, VADIRU_ERR_NOT_MJPEG);
    const auto polarity = static_cast<int8_t>(head[10]);
    if (polarity < 0 || polarity > 2)
        return ReportRefusal(50, VADIRU_ERR_NOT_MJPEG);
    d.dwFields = polarity == 0 ? 1 : 2;
    return 0;
}

} // namespace

uint32_t ProbeOffsetBase(AviParse& p)
{
    MediaFile& f = p.file;
    FileDesc& d = p.entry.file;
    IndexEntry probe{};
    // Past the index's own entries if need be, as far as the walk limit.
    const uint32_t err = WalkIndex(f, UINT32_MAX, 37, [&](const IndexEntry& e, uint32_t) {
        probe = e;
        return IsVideoChunk(e.dwChunkId) || f.dwPos >= p.walk_limit ? WALK_STOP : WALK_ON;
    });
    if (err)
        return err;
    bool is_video = false;
    if (const uint32_t e = video_id_at(f, probe.dwOffset, 38, 39, &is_video))
        return e;
    if (is_video) {
        d.dwIdxAdjust = 0;
        return 0;
    }
    if (const uint32_t e = video_id_at(f, uint64_t{probe.dwOffset} + d.dwIdxAdjust, 40, 41, &is_video))
        return e;
    return is_video ? 0 : ReportRefusal(42, VADIRU_ERR_AVI_STRUCTURE);
}

uint32_t CheckFirstFrame(AviParse& p)
{
    MediaFile& f = p.file;
    FileDesc& d = p.entry.file;
    if (const uint32_t err = SeekTo(f, d.dwPosIDX1, 43))
        return err;
    // A capture whose first frame was dropped starts with an empty video
    // chunk: the first frame is the first one that holds data. With none
    // holding data, the first empty one is checked and refused.
    std::optional<IndexEntry> first;
    const uint32_t err = WalkIndex(f, d.dwIdxItems, 44, [&](const IndexEntry& e, uint32_t) {
        if (!IsVideoChunk(e.dwChunkId))
            return WALK_ON;
        if (!first || e.dwLength != 0)
            first = e;
        return e.dwLength != 0 ? WALK_STOP : WALK_ON;
    });
    if (err || !first)
        return err; // without a video entry the statistics reject the file
    uint8_t head[16];
    if (const uint32_t e = SeekTo(f, ChunkDataPos(d, *first), 45))
        return e;
    if (const uint32_t e = ReadExact(f, head, sizeof head, 46))
        return e;
    return check_frame_head(d, head);
}
