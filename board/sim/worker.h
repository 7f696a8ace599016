// The thread of one running stream. It runs its step under the board's lock,
// then sleeps until the time the step names or until its unit wakes it (a
// call that changed the unit's queue or state, or a changed setting).
#pragma once

#include "board/sim/clock.h"
#include "board/sim/kdxsim.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kdxsim {

class stream_worker;

// Lets a step that dropped the lock tell whether its run is still wanted.
class run_token {
public:
    run_token(const stream_worker& worker, uint64_t run) : worker_(worker), run_(run) {}
    bool current() const;

private:
    const stream_worker& worker_;
    uint64_t run_;
};

struct board_lock {
    std::mutex& mutex;
    std::vector<std::thread>& retired;  // joined by the caller once the lock is free
    kdxsim_thread_use& use;             // the steps are counted, under the lock
};

class stream_worker {
public:
    // Called with the lock held; returns when to step again (never: when
    // something changes). It may unlock and relock, checking the token after.
    using step_fn = std::function<sim_clock::time_point(std::unique_lock<std::mutex>&, const run_token&)>;

    // Both are called with the board's lock held. Stopping only marks the
    // run as ended and hands the thread over to be joined outside the lock.
    void start(board_lock lock, step_fn step);
    void stop(board_lock lock);
    bool running() const { return thread_.joinable(); }
    // With the lock held: the step runs again now.
    void wake() { wake_.notify_all(); }

private:
    friend class run_token;
    uint64_t run_ = 0;
    std::thread thread_;
    // A stopped run's thread may still wait here until it sees its run end.
    std::condition_variable wake_;
};

} // namespace kdxsim
