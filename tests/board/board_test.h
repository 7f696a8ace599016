// What the board's tests share: a fresh simulator per test with its own trace
// folder, test frames, the trace files, and the engine's way of using the
// decoder (one cache registered once, frame slots over it).
#pragma once

#include "board/kdx.h"
#include "board/ovl.h"
#include "board/sim/kdxsim.h"
#include "support/vadiru_test.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace board_test {

// Cases of parameterised tests carry a name, which names the test.
using vadiru_test::named_case;

// A small Motion-JPEG frame showing number.
std::vector<uint8_t> jpeg_frame(uint32_t number, uint32_t width = 64, uint32_t height = 48, int polarity = 0);
std::string md5(const std::vector<uint8_t>& bytes);

std::vector<std::string> read_lines(const std::string& path);
std::vector<uint8_t> read_bytes(const std::string& path);
// The number N of a frame's "vaDiru frame N" comment, or -1.
int64_t frame_number(const uint8_t* frame, size_t size);

// Polls until done() holds; false when it did not within the limit (which
// only keeps a broken board from hanging the test).
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
void sleep_ms(int ms);

kdxsim_counters counters();
std::string last_call();

// Objects that must outlive the call that made them (the board may still
// hold their memory); BoardTest destroys them after the board is reset.
std::vector<std::shared_ptr<void>>& kept_objects();

template <class T, class... Args>
T& keep(Args&&... args)
{
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    kept_objects().push_back(object);
    return *object;
}

class BoardTest : public ::testing::Test {
protected:
    // Speed max and the driver initialised unless a test says otherwise.
    void SetUp() override;
    void TearDown() override;

    static void set(const char* name, const char* value);
    std::string trace_file(const char* name) const { return trace_dir_ + "/" + name; }
    std::vector<std::string> frame_lines() const { return read_lines(trace_file("frames.txt")); }
    // The "F <md5> <length>" lines of frames.txt, without the "F ".
    std::vector<std::string> shown_frames() const;
    std::vector<std::string> call_lines() const { return read_lines(trace_file("calls.log")); }

    std::string trace_dir_;
};

// The decoder opened and initialised, a cache registered with
// kdx_Decoder_PrepareCache and 35 slots registered over it, as the engine does.
class decoder_session {
public:
    explicit decoder_session(uint32_t cache_size = 1 << 20);
    // Stops the stream, so that the board no longer reads the cache.
    ~decoder_session();
    decoder_session(const decoder_session&) = delete;
    decoder_session& operator=(const decoder_session&) = delete;

    // Copies bytes into the cache at offset, continuing at its start.
    void place(uint32_t offset, const std::vector<uint8_t>& bytes);
    uint32_t queue(uint32_t slot, uint32_t offset, uint32_t length);
    // Places frames back to back from offset 0 and queues one per slot.
    void queue_frames(const std::vector<std::vector<uint8_t>>& frames);
    bool done(uint32_t slot);
    bool drained() { return kdx_Decoder_StillPlaying(h) == 0; }

    uint16_t h = 0;
    std::vector<uint8_t> cache;
    VideoBufferHeader cache_header{};
    std::array<VideoBufferHeader, 35> slots{};
};

// The encoder opened and initialised with a capture window of width x
// field_lines (frames of one field with half_size), buffers descriptors
// registered and queued.
class encoder_session {
public:
    struct frame {
        std::vector<uint8_t> bytes;
        uint32_t time;
    };

    encoder_session(uint16_t standard, uint32_t width, uint32_t field_lines, bool half_size, uint32_t buffers = 4);
    // Stops the stream, so that the board no longer writes the buffers.
    ~encoder_session();
    encoder_session(const encoder_session&) = delete;
    encoder_session& operator=(const encoder_session&) = delete;

    // The next frame delivered, its buffer queued again at once.
    frame next();
    // The next frame, its buffer queued again only after hold_ms.
    frame next_held(int hold_ms);

    uint16_t h = 0;
    std::vector<std::vector<uint8_t>> memory;
    std::vector<capture_video_desc> descs;
    size_t head = 0;
};

// A format of 16-bit PCM.
wave_format pcm_format(uint32_t rate, uint16_t channels);

} // namespace board_test
