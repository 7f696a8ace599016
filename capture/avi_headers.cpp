// The 4096-byte header areas of capture files: the fixed fields, made at
// preparation, and the final ones, filled when a file is finished.
#include "capture/avi_layout.h"
#include "capture/capture_session.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int version_major = 2;
constexpr int version_minor = 30;

void chunk_head(uint8_t* h, uint32_t at, const char (&fourcc)[5], uint32_t size)
{
    PutU32(h + at, FourCC(fourcc));
    PutU32(h + at + 4, size);
}

// The fields both layouts share up to the video stream's format.
void fixed_common(uint8_t* h)
{
    PutU32(h + 0, FourCC("RIFF"));
    PutU32(h + 8, FourCC("AVI "));
    PutU32(h + 12, FourCC("LIST"));
    PutU32(h + 20, FourCC("hdrl"));
    chunk_head(h, 24, "avih", 56);
    PutU32(h + 88, FourCC("LIST"));
    PutU32(h + 96, FourCC("strl"));
    chunk_head(h, 100, "strh", 64);
    chunk_head(h, 172, "strf", 40);
    PutU32(h + 4084, FourCC("LIST"));
    PutU32(h + 4092, FourCC("movi"));
}

void junk_text(uint8_t* h, uint32_t at, const char* what)
{
    const uint32_t size = 4084 - at - 8;
    chunk_head(h, at, "JUNK", size);
    std::memset(h + at + 8, 0, size);
    std::snprintf(reinterpret_cast<char*>(h + at + 8), size, "Captured with vaDiru.dll Version %d.%04d (%s)",
                  version_major, version_minor, what);
}

uint32_t suggested(uint32_t largest)
{
    return largest / 4096 * 4096 + 4096;
}

} // namespace

uint32_t FrameByteTarget(const CapProperties& props)
{
    return props.bBothFields ? props.dwFrameBytes : props.dwFrameBytes / 2;
}

void CaptureSession::BuildHeaderTemplates()
{
    uint8_t* v = pHdrVideo->Data();
    fixed_common(v);
    junk_text(v, 220, "video only");
    uint8_t* av = pHdrAudioVideo->Data();
    fixed_common(av);
    PutU32(av + 220, FourCC("LIST"));
    PutU32(av + 228, FourCC("strl"));
    chunk_head(av, 232, "strh", 64);
    chunk_head(av, 304, "strf", 16);
    junk_text(av, 328, "audio/video");
}

// The final fields of the header area of the file being finished.
void FillFinalHeader(CaptureSession& s, uint8_t* h, bool audio)
{
    const uint32_t frames = s.dwFramesFile.load(std::memory_order_relaxed);
    const uint32_t video_buffer = suggested(s.dwMaxFrameSize);
    PutU32(h + 4, s.dwIdx1Pos + s.dwIndexBytesFile);
    PutU32(h + 16, audio ? 308 : 200);
    PutU32(h + 32, s.dwMicroSecPerFrame);
    PutU32(h + 36, FrameByteTarget(s.Props) * (s.bPAL ? 25 : 30));
    PutU32(h + 40, 0);
    PutU32(h + 44, audio ? 0x10110 : 0x10010);
    PutU32(h + 48, frames);
    PutU32(h + 52, 0);
    PutU32(h + 56, audio ? 2 : 1);
    PutU32(h + 60, audio ? 0 : video_buffer);
    PutU32(h + 64, s.dwWidth);
    PutU32(h + 68, s.dwHeight);
    std::memset(h + 72, 0, 16);
    PutU32(h + 92, 124);
    PutU32(h + 108, FourCC("vids"));
    PutU32(h + 112, FourCC("MJPG"));
    std::memset(h + 116, 0, 12);
    PutU32(h + 128, s.dwMicroSecPerFrame);
    PutU32(h + 132, 1000000);
    PutU32(h + 136, 0);
    PutU32(h + 140, frames);
    PutU32(h + 144, video_buffer);
    PutU32(h + 148, 0xFFFFFFFF);
    std::memset(h + 152, 0, 20);
    PutU32(h + 180, 40);
    PutU32(h + 184, s.dwWidth);
    PutU32(h + 188, s.dwHeight);
    PutU16(h + 192, 1);
    PutU16(h + 194, 24);
    PutU32(h + 196, FourCC("MJPG"));
    PutU32(h + 200, video_buffer);
    std::memset(h + 204, 0, 16);
    if (audio) {
        const wave_format& f = *s.pAudioFormat;
        PutU32(h + 224, 100);
        PutU32(h + 240, FourCC("auds"));
        std::memset(h + 244, 0, 16);
        PutU32(h + 260, 1);
        PutU32(h + 264, f.nSamplesPerSec);
        PutU32(h + 268, 0);
        PutU32(h + 272, s.dwAudioSamplesFile);
        PutU32(h + 276, suggested(s.dwMaxAudioChunk));
        PutU32(h + 280, 0xFFFFFFFF);
        PutU32(h + 284, f.nBlockAlign);
        std::memset(h + 288, 0, 16);
        PutU16(h + 312, f.wFormatTag);
        PutU16(h + 314, f.nChannels);
        PutU32(h + 316, f.nSamplesPerSec);
        PutU32(h + 320, f.nAvgBytesPerSec);
        PutU16(h + 324, f.nBlockAlign);
        PutU16(h + 326, f.wBitsPerSample);
    }
    PutU32(h + 4088, s.dwIdx1Pos - 4092);
}
