// What the engine's tests share: a library attached and initialised over a
// fresh simulated board with its own trace folder, clips made for the case,
// the events the host's callback saw, and the trace read back: the frames
// shown after playback started and the sound played, compared with what
// each clip of the list should give.
#pragma once

#include "clipmaker/clip.h"
#include "support/vadiru_test.h"
#include "vadiru.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine_test {

// One clip of a test list.
struct clip {
    clipmaker::clip_spec recipe;
    std::optional<uint32_t> first; // frame range, in frames
    std::optional<uint32_t> last;
    uint32_t flags = 0;
    // Nonzero: the WAV file is cut to this many bytes once written, as a
    // recording broken off (its data chunk still declares the whole sound).
    uint64_t wav_cut = 0;
};

// A small clip: frames of 64 x 48 pixels, numbered from number, 48 kHz
// interleaved sound unless said otherwise.
clipmaker::clip_spec small_clip(const std::string& name, uint32_t frames, uint32_t number);

// The sound a clip holds whole: its interleaved chunks one after the other,
// or its WAV file's data.
std::vector<uint8_t> clip_sound(const clip& c);

// The events seen by the callback, in the order they arrived.
std::vector<uint32_t> events();
void clear_events();
// Waits (at most limit_ms) until event code has arrived count times.
bool wait_event(uint32_t code, uint32_t count = 1, uint32_t limit_ms = 20000);
// Waits until the playback thread is gone (no thread handle, not alive).
bool wait_thread_gone(uint32_t limit_ms = 20000);

// Clip makers: interleaved sound, sound in a WAV file, a frame range.
clip interleaved(const char* name, uint32_t frames, uint32_t number);
clip with_wav(const char* name, uint32_t frames, uint32_t number);
clip ranged(const char* name, uint32_t frames, uint32_t number, uint32_t first, uint32_t last);

class EngineTest : public vadiru_test::AttachedTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void before_attach() override;
    // Simulator settings, e.g. ("KDXSIM_FAIL", "kdx_Decoder_AddBuffer:40").
    static void sim(const char* name, const char* value);

    // Makes the clips (in the scratch folder) and adds them; false on failure.
    bool add(std::vector<clip> clips);
    bool prepare();
    // Prepare, Play and the list played to its end (event 32).
    void play_to_end(uint32_t limit_ms = 20000);

    // The md5 of every frame shown after playback's stream start (the first
    // START after the still frame's STOP), "md5 length".
    std::vector<std::string> played_frames() const { return played_since(0); }
    // The frames of the playback started after trace line mark: past the
    // cue's still.
    std::vector<std::string> played_since(size_t mark) const;
    // What the list should show: frames dwReqA..dwAdjZ of each clip.
    std::vector<std::string> expected_frames() const;
    // The bytes audio.wav holds, and each clip's reconciled sound cut to a
    // multiple of 8, one clip after the other.
    std::vector<uint8_t> played_audio() const;
    std::vector<uint8_t> expected_audio() const;
    // Lines of the trace file.
    std::vector<std::string> trace_lines(const char* name) const;

    std::string trace_dir_;
    std::vector<clip> clips_;
    // Per clip, what Prepare fixed: the frames and the sound bytes to play.
    struct planned {
        uint32_t first_frame, last_frame;
        uint32_t audio_bytes;
    };
    std::vector<planned> plan_;
};

} // namespace engine_test
