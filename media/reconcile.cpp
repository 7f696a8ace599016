#include "media/reconcile.h"

#include "frame/errors.h"
#include "media/log_format.h"
#include "media/play_list.h"

#include <algorithm>

namespace {

// Audio bytes available: the AVI's audio chunks or the WAV file's data.
uint32_t available_bytes(const PlayListEntry& e)
{
    return e.file.bWAVFile ? e.pb.wav.dwDataZ - e.pb.wav.dwDataA + 1 : e.file.audio.dwTotalSize;
}

struct Lengths {
    int i;             // entry number
    uint32_t frames;   // F
    uint32_t bytes;    // B
    uint32_t block;    // bytes per sample frame
    uint64_t have;     // samples available
    uint64_t needed;   // samples the range needs
    uint64_t rate_usec; // samples per second x frame duration
};

Lengths measure(const PlayListEntry& e, uint32_t index)
{
    const AudioFormat& wfx = e.file.wfx;
    Lengths n{};
    n.i = static_cast<int>(index);
    n.frames = e.pb.video.idx.dwReqZ - e.pb.video.idx.dwReqA + 1;
    n.bytes = available_bytes(e);
    n.block = (wfx.wBitsPerSample / 8u) * wfx.nChannels;
    n.have = n.bytes / n.block;
    n.rate_usec = uint64_t{wfx.nSamplesPerSec} * e.file.avih.dwMicroSecPerFrame;
    n.needed = n.rate_usec * n.frames / 1000000;
    return n;
}

void log_measurement(const PlayListEntry& e, const Lengths& n)
{
    const auto& idx = e.pb.video.idx;
    DebugLog("Video %3d: Frames [%lu - %lu] = %lu frames. Needed audio samples: %lu", n.i, lu(idx.dwReqA),
             lu(idx.dwReqZ), lu(n.frames), lu(n.needed));
    DebugLog("Audio %3d: %lu Bytes = %lu Samples", n.i, lu(n.bytes), lu(n.have));
    if (n.needed > n.have)
        DebugLog("File  %3d: Not enough audio samples. %lu samples missing", n.i, lu(n.needed - n.have));
    else if (n.needed < n.have)
        DebugLog("File  %3d: Too much audio samples. %lu samples superflous", n.i, lu(n.have - n.needed));
    else
        DebugLog("File  %3d: Audio/Video lengths OK", n.i);
}

void log_durations(const PlayListEntry& e, const Lengths& n)
{
    const AudioFormat& wfx = e.file.wfx;
    const uint64_t audio_usec =
        uint64_t{n.bytes} * 1000000 / (uint64_t{wfx.wBitsPerSample / 8u} * wfx.nSamplesPerSec * wfx.nChannels);
    const uint64_t video_usec = uint64_t{e.file.avih.dwMicroSecPerFrame} * n.frames;
    if (audio_usec > video_usec)
        DebugLog("File  %3d: Audio is longer than video. (%lu usec)", n.i, lu(audio_usec - video_usec));
    else if (audio_usec < video_usec)
        DebugLog("File  %3d: Video is longer than audio. (%lu usec)", n.i, lu(video_usec - audio_usec));
    else
        DebugLog("File  %3d: Video and audio have same duration", n.i);
}

bool keep_lengths(const PlayListEntry& e)
{
    return (e.dwAddFlags & ADDFILE_KEEP_LENGTHS) != 0;
}

void set_audio_bytes(PlayListEntry& e, uint32_t bytes)
{
    e.pb.audio.pos.dwAdjZ = bytes;
    if (e.file.bWAVFile)
        e.pb.wav.dwPlayZ = e.pb.wav.dwPlayA + bytes - 1;
}

void cut_audio(PlayListEntry& e, const Lengths& n)
{
    DebugLog("File %lu: audio stream is longer than video stream (%lu samples)\n", lu(static_cast<uint32_t>(n.i)), lu(n.have - n.needed));
    if (keep_lengths(e))
        return;
    DebugLog("Old: audio: %8lu Bytes (%lu samples),  video: %5lu frames\n", lu(e.pb.audio.pos.dwAdjZ), lu(n.have),
             lu(n.frames));
    set_audio_bytes(e, static_cast<uint32_t>(n.needed * n.block));
    DebugLog("New: audio: %8lu Bytes (%lu samples),  video: %5lu frames\n", lu(e.pb.audio.pos.dwAdjZ), lu(n.needed),
             lu(n.frames));
}

// Keeps the whole frames the audio covers, at least one. Audio shorter than
// that one frame is played as far as it goes, never past its end.
void cut_video(PlayListEntry& e, const Lengths& n)
{
    const uint64_t q = std::max<uint64_t>(n.have * 1000000 / n.rate_usec, 1);
    const uint64_t new_samples = std::min(q * n.rate_usec / 1000000, n.have);
    const uint64_t new_bytes = new_samples * n.block;
    DebugLog("File %lu: video stream is longer than audio stream (%lu samples)\n", lu(static_cast<uint32_t>(n.i)), lu(n.needed - n.have));
    if (keep_lengths(e))
        return;
    DebugLog("Old: audio: %8lu Bytes (%lu samples),  video: %5lu frames\n", lu(n.bytes), lu(n.have), lu(n.frames));
    e.pb.video.idx.dwAdjZ = e.pb.video.idx.dwReqA + static_cast<uint32_t>(q) - 1;
    set_audio_bytes(e, static_cast<uint32_t>(new_bytes));
    DebugLog("New: audio: %8lu Bytes (%lu sample),  video: %5lu frames\n", lu(new_bytes), lu(new_samples), lu(q));
}

} // namespace

uint32_t ReconcileLengths(uint32_t index)
{
    PlayListEntry& e = playList[index];
    const Lengths n = measure(e, index);
    log_measurement(e, n);
    log_durations(e, n);
    if (n.have > n.needed)
        cut_audio(e, n);
    else if (n.needed > n.have && n.frames == 1)
        DebugLog("Video length > Audio length && bOneFrame\n");
    else if (n.needed > n.have)
        cut_video(e, n);
    else
        DebugLog("audio and video stream have same length\n");
    return 0;
}

uint32_t PrepareEntryAudio(uint32_t index, uint32_t bAudio)
{
    PlayListEntry& e = playList[index];
    if (!e.file.audio.bValid || !bAudio)
        return 0;
    if (!e.file.bWAVFile && e.file.audio.dwIdxItems == 0) {
        return ReportError(7, VADIRU_ERR_SYSTEM, nullptr);
    }
    e.pb.audio.pos.dwAdjZ = available_bytes(e);
    if (e.file.wfx.wFormatTag == 1)
        ReconcileLengths(index);
    return 0;
}
