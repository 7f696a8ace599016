#include "clipmaker/avi_headers.h"

#include "clipmaker/pcm_tone.h"
#include "clipmaker/riff_writer.h"

#include <algorithm>

namespace clipmaker {

namespace {

constexpr uint32_t avif_has_index = 0x10;
constexpr uint32_t avif_is_interleaved = 0x100;
constexpr uint32_t quality_default = 0xFFFFFFFF;

struct frame_rate {
    uint32_t rate;
    uint32_t scale;
};

// The usual rates exactly (29.97 as 30000/1001); any other duration as 1000000/duration.
frame_rate frame_rate_of(uint32_t micro_sec_per_frame)
{
    switch (micro_sec_per_frame) {
    case micro_sec_per_frame_25: return {25, 1};
    case micro_sec_per_frame_29_97: return {30000, 1001};
    case micro_sec_per_frame_30: return {30, 1};
    default: return {1000000, micro_sec_per_frame};
    }
}

uint32_t clamp_u32(uint64_t v) { return uint32_t(std::min<uint64_t>(v, 0xFFFFFFFFu)); }

std::vector<uint8_t> main_header(const clip_spec& params, bool audio, const avi_stats& stats)
{
    uint64_t bytes_per_frame = uint64_t{stats.max_video_chunk} + stats.max_audio_chunk + 16;
    return le_bytes()
        .u32(params.micro_sec_per_frame)
        .u32(clamp_u32(bytes_per_frame * 1000000 / params.micro_sec_per_frame)) // dwMaxBytesPerSec
        .u32(0)                                                               // dwPaddingGranularity
        .u32(avif_has_index | (audio ? avif_is_interleaved : 0))
        .u32(params.frames)
        .u32(0) // dwInitialFrames
        .u32(audio ? 2 : 1)
        .u32(std::max(stats.max_video_chunk, stats.max_audio_chunk) + 8) // dwSuggestedBufferSize
        .u32(params.width)
        .u32(params.height)
        .zeros(16)
        .bytes();
}

struct stream_header {
    const char* type;
    const char* handler;
    uint32_t scale;
    uint32_t rate;
    uint32_t length;
    uint32_t buffer_size;
    uint32_t sample_size;
    uint32_t width;
    uint32_t height;
};

// The 56-byte stream header (rcFrame as four 16-bit values).
std::vector<uint8_t> stream_header_bytes(const stream_header& h)
{
    return le_bytes()
        .fourcc(h.type)
        .fourcc(h.handler)
        .u32(0) // dwFlags
        .u16(0) // wPriority
        .u16(0) // wLanguage
        .u32(0) // dwInitialFrames
        .u32(h.scale)
        .u32(h.rate)
        .u32(0) // dwStart
        .u32(h.length)
        .u32(h.buffer_size)
        .u32(quality_default)
        .u32(h.sample_size)
        .u16(0)
        .u16(0)
        .u16(h.width)
        .u16(h.height)
        .bytes();
}

std::vector<uint8_t> video_stream_list(const clip_spec& params, const avi_stats& stats)
{
    frame_rate fr = frame_rate_of(params.micro_sec_per_frame);
    stream_header h{"vids", "MJPG", fr.scale, fr.rate, params.frames, stats.max_video_chunk, 0,
                    params.width, params.height};
    std::vector<uint8_t> bitmap_info = le_bytes()
                                           .u32(40)
                                           .u32(params.width)
                                           .u32(params.height)
                                           .u16(1)  // planes
                                           .u16(24) // bit count
                                           .fourcc("MJPG")
                                           .u32(params.width * params.height * 3)
                                           .zeros(16)
                                           .bytes();
    return le_bytes()
        .list("strl", le_bytes().chunk("strh", stream_header_bytes(h)).chunk("strf", bitmap_info).bytes())
        .bytes();
}

std::vector<uint8_t> audio_stream_list(const audio_plan& audio, const avi_stats& stats)
{
    stream_header h{"auds", "\0\0\0\0", 1, audio.rate, uint32_t(audio.total_samples),
                    stats.max_audio_chunk, pcm_block_align, 0, 0};
    std::vector<uint8_t> wave_format = le_bytes()
                                           .u16(1) // PCM
                                           .u16(2)
                                           .u32(audio.rate)
                                           .u32(audio.rate * pcm_block_align)
                                           .u16(pcm_block_align)
                                           .u16(16)
                                           .u16(0) // no extra bytes
                                           .bytes();
    return le_bytes()
        .list("strl", le_bytes().chunk("strh", stream_header_bytes(h)).chunk("strf", wave_format).bytes())
        .bytes();
}

} // namespace

std::vector<uint8_t> avi_header_list(const clip_spec& params, const audio_plan& audio,
                                     const avi_stats& stats)
{
    bool with_audio = audio.rate != 0;
    le_bytes content;
    content.chunk("avih", main_header(params, with_audio, stats)).append(video_stream_list(params, stats));
    if (with_audio)
        content.append(audio_stream_list(audio, stats));
    return le_bytes().list("hdrl", content.bytes()).bytes();
}

} // namespace clipmaker
