// Accepting the host's capture properties: the frame geometry, the audio
// chunking and the limits, completed and brought into range.
#include "capture/capture_session.h"

#include "frame/errors.h"

namespace {

constexpr uint32_t min_bytes_per_file = 0xF00000;
// Below the file budget's bound, so that a file run on to the end of its
// audio chunk and given its index stays below 2 GB.
constexpr uint32_t max_bytes_per_file = cap_file_budget_limit;

void complete_limits(CapProperties& p)
{
    if (p.dwMaxBytesPerFile < min_bytes_per_file)
        p.dwMaxBytesPerFile = min_bytes_per_file;
    if (p.dwMaxBytesPerFile > max_bytes_per_file)
        p.dwMaxBytesPerFile = max_bytes_per_file;
    if (p.qwMaxBytesTotal < p.dwMaxBytesPerFile)
        p.qwMaxBytesTotal = p.dwMaxBytesPerFile;
    if (p.dwMaxFramesTotal == 0)
        p.dwMaxFramesTotal = 1;
    if (p.dwMaxFramesPerFile == 0)
        p.dwMaxFramesPerFile = 1;
    if (p.dwMaxFramesPerFile > p.dwMaxFramesTotal)
        p.dwMaxFramesPerFile = p.dwMaxFramesTotal;
    if (p.dwReserved2 > 99)
        p.dwReserved2 = 99;
}

} // namespace

// The capture window is in field lines: one field's height unless cut.
// Nothing is kept from a record that is refused.
uint32_t CaptureSession::SetCapProperties(const CapProperties* props)
{
    bPropsValid = 0;
    CapSettings c{};
    c.Props = *props;
    CapProperties& p = c.Props;
    if (p.wVideoStandard == CAP_STANDARD_NTSC) {
        c.dwWidth = 640, c.dwHeight = 480, c.dwMicroSecPerFrame = 33367, c.bPAL = 0;
    } else if (p.wVideoStandard == CAP_STANDARD_PAL) {
        c.dwWidth = 768, c.dwHeight = 576, c.dwMicroSecPerFrame = 40000, c.bPAL = 1;
    } else {
        ReportSessionError(206, VADIRU_ERR_CAP_VIDEO_STANDARD, nullptr);
        return 0;
    }
    c.dwCropLeft = 0, c.dwCropTop = 0, c.dwCropRight = c.dwWidth, c.dwCropBottom = c.dwHeight / 2;
    uint32_t side = 16;
    if (p.bHalfSize) {
        c.dwCropRight = c.dwWidth / 2;
        side = 8;
    }
    if (p.bCrop) {
        c.dwCropLeft = side;
        c.dwCropRight -= side;
        c.dwCropTop = 4;
        c.dwCropBottom -= 4;
    }
    c.dwWidth = c.dwCropRight - c.dwCropLeft;
    c.dwHeight = (c.dwCropBottom - c.dwCropTop) * (p.bHalfSize ? 1 : 2);
    if (!c.bPAL)
        p.dwAudioBlock -= p.dwAudioBlock % 5;
    if (p.dwAudioBlock > 30)
        p.dwAudioBlock = 30;
    if (p.dwAudioBlock == 0)
        p.dwAudioBlock = c.bPAL ? 1 : 5;
    if (p.dwAudioMode != 0 && p.dwAudioMode != 1 && p.dwAudioMode != 2 && p.dwAudioMode != 7) {
        ReportSessionError(251, VADIRU_ERR_CAP_AUDIO_MODE, nullptr);
        return 0;
    }
    if (p.dwFrameBytes < 8192)
        p.dwFrameBytes = 8192;
    if (p.dwFrameBytes > 245760) {
        ReportSessionError(318, VADIRU_ERR_CAP_BYTES_PER_FRAME, nullptr);
        return 0;
    }
    complete_limits(p);
    Accepted = c;
    bPropsValid = 1;
    return 1;
}

void CaptureSession::TakeSettings()
{
    Props = Accepted.Props;
    dwCropLeft = Accepted.dwCropLeft;
    dwCropTop = Accepted.dwCropTop;
    dwCropRight = Accepted.dwCropRight;
    dwCropBottom = Accepted.dwCropBottom;
    dwWidth = Accepted.dwWidth;
    dwHeight = Accepted.dwHeight;
    dwMicroSecPerFrame = Accepted.dwMicroSecPerFrame;
    bPAL = Accepted.bPAL;
}
