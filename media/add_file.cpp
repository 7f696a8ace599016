#include "media/add_file.h"

#include "frame/errors.h"
#include "media/avi_reader.h"
#include "media/compatibility.h"
#include "media/file_report.h"
#include "media/log_format.h"
#include "media/parse_open.h"
#include "media/play_list.h"
#include "media/wav_reader.h"

#include <cstring>

namespace {

// Only positions in milliseconds are converted in place: frame numbers may
// lie in read-only memory.
bool position_usable(PlayPos* pos)
{
    if (pos == nullptr)
        return true;
    if (!plat::is_readable(pos, sizeof *pos))
        return false;
    return pos->dwUnit != POS_UNIT_MSEC || plat::is_writable(pos, sizeof *pos);
}

// The export has checked the state; room in the list and the positions remain.
uint32_t check_request(PlayPos* start, PlayPos* end)
{
    if (dwFileCount >= PLAY_LIST_MAX)
        return ReportRefusal(120, VADIRU_ERR_PLAY_LIST_FULL);
    if (!position_usable(start) || !position_usable(end))
        return ReportRefusal(296, VADIRU_ERR_BAD_POINTER);
    return 0;
}

// Opens path into a temporary record, runs parse on it and closes it again,
// also after a failed parse.
template <typename Parse>
uint32_t with_file(const char* path, uint32_t open_loc, uint32_t close_loc, Parse parse)
{
    if (const uint32_t err = CheckPathLength(open_loc, path, MAX_PATH_CHARS))
        return err;
    MediaFile file{};
    if (const uint32_t err = OpenForParse(file, path, open_loc))
        return err;
    const uint32_t err = parse(file);
    const uint32_t closed = FileClose(file);
    if (err)
        return err;
    return closed == 0 ? 0 : ReportCloseFailure(close_loc);
}

uint32_t parse_avi(PlayListEntry& e, const char* path, uint32_t flags, PlayPos* start, PlayPos* end)
{
    return with_file(path, 121, 122, [&](MediaFile& file) {
        std::strcpy(e.file.szName, path);
        e.file.bWAVFile = 0;
        e.dwAddFlags = flags;
        return ParseAVIFile(file, e, start, end);
    });
}

uint32_t parse_wav(PlayListEntry& e, const char* path)
{
    const uint32_t err = with_file(path, 123, 124, [&](MediaFile& file) {
        std::strcpy(e.file.wav.szName, path);
        return ParseWAVFile(file, e);
    });
    if (err == 0)
        e.file.bWAVFile = 1;
    return err;
}

// Audio that cannot be played is dropped only when the caller allows it.
uint32_t select_audio(PlayListEntry& e)
{
    auto& audio = e.file.audio;
    const bool no_audio = (e.dwAddFlags & ADDFILE_NO_AUDIO) != 0;
    if (audio.bIncluded == 1 && audio.bValid == 0 && !no_audio)
        return ReportRefusal(172, VADIRU_ERR_AUDIO_UNUSABLE);
    if (no_audio)
        audio.bIncluded = audio.bValid = 0;
    return 0;
}

void log_added(uint32_t n, const char* aviPath, const char* wavPath)
{
    if (wavPath) {
        DebugLog("Video %3lu: %s", lu(n), aviPath);
        DebugLog("Audio %3lu: %s", lu(n), wavPath);
    } else {
        DebugLog("File: %3lu: %s", lu(n), aviPath);
    }
}

} // namespace

uint32_t AddPlayListFile(const char* aviPath, const char* wavPath, uint32_t flags, PlayPos* start, PlayPos* end)
{
    if (const uint32_t err = check_request(start, end))
        return err;
    const uint32_t n = dwFileCount;
    PlayListEntry& e = playList[n];
    if (const uint32_t err = parse_avi(e, aviPath, flags, start, end))
        return err;
    if (wavPath)
        if (const uint32_t err = parse_wav(e, wavPath))
            return err;
    if (const uint32_t err = select_audio(e))
        return err;
    if (n > 0)
        if (const uint32_t err = CheckCompatibility(playList[0], e, n))
            return err;
    log_added(n, aviPath, wavPath);
    ++dwFileCount;
    return 0;
}
