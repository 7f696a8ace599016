#include "media/avi_reader.h"

#include "media/avi_steps.h"

namespace {

// Inclusive frame range; the host's records hold frame numbers afterwards.
void set_frame_range(PlayListEntry& entry, PlayPos* start, PlayPos* end)
{
    const FileDesc& d = entry.file;
    auto& idx = entry.pb.video.idx;
    const uint32_t usec = d.avih.dwMicroSecPerFrame;
    idx.dwReqA = ConvertPosition(start, usec) ? start->dwValue : 0;
    idx.dwReqZ = ConvertPosition(end, usec) ? end->dwValue : 0xFFFFFFFFu;
    if (idx.dwReqZ >= d.video.dwIdxItems)
        idx.dwReqZ = d.video.dwIdxItems - 1;
    if (idx.dwReqA > idx.dwReqZ)
        idx.dwReqA = idx.dwReqZ;
}

uint32_t set_averages(PlayListEntry& entry)
{
    FileDesc& d = entry.file;
    d.video.dwAvgSize = d.video.dwTotalSize / d.video.dwIdxItems;
    if (!d.audio.bValid) {
        d.audio.dwAvgSize = 0;
        d.audio.dwBytesPerFrame = 0;
        entry.pb.video.idx.dwAdjZ = d.video.dwIdxItems;
        entry.pb.audio.pos.dwAdjZ = d.audio.dwTotalSize;
        return 0;
    }
    if (d.audio.dwIdxItems == 0)
        return ReportRefusal(58, VADIRU_ERR_SYSTEM);
    if (d.wfx.wFormatTag == 1) {
        d.audio.dwAvgSize = d.audio.dwTotalSize / d.audio.dwIdxItems;
        const uint64_t bytes_per_sec = uint64_t{d.wfx.wBitsPerSample / 8u} * d.wfx.nChannels * d.wfx.nSamplesPerSec;
        d.audio.dwBytesPerFrame = static_cast<uint32_t>(bytes_per_sec * d.avih.dwMicroSecPerFrame / 1000000);
    }
    return 0;
}

} // namespace

uint32_t ParseAVIFile(MediaFile& file, PlayListEntry& entry, PlayPos* start, PlayPos* end)
{
    AviParse p{file, entry, 0};
    using Step = uint32_t (*)(AviParse&);
    for (Step step : {ReadMainHeader, ReadStreams, FindIndex, ProbeOffsetBase, CheckFirstFrame, GatherStatistics})
        if (const uint32_t err = step(p))
            return err;
    set_frame_range(entry, start, end);
    return set_averages(entry);
}

uint32_t IsPlayableAudioFormat(const AudioFormat& wfx)
{
    const uint32_t rate = wfx.nSamplesPerSec;
    const bool rate_ok = rate == 22050 || rate == 44100 || rate == 48000;
    return wfx.wFormatTag == 1 && wfx.nChannels == 2 && rate_ok && wfx.wBitsPerSample == 16 ? 1 : 0;
}

uint32_t ConvertPosition(PlayPos* pos, uint32_t microSecPerFrame)
{
    if (pos == nullptr)
        return 0;
    if (pos->dwUnit == POS_UNIT_FRAMES)
        return 1;
    // A file that gives no frame duration cannot turn time into frames.
    if (pos->dwUnit != POS_UNIT_MSEC || microSecPerFrame == 0)
        return 0;
    pos->dwValue = static_cast<uint32_t>(uint64_t{pos->dwValue} * 1000 / microSecPerFrame);
    pos->dwUnit = POS_UNIT_FRAMES;
    return 1;
}
