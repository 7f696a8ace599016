// Writing playable test clips: a RIFF AVI with Motion-JPEG video in the "AVI1"
// form, 16-bit stereo PCM audio interleaved one chunk per frame (or in a
// separate WAV file), and an idx1 index. Each frame shows its number (counting
// from first_number) and names it in a COM segment "vaDiru frame N"; see mjpeg_frame.h.
//
// The file: RIFF 'AVI ' { LIST 'hdrl' { avih (56 bytes, has-index flag),
// LIST 'strl' { strh 'vids' 'MJPG' (56 bytes), strf BITMAPINFOHEADER (40) },
// [LIST 'strl' { strh 'auds' (56), strf WAVEFORMATEX (18) }] },
// LIST 'movi' { 00dc [01wb] 00dc [01wb] ... [01wb ...] }, idx1 }.
// Chunks are word-padded; the index gives the unpadded length.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace clipmaker {

// Frame durations of the usual rates (the board's video standards use the
// first two).
constexpr uint32_t micro_sec_per_frame_25 = 40000;
constexpr uint32_t micro_sec_per_frame_29_97 = 33367;
constexpr uint32_t micro_sec_per_frame_30 = 33333;

struct clip_spec {
    std::string path;                         // the AVI file; replaced if it exists
    uint32_t frames = 25;                     // video frames, at least 1
    uint32_t width = 720;                     // frame size in pixels, 16..4096 each; the board
    uint32_t height = 576;                    //   needs multiples of 8, other sizes make clips it refuses
    uint32_t micro_sec_per_frame = micro_sec_per_frame_25; // 1000..10000000; 40000, 33367 and
                                              //   33333 are written as 25, 30000/1001 and 30 fps
    uint32_t fields = 1;                      // 1 progressive; 2 interlaced: every chunk holds two
                                              //   field images of height/2 (height must be even)
    int polarity = 1;                         // with 2 fields: the first field's polarity, 1 or 2
    uint32_t audio_rate = 48000;              // 16-bit stereo PCM samples per second, 8000..192000;
                                              //   0: no audio
    std::string wav_path;                     // set: the audio goes to this WAV file instead, and
                                              //   the AVI has no audio stream
    std::optional<double> audio_seconds;      // the audio's length (>= 0); unset: the video's length
    bool absolute_index = false;              // idx1 offsets from the file's start instead of from
                                              //   the 'movi' list type
    int quality = 75;                         // JPEG quality 1..100
    uint32_t first_number = 0;                // the number drawn in the first frame; clips of one
                                              //   play list can so be told apart frame by frame
    std::function<void(uint32_t frames_written)> progress; // after each frame, when set
};

// What write_clip wrote.
struct clip_result {
    uint64_t avi_bytes = 0;
    uint64_t wav_bytes = 0;            // 0 without a WAV file
    uint32_t min_frame_bytes = 0;      // sizes of the video chunks' data
    uint32_t max_frame_bytes = 0;
    uint64_t audio_samples = 0;        // stereo samples, in the AVI or the WAV file
    uint32_t audio_chunks = 0;         // audio chunks in the AVI
};

// Writes the clip (and the WAV file). On failure *error names the field or the
// file at fault and no output file is left behind.
bool write_clip(const clip_spec& params, clip_result& result, std::string* error);
bool write_clip(const clip_spec& params, std::string* error);

} // namespace clipmaker
