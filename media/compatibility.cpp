#include "media/compatibility.h"

#include "frame/errors.h"
#include "media/log_format.h"
#include "media/riff.h"

namespace {

// 29.97 and 30 frames per second count as one frame rate.
bool ntsc_rate(uint32_t usec)
{
    return usec >= 33000 && usec <= 34000;
}

bool has_audio(const PlayListEntry& e)
{
    return e.file.audio.bIncluded == 1 && e.file.audio.bValid == 1;
}

class Comparison {
public:
    Comparison(const PlayListEntry& first, const PlayListEntry& next, uint32_t n) : first_(first), next_(next), n_(n) {}

    uint32_t run()
    {
        frame_rate();
        equal(2, 321, first_.file.avih.dwHeight, next_.file.avih.dwHeight);
        equal(3, 322, first_.file.avih.dwWidth, next_.file.avih.dwWidth);
        equal(4, 323, first_.file.dwFields, next_.file.dwFields);
        equal(5, 324, uint32_t(first_.file.bih.biHeight), uint32_t(next_.file.bih.biHeight));
        equal(6, 325, uint32_t(first_.file.bih.biWidth), uint32_t(next_.file.bih.biWidth));
        const uint32_t a = first_.file.bih.biCompression, b = next_.file.bih.biCompression;
        if (!IsMotionJpeg(a) || !IsMotionJpeg(b))
            mismatch(7, 326, a, b, false);
        if (has_audio(first_))
            audio();
        if (!failed_)
            return 0;
        return ReportError(125, VADIRU_ERR_FILE_MISMATCH, nullptr);
    }

private:
    void frame_rate()
    {
        const uint32_t a = first_.file.avih.dwMicroSecPerFrame, b = next_.file.avih.dwMicroSecPerFrame;
        if (ntsc_rate(b) && !ntsc_rate(a))
            mismatch(1, 319, a, b, true);
        else if (!ntsc_rate(b) && a != b)
            mismatch(1, 320, a, b, true);
    }

    void audio()
    {
        const AudioFormat &a = first_.file.wfx, &b = next_.file.wfx;
        if (!has_audio(next_))
            audio_missing();
        equal(9, 328, a.wFormatTag, b.wFormatTag);
        if (a.wFormatTag != 1)
            return;
        equal(10, 329, a.nChannels, b.nChannels);
        equal(11, 330, a.nSamplesPerSec, b.nSamplesPerSec);
        equal(12, 331, a.wBitsPerSample, b.wBitsPerSample);
    }

    void equal(uint32_t check, uint32_t loc, uint32_t a, uint32_t b)
    {
        if (a != b)
            mismatch(check, loc, a, b, true);
    }

    // The first mismatch describes itself in ErrorInfoEx.
    void mismatch(uint32_t check, uint32_t loc, uint32_t a, uint32_t b, bool with_text)
    {
        ErrorReport report(loc, VADIRU_ERR_FILE_MISMATCH);
        if (!failed_)
            report.detail(check).info(1, 0).info(2, a).info(3, n_).info(4, b);
        failed_ = true;
        if (with_text)
            report.format("%lu, %lu", lu(a), lu(b));
        ReportError(report);
    }

    void audio_missing()
    {
        const auto &a = first_.file.audio, &b = next_.file.audio;
        ErrorReport report(327, VADIRU_ERR_FILE_MISMATCH);
        if (!failed_)
            report.detail(8).info(2, a.bIncluded).info(3, a.bValid).info(4, n_).info(5, b.bIncluded).info(6, b.bValid);
        failed_ = true;
        ReportError(report);
    }

    const PlayListEntry& first_;
    const PlayListEntry& next_;
    uint32_t n_;
    bool failed_ = false;
};

} // namespace

uint32_t CheckCompatibility(const PlayListEntry& first, const PlayListEntry& next, uint32_t n)
{
    return Comparison(first, next, n).run();
}
