#include "board/sim/worker.h"

namespace kdxsim {

bool run_token::current() const { return worker_.run_ == run_; }

void stream_worker::start(board_lock lock, step_fn step)
{
    stop(lock);
    uint64_t run = ++run_;
    thread_ = std::thread([this, lock, run, step = std::move(step)] {
        std::unique_lock<std::mutex> held(lock.mutex);
        run_token token(*this, run);
        while (token.current()) {
            sim_clock::time_point next = step(held, token);
            if (!token.current())
                break;
            if (next == never)
                wake_.wait(held);
            else
                wake_.wait_until(held, next);
        }
    });
}

void stream_worker::stop(board_lock lock)
{
    if (!thread_.joinable())
        return;
    ++run_;
    lock.retired.push_back(std::move(thread_));
    wake_.notify_all();
}

} // namespace kdxsim
