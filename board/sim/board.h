// The simulated card: one per process, never destroyed (its threads may
// outlive a host that exits without kdx_GoodBye). One mutex guards all of it;
// the units' threads take it too, and no host code runs while it is held.
#pragma once

#include "board/sim/audio_in.h"
#include "board/sim/audio_out.h"
#include "board/sim/decoder.h"
#include "board/sim/encoder.h"
#include "board/sim/faults.h"
#include "board/sim/kdxsim.h"
#include "board/sim/outcome.h"
#include "board/sim/settings.h"
#include "board/sim/trace.h"
#include "board/sim/worker.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kdxsim {

class board {
public:
    board() : decoder_unit(*this), audio_output(*this), encoder_unit(*this), audio_input(*this) {}

    std::mutex mutex;
    std::vector<std::thread> retired;
    board_lock lock() { return {mutex, retired, thread_use}; }

    settings config;
    fault_table faults;
    trace tracer;
    kdxsim_counters count{};
    kdxsim_thread_use thread_use{};
    std::string last_call;
    bool initialised = false;
    uint32_t generation = 0;

    decoder decoder_unit;
    audio_out audio_output;
    encoder encoder_unit;
    audio_in audio_input;

    // The rest is called with the lock held.

    // Reads the environment at the first call; what is wrong with it, or empty.
    const std::string& settings_problem();
    std::string set(const std::string& name, const char* value);
    // The decoder has completed the frames KDXSIM_STALL_AFTER allows.
    bool stalled() const;
    // kdx_GoodBye: every unit stopped and closed.
    void shut_down();
    // kdxsim_reset: as a fresh process.
    void reset();
    // A setting changed: every stream steps again.
    void wake_streams();
    // In real time the decoder and the audio output move on to now at every
    // call, so that their threads need not wake for each frame and buffer
    // (what the host sees through the calls is the same); the processor time
    // it takes counts as the board's.
    void catch_up_streams();

private:
    std::string take_setting(const std::string& name);

    bool configured_ = false;
    std::string settings_problem_;
    uint32_t stall_base_ = 0;
};

board& the_board();

// The arguments of a call as the call log shows them.
using describer = std::function<std::string()>;

// One driver or overlay call: under the lock, counted, failed when KDXSIM_FAIL
// says so, refused when the settings are wrong or (needs_driver) the driver
// is not initialised, else op; then logged. Threads of stopped streams are
// joined before it returns.
uint32_t run_call(const char* name, const describer& arguments, bool needs_driver,
                  const std::function<outcome(board&)>& op);

// Joins the threads of stopped streams; called without the lock.
void join_retired(board& b);

} // namespace kdxsim
