#include "media/avi_reader.h"
#include "media/avi_steps.h"

namespace {

constexpr uint32_t AVIF_HASINDEX = 0x10;

} // namespace

uint32_t ReadMainHeader(AviParse& p)
{
    MediaFile& f = p.file;
    AviMainHeader& avih = p.entry.file.avih;
    uint8_t riff[12];
    if (const uint32_t err = SeekTo(f, 0, 10))
        return err;
    if (const uint32_t err = ReadExact(f, riff, sizeof riff, 11))
        return err;
    if (U32At(riff, 0) != FourCC("RIFF"))
        return ReportRefusal(12, VADIRU_ERR_NOT_RIFF);
    if (U32At(riff, 8) != FourCC("AVI "))
        return ReportRefusal(13, VADIRU_ERR_NOT_AVI);

    uint8_t list[12];
    if (const uint32_t err = ReadExact(f, list, sizeof list, 14))
        return err;
    if (U32At(list, 0) != FourCC("LIST") || U32At(list, 8) != FourCC("hdrl"))
        return ReportRefusal(15, VADIRU_ERR_AVI_STRUCTURE);

    uint8_t chunk[8];
    if (const uint32_t err = ReadExact(f, chunk, sizeof chunk, 16))
        return err;
    if (U32At(chunk, 0) != FourCC("avih") || U32At(chunk, 4) != sizeof(AviMainHeader))
        return ReportRefusal(17, VADIRU_ERR_AVI_STRUCTURE);
    if (const uint32_t err = ReadExact(f, &avih, sizeof avih, 18))
        return err;
    if ((avih.dwFlags & AVIF_HASINDEX) == 0)
        return ReportRefusal(19, VADIRU_ERR_AVI_NO_INDEX);
    // Every length in time (positions in milliseconds, audio per frame,
    // reconciliation) divides by or scales with the frame duration.
    if (avih.dwMicroSecPerFrame == 0)
        return ReportRefusal(LOC_NO_FRAME_DURATION, VADIRU_ERR_AVI_STRUCTURE);
    return 0;
}
