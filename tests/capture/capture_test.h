// What the capture tests share: an attached, initialised library with an
// open capture session on the simulated board at full speed, properties to
// start from, and a capture run to its end.
#pragma once

#include "board/sim/kdxsim.h"
#include "capture/capture_session.h"
#include "frame/errors.h"
#include "frame/timeouts.h"
#include "support/programs.h"
#include "support/vadiru_test.h"
#include "vadiru.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace capture_test {

// NTSC, no audio, one file of at most 1000 frames, 20 000 frames in all.
CapProperties basic_properties(uint32_t audio_mode = CAP_AUDIO_NONE);

// Every callback code in order, from the callback threads.
struct callback_log {
    std::vector<uint32_t> codes() const;
    void add(uint32_t code);
    void clear() { count_ = 0; }
    bool has(uint32_t code) const;
    uint32_t count(uint32_t code) const;
    // The code that ended the capture (any but 1), or 0 while none came.
    uint32_t end_code() const;

private:
    mutable std::atomic<uint32_t> count_{0};
    std::atomic<uint32_t> codes_[64] = {};
};

class CaptureTest : public vadiru_test::AttachedTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Kadex.ini lines of section vaDiru for the attach (CapWriteMode=...).
    virtual std::string configuration() const { return {}; }
    void before_attach() override;

    // A capture directory in the scratch folder.
    std::string dir(const std::string& name = "cap");
    // Properties, preparation and start; false (with a message) on failure.
    ::testing::AssertionResult prepare(const CapProperties& props);
    ::testing::AssertionResult start(const CapProperties& props);
    // Waits until the capture thread has ended and, with the test's callback
    // set, its end code and every notification before it have been
    // delivered (60 s, more in slower builds).
    ::testing::AssertionResult wait_for_end();
    // The results after a capture.
    std::vector<CapFileResult> results();
    // The session is made again with a volume that others fill (fill_volume)
    // and whose room the capture's own writes use up; folder is its capture
    // directory.
    ::testing::AssertionResult use_filling_volume(const std::string& folder);
    // From now on the volume has room bytes left, the free-space query says
    // so and the writes fail once they are used.
    void fill_volume(uint64_t room);
    uint32_t last_error_location() const { return ErrorSnapshot().dwLocation; }
    uint32_t last_error() const { return ErrorSnapshot().dwError; }

    uint16_t caller = 0;
    callback_log callbacks;
};

// The test's clock, moved whenever a wait of the library measures
// its timeout on it, from a thread of its own until destroyed. A loop that
// spins instead of waiting never sees its clock move.
// Slow by default (1 ms each 2 ms of real time, so that a loaded machine's
// frames come well within the library's time-outs); fast() moves it 10 ms
// each 1 ms, for waits that are meant to run out.
class clock_driver {
public:
    clock_driver();
    ~clock_driver();
    clock_driver(const clock_driver&) = delete;
    clock_driver& operator=(const clock_driver&) = delete;
    void fast() { fast_ = true; }
    // Milliseconds the clock was moved.
    uint32_t moved() const { return moved_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> fast_{false};
    std::atomic<uint32_t> moved_{0};
    std::thread thread_;
};

// A timeout shortened for the life of the object.
class scoped_timeout {
public:
    scoped_timeout(timeout which, uint32_t ms) : which_(which), saved_(timeout_ms(which)) { set_timeout(which, ms); }
    ~scoped_timeout() { set_timeout(which_, saved_); }
    scoped_timeout(const scoped_timeout&) = delete;
    scoped_timeout& operator=(const scoped_timeout&) = delete;

private:
    timeout which_;
    uint32_t saved_;
};

// Polls (real time, bounded) until done() holds.
::testing::AssertionResult eventually(const std::function<bool()>& done, const char* what);

// The file of a result is finished: its size, its frame count in the main
// header and its index where the movi list ends.
::testing::AssertionResult finished_file(const CapFileResult& f);

// Every file name in a folder that a capture wrote.
std::vector<std::string> capture_files(const std::string& folder);
using vadiru_test::read_file;

} // namespace capture_test
