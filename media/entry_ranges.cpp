#include "media/avi_steps.h"
#include "media/index_window.h"

#include "frame/settings.h"

#include <algorithm>

namespace {

constexpr uint32_t SECTOR_LEAD = 4096; // what the reader reads before and after the needed bytes

// One walk over idx1: the file positions of the frame range and of the
// audio chunks that hold the range's first and last sound byte.
class RangeScan {
public:
    RangeScan(PlayListEntry& e, bool pcm)
        : e_(e), pcm_(pcm), bytes_(pcm ? AudioRangeBytes(e, e.pb.video.idx.dwReqA, e.pb.video.idx.dwReqZ) : AudioBytes{})
    {
    }

    uint32_t visit(const IndexEntry& entry)
    {
        const uint32_t pos = e_.file.dwIdxAdjust + entry.dwOffset; // the chunk's header
        if (IsVideoChunk(entry.dwChunkId))
            video(pos, entry.dwLength);
        else if (IsAudioChunk(entry.dwChunkId))
            audio(pos, entry.dwLength);
        return WALK_ON;
    }

    void finish()
    {
        auto& v = e_.pb.video;
        auto& a = e_.pb.audio;
        if (frames_ > 0 && v.idx.dwReqZ >= frames_)
            v.idx.dwReqZ = frames_ - 1;
        a.idx.dwZ = chunks_ - 1;
        v.pos.dwZ += 8;
        // Sound that starts beyond the audio plays nothing: an empty range
        // at the end of the last chunk, never the values of an older list.
        if (pcm_ && !start_found_ && chunks_ > 0) {
            a.idx.dwReqA = a.idx.dwReqZ = chunks_ - 1;
            a.idx.dwReqAOffs = a.idx.dwReqZLen = last_length_;
            a.pos.dwReqA = a.pos.dwReqZ = last_pos_ + last_length_;
        }
    }

private:
    void video(uint32_t pos, uint32_t length)
    {
        auto& v = e_.pb.video;
        const uint32_t frame = frames_++;
        if (past_range_)
            return;
        if (frame == v.idx.dwReqA && pos < v.pos.dwA)
            v.pos.dwA = pos;
        v.pos.dwZ = pos + length;
        past_range_ = frame == v.idx.dwReqZ;
    }

    void audio(uint32_t pos, uint32_t length)
    {
        auto& a = e_.pb.audio;
        const uint32_t chunk = chunks_++;
        a.pos.dwZ = pos + length;
        last_pos_ = pos;
        last_length_ = length;
        const uint64_t before = bytes_before_;
        bytes_before_ += length;
        if (!pcm_)
            return;
        if (before <= bytes_.first && bytes_.first < bytes_before_) {
            start_found_ = true;
            a.idx.dwReqA = chunk;
            a.idx.dwReqAOffs = static_cast<uint32_t>(bytes_.first - before);
            a.pos.dwReqA = pos + a.idx.dwReqAOffs;
        }
        if (before <= bytes_.end) {
            a.idx.dwReqZ = chunk;
            a.idx.dwReqZLen = static_cast<uint32_t>(bytes_.end - before);
            a.pos.dwReqZ = pos + a.idx.dwReqZLen;
        }
    }

    PlayListEntry& e_;
    bool pcm_;
    AudioBytes bytes_;
    uint32_t frames_ = 0;
    uint32_t chunks_ = 0;
    uint64_t bytes_before_ = 0;
    uint32_t last_pos_ = 0;
    uint32_t last_length_ = 0;
    bool past_range_ = false;
    bool start_found_ = false;
};

void reset_ranges(PlayListEntry& e)
{
    auto& v = e.pb.video;
    auto& a = e.pb.audio;
    v.idx.dwPosLast = a.idx.dwPosLast = e.file.dwPosIDX1;
    v.idx.dwA = a.idx.dwA = 0;
    v.idx.dwZ = a.idx.dwZ = v.pos.dwA = a.pos.dwA = INDEX_NONE;
    v.pos.dwZ = a.pos.dwZ = 0;
    a.idx.dwReqA = a.idx.dwReqZ = a.idx.dwReqAOffs = a.idx.dwReqZLen = 0;
    a.pos.dwReqA = a.pos.dwReqZ = 0;
}

// From x on, with a sector's lead, to a multiple of the alignment r; never
// more than one alignment past the file's end s.
uint32_t unbuffered_end(uint32_t x, uint32_t s, uint32_t r)
{
    const uint32_t m = x + SECTOR_LEAD < s ? x + SECTOR_LEAD + r : s + r;
    return m / r * r;
}

void set_read_window(PlayListEntry& e, bool audio_range)
{
    auto& ring = e.pb.ring;
    const uint32_t s = e.file.dwFileSize;
    const uint32_t v = e.pb.video.pos.dwZ;
    const uint32_t a = e.pb.audio.pos.dwReqZ;
    if (settings.UnbufferedRead) {
        const uint32_t r = e.pb.video.dwReadAlign;
        uint32_t m = unbuffered_end(v, s, r);
        if (audio_range && a > m)
            m = unbuffered_end(a, s, r);
        ring.dwMaxFilePos = m;
        ring.dwMaxFilePosReal = std::min(m, s);
    } else {
        uint32_t m = v + SECTOR_LEAD;
        if (audio_range)
            m = std::max(m, a + 1024);
        ring.dwMaxFilePos = ring.dwMaxFilePosReal = std::min(m, s - 16);
    }
    uint32_t first = e.pb.video.pos.dwA;
    if (audio_range)
        first = std::min(first, e.pb.audio.pos.dwReqA);
    if (settings.UnbufferedRead)
        first = first > SECTOR_LEAD ? first - SECTOR_LEAD : 0;
    ring.dwMinFilePos = first / SECTOR_LEAD * SECTOR_LEAD;
}

} // namespace

uint32_t ScanEntryRanges(PlayListEntry& e, uint32_t bAudio)
{
    const bool pcm = e.file.wfx.wFormatTag == 1;
    reset_ranges(e);
    RangeScan scan(e, pcm);
    if (const uint32_t err = SeekTo(e.aviFile, e.file.dwPosIDX1, 8))
        return err;
    if (const uint32_t err = WalkIndex(e.aviFile, e.file.dwIdxItems, 9,
                                       [&](const IndexEntry& entry, uint32_t) { return scan.visit(entry); }))
        return err;
    scan.finish();
    set_read_window(e, bAudio && !e.file.bWAVFile && pcm);
    return 0;
}
