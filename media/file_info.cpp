#include "media/file_info.h"

#include "frame/state.h"
#include "media/avi_reader.h"
#include "media/file_report.h"
#include "media/parse_open.h"

#include <cstddef>
#include <cstring>

// The record is exchanged with hosts: its layout is fixed on every build.
static_assert(offsetof(ClipInfo, dwResult) == 4);
static_assert(offsetof(ClipInfo, szName) == 8);
static_assert(offsetof(ClipInfo, avih) == 208);
static_assert(offsetof(ClipInfo, bih) == 264);
static_assert(offsetof(ClipInfo, wfx) == 308);
static_assert(offsetof(ClipInfo, bHasAudio) == 328);
static_assert(offsetof(ClipInfo, bHasVideo) == 332);
static_assert(offsetof(ClipInfo, video) == 336);
static_assert(offsetof(ClipInfo, dwFields) == 364);
static_assert(offsetof(ClipInfo, audio) == 368);
static_assert(sizeof(ClipInfo) == 400);

namespace {

constexpr uint32_t CLIP_INFO_NAME_CHARS = sizeof(ClipInfo::szName) - 1;
constexpr uint32_t WAVE_FORMAT_BYTES = 18; // the 2 bytes after them are not written

uint32_t check_record(ClipInfo* info)
{
    if (!bInitialized)
        return ReportRefusal(145, VADIRU_ERR_NOT_INITIALISED);
    if (!plat::is_writable(info, sizeof *info))
        return ReportRefusal(308, VADIRU_ERR_BAD_POINTER);
    if (info->dwSize != sizeof *info)
        return ReportRefusal(309, VADIRU_ERR_RECORD_SIZE);
    return 0;
}

uint32_t parse(const char* path, PlayListEntry& entry)
{
    MediaFile file{};
    if (const uint32_t err = OpenForParse(file, path, 146))
        return err;
    std::strcpy(entry.file.szName, path);
    const uint32_t err = ParseAVIFile(file, entry, nullptr, nullptr);
    FileClose(file); // a read-only file: its close result changes nothing
    return err;
}

void fill(ClipInfo& info, const char* path, const FileDesc& d)
{
    info.dwResult = 0;
    std::strcpy(info.szName, path);
    info.avih = d.avih;
    info.bih = d.bih;
    std::memcpy(&info.wfx, &d.wfx, WAVE_FORMAT_BYTES);
    info.bHasAudio = d.audio.bIncluded == 1 && d.audio.bValid == 1;
    info.bHasVideo = d.video.bIncluded == 1 && d.video.bValid == 1;
    info.video = d.video;
    info.dwFields = d.dwFields;
    info.audio = d.audio;
}

} // namespace

uint32_t ExamineFile(const char* aviPath, ClipInfo* info)
{
    if (check_record(info) != 0)
        return 0;
    PlayListEntry entry{}; // no add-file flags, no WAV file
    uint32_t err = CheckPathLength(146, aviPath, CLIP_INFO_NAME_CHARS);
    if (err == 0)
        err = parse(aviPath, entry);
    if (err != 0) {
        info->dwResult = err;
        return 0;
    }
    fill(*info, aviPath, entry.file);
    return 1;
}
