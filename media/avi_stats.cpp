#include "media/avi_steps.h"

#include "frame/errors.h"
#include "media/avi_reader.h"
#include "media/log_format.h"
#include "vadiru.h"

#include <algorithm>

namespace {

struct Stream {
    uint32_t& dwIdxItems;
    uint32_t& dwTotalSize;
    uint32_t& dwMaxSize;
    uint32_t& dwMinSize;
    uint32_t prev_offset = 0;
};

void count_size(Stream& s, uint32_t length)
{
    s.dwMaxSize = std::max(s.dwMaxSize, length);
    if (length != 0)
        s.dwMinSize = std::min(s.dwMinSize, length);
}

// From the previous chunk of the stream to the end of this one. An index out
// of order makes the difference wrap to a huge span, which the limit refuses;
// the length is added in 64 bits so that it cannot wrap a span back to small.
uint64_t span_of(Stream& s, const IndexEntry& e)
{
    const uint64_t span = uint32_t(e.dwOffset - s.prev_offset) + uint64_t{e.dwLength};
    s.prev_offset = e.dwOffset;
    return span;
}

uint32_t report_span(uint32_t loc, uint32_t entry, uint64_t span)
{
    return ReportErrorF(loc, VADIRU_ERR_FRAME_TOO_LARGE, "%lu, %lu, %lu", lu(entry), lu_clamped(span), lu(MAX_CHUNK_SPAN));
}

class Statistics {
public:
    explicit Statistics(PlayListEntry& entry)
        : d_(entry.file),
          limits_((entry.dwAddFlags & ADDFILE_NO_LIMITS) == 0),
          video_{d_.video.dwIdxItems, d_.video.dwTotalSize, d_.video.dwMaxSize, d_.video.dwMinSize},
          audio_{d_.audio.dwIdxItems, d_.audio.dwTotalSize, d_.audio.dwMaxSize, d_.audio.dwMinSize}
    {
        d_.video.dwMaxSize = d_.audio.dwMaxSize = 0;
        d_.video.dwMinSize = d_.audio.dwMinSize = 0xFFFFFFFFu;
    }

    uint32_t visit(const IndexEntry& e, uint32_t i)
    {
        uint32_t err = WALK_ON;
        if (IsVideoChunk(e.dwChunkId))
            err = video(e, i);
        else if (IsAudioChunk(e.dwChunkId))
            err = audio(e, i);
        else
            return WALK_ON;
        return err != WALK_ON ? err : check_inside_file(e, i);
    }

private:
    // A damaged copy may have lost its end: refused here rather than in
    // the middle of playback. Only the first frame is ever read.
    uint32_t check_inside_file(const IndexEntry& e, uint32_t i)
    {
        const uint64_t data_end = ChunkDataPos(d_, e) + e.dwLength;
        if (data_end <= d_.dwFileSize)
            return WALK_ON;
        return ReportErrorF(LOC_CHUNK_PAST_END, VADIRU_ERR_AVI_STRUCTURE, "%lu, %lu, %lu", lu(i), lu_clamped(data_end),
                     lu(d_.dwFileSize));
    }

    uint32_t video(const IndexEntry& e, uint32_t i)
    {
        ++video_.dwIdxItems;
        video_.dwTotalSize += e.dwLength;
        count_size(video_, e.dwLength);
        const uint64_t span = span_of(video_, e);
        if (limits_ && span >= MAX_CHUNK_SPAN)
            return report_span(53, i, span);
        return WALK_ON;
    }

    // The last entry of the index, often a short audio chunk, does not count
    // for the sizes unless it is the only audio chunk.
    uint32_t audio(const IndexEntry& e, uint32_t i)
    {
        audio_.dwTotalSize += e.dwLength;
        ++audio_.dwIdxItems;
        if (i != d_.dwIdxItems - 1 || audio_.dwMaxSize == 0)
            count_size(audio_, e.dwLength);
        const uint64_t span = span_of(audio_, e);
        if (limits_ && span >= MAX_CHUNK_SPAN)
            return report_span(54, i, span);
        if (limits_ && e.dwLength > MAX_AUDIO_CHUNK)
            return ReportRefusal(55, VADIRU_ERR_FRAME_TOO_LARGE);
        return WALK_ON;
    }

    FileDesc& d_;
    bool limits_;
    Stream video_;
    Stream audio_;
};

} // namespace

uint32_t GatherStatistics(AviParse& p)
{
    FileDesc& d = p.entry.file;
    if (FileSeek(p.file, 0, 2) != 0)
        return ReportSeekFailure(59, p.file);
    d.dwFileSize = p.file.dwPos;
    if (const uint32_t err = SeekTo(p.file, d.dwPosIDX1, 51))
        return err;
    Statistics stats(p.entry);
    const uint32_t err =
        WalkIndex(p.file, d.dwIdxItems, 52, [&](const IndexEntry& e, uint32_t i) { return stats.visit(e, i); });
    if (err)
        return err;
    if (d.video.dwIdxItems == 0)
        return ReportRefusal(57, VADIRU_ERR_SYSTEM);
    return 0;
}
