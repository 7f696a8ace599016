// The sizes a preparation works with, from the play properties and the
// settings, and the frame time and video standard of the first clip. Pure
// functions of their arguments.
#pragma once

#include <cstdint>

struct CacheSizeInputs {
    uint32_t dwWishedCacheSize; // the properties' dwCacheSize
    uint32_t dwWishedBlockSize; // the properties' dwBlockSize
    uint32_t bAllocateOnce;
    uint32_t bUnbufferedRead;
    uint32_t bAudio;
    uint32_t bAnyWav;
    uint32_t dwDefaultAviCache;
    uint32_t dwDefaultWavCache;
    uint32_t dwDefaultAviBlock;
    uint32_t dwDefaultWavBlock;
};

struct CacheSizes {
    uint32_t dwAviCacheSize; // before alignment
    uint32_t dwWavCacheSize;
    uint32_t dwAviBlockSize;
    uint32_t dwWavBlockSize;
};

constexpr uint32_t min_cache_size = 4194304;
constexpr uint32_t max_cache_size = 33554432;
constexpr uint32_t min_block_size = 16384;
constexpr uint32_t max_block_size = 1048576;
// 35 audio buffers less 64 KiB: one WAV read never outruns the audio queue.
constexpr uint32_t max_wav_block_size = 35 * 16384 - 65536;

CacheSizes ComputeCacheSizes(const CacheSizeInputs& in);
// The WAV block clamp alone (also applied when the WAV cache is taken).
uint32_t ClampWavBlockSize(uint32_t block, uint32_t bAudio, uint32_t bAnyWav);

// 40000 for 39990..40010 microseconds per frame, else 33367.
uint32_t FrameTimeFor(uint32_t usec_per_frame);

// What to do with the video standard: keep it, or set the one named.
enum class StandardChange { keep, to_ntsc, to_pal };
// From the first clip's frame time and height and the decoder's standard
// (asked only when StandardMatters).
StandardChange ChooseVideoStandard(uint32_t usec_per_frame, uint32_t height, uint16_t current_standard);
// Whether the current standard must be asked for at all.
bool StandardMatters(uint32_t usec_per_frame, uint32_t height);
