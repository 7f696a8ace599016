#include "playback/show_frame.h"

#include "board/kdx.h"
#include "frame/errors.h"
#include "frame/settings.h"
#include "media/file_report.h"
#include "media/index_window.h"
#include "media/log_format.h"
#include "playback/engine_state.h"
#include "playback/playback_thread.h"
#include "playback/still_frame.h"

namespace {

constexpr uint32_t loc_open = 154;
constexpr uint32_t loc_seek = 162;
constexpr uint32_t loc_read = 163;
constexpr uint32_t loc_close = 164;
constexpr StillLocations still_locs = {165, 166, 168, 169};
// No locations of their own in the tables: free ones beside the others.
constexpr uint32_t loc_no_item = 157;
constexpr uint32_t loc_too_large = 158;

struct Target {
    uint8_t* pData;
    uint32_t dwCapacity;
    VideoBufferHeader* pHeader;
    const char* szName;
};

Target target()
{
    if (settings.NoScrubbingBuffer)
        return {pAviCache, dwAviCacheSize, &pFrameSlots[0], "AVI cache"};
    return {pScrubBuffer, scrub_buffer_size, &ScrubHeader, "scrubbing buffer"};
}

// The clip's own aviFile belongs to the reader: the frame is read through a
// record of its own.
uint32_t read_frame(const PlayListEntry& e, const IndexItem& item, uint8_t* buffer)
{
    MediaFile file{};
    switch (FileOpen(file, FILE_MODE_BUFFERED, e.file.szName)) {
    case 0:
        break;
    case FILE_OPEN_NO_MEMORY:
        return ReportRefusal(loc_open, VADIRU_ERR_NO_MEMORY);
    default:
        return ReportOpenFailure(loc_open, file);
    }
    uint32_t err = SeekTo(file, item.dwOffset, loc_seek);
    if (err == 0)
        err = ReadExact(file, buffer, item.dwSize, loc_read);
    if (FileClose(file) != 0 && err == 0)
        err = ReportCloseFailure(loc_close);
    return err;
}

// A still the board did not show stays queued (and its stream may run): it
// would refuse the cue's frames at the next Play.
void drop_still()
{
    if (ResourceTake(res_stream))
        kdx_Decoder_StreamStop(hDecoder);
    kdx_Decoder_StreamReset(hDecoder);
}

} // namespace

uint32_t ShowFrame(uint32_t i, uint32_t n)
{
    PlayListEntry& e = playList[i];
    const IndexItem* item = GetVideoIdx(e, n);
    if (item == nullptr)
        return ReportErrorF(loc_no_item, VADIRU_ERR_SYSTEM, "%lu, %lu", lu(i), lu(n));
    const Target t = target();
    // A frame the buffer cannot hold would be read past its end.
    if (item->dwSize > t.dwCapacity)
        return ReportErrorF(loc_too_large, VADIRU_ERR_FRAME_TOO_LARGE, "frame %lu: %lu bytes, the %s holds %lu", lu(n),
                            lu(item->dwSize), t.szName, lu(t.dwCapacity));
    if (const uint32_t err = read_frame(e, *item, t.pData))
        return err;
    if (const uint32_t err = DecoderInit())
        return err;
    t.pHeader->dwLength = item->dwSize;
    t.pHeader->dwOffset = 0;
    const uint32_t err = ShowStillFrame(*t.pHeader, still_locs);
    if (err != 0)
        drop_still();
    return err;
}
