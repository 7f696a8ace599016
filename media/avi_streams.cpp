#include "media/avi_reader.h"
#include "media/avi_steps.h"

#include <cstdlib>

namespace {

constexpr uint32_t STRH_READ_SIZE = 64;
constexpr uint32_t VIDEO_FORMAT_SIZE = 44;
constexpr uint32_t AUDIO_FORMAT_SIZE = 18;
static_assert(sizeof(VideoFormat) == VIDEO_FORMAT_SIZE);

bool decodable(const VideoFormat& bih)
{
    const uint32_t height = static_cast<uint32_t>(std::abs(int64_t{bih.biHeight}));
    return IsMotionJpeg(bih.biCompression) && bih.biWidth % 8 == 0 && height % 8 == 0;
}

// Positions the file on the format chunk's content. After a 56-byte stream
// header the 64 bytes already read took in the strf header, so step back.
uint32_t find_format(MediaFile& f)
{
    uint8_t chunk[8];
    if (const uint32_t err = ReadExact(f, chunk, sizeof chunk, 25))
        return err;
    if (U32At(chunk, 0) == FourCC("strf"))
        return 0;
    if (const uint32_t err = SeekBy(f, -16, 26))
        return err;
    return ReadExact(f, chunk, sizeof chunk, 27);
}

uint32_t read_video_format(AviParse& p)
{
    FileDesc& d = p.entry.file;
    if (const uint32_t err = ReadExact(p.file, &d.bih, VIDEO_FORMAT_SIZE, 28))
        return err;
    d.video.bIncluded = 1;
    d.video.bValid = decodable(d.bih) ? 1 : 0;
    return 0;
}

uint32_t read_audio_format(AviParse& p)
{
    FileDesc& d = p.entry.file;
    if (const uint32_t err = ReadExact(p.file, &d.wfx, AUDIO_FORMAT_SIZE, 29))
        return err;
    d.audio.bIncluded = 1;
    d.audio.bValid = (p.entry.dwAddFlags & ADDFILE_NO_AUDIO) ? 0 : IsPlayableAudioFormat(d.wfx);
    return 0;
}

// One LIST strl. The list's end is computed in 64 bits: a size near 4 GiB
// must not wrap round to a position at or before the list itself.
uint32_t read_stream(AviParse& p)
{
    MediaFile& f = p.file;
    uint8_t list[12];
    if (const uint32_t err = ReadExact(f, list, sizeof list, 20))
        return err;
    if (U32At(list, 0) != FourCC("LIST") || U32At(list, 8) != FourCC("strl"))
        return ReportRefusal(21, VADIRU_ERR_AVI_STRUCTURE);
    const uint64_t list_end = uint64_t{f.dwPos} - 4 + U32At(list, 4);

    uint8_t chunk[8];
    if (const uint32_t err = ReadExact(f, chunk, sizeof chunk, 22))
        return err;
    if (U32At(chunk, 0) != FourCC("strh"))
        return ReportRefusal(23, VADIRU_ERR_AVI_STRUCTURE);
    uint8_t strh[STRH_READ_SIZE];
    if (const uint32_t err = ReadExact(f, strh, sizeof strh, 24))
        return err;

    const uint32_t type = U32At(strh, 0);
    if (type == FourCC("vids") || type == FourCC("auds")) {
        if (const uint32_t err = find_format(f))
            return err;
        const uint32_t err = type == FourCC("vids") ? read_video_format(p) : read_audio_format(p);
        if (err)
            return err;
    }
    return SeekTo(f, list_end, 30);
}

} // namespace

uint32_t ReadStreams(AviParse& p)
{
    FileDesc& d = p.entry.file;
    d.audio.bValid = d.video.bValid = d.video.bIncluded = d.audio.bIncluded = 0;
    // A reused slot must not lend a file without audio the format of an
    // earlier clip: the compatibility checks compare it.
    d.wfx = AudioFormat{};
    // Every stream list lies further on than the one before, so a huge
    // dwStreams ends at the first thing that is not a stream list.
    for (uint32_t i = 0; i < d.avih.dwStreams; ++i)
        if (const uint32_t err = read_stream(p))
            return err;
    if (!d.video.bValid)
        return ReportRefusal(31, VADIRU_ERR_NO_VIDEO);
    return 0;
}
