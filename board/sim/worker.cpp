#include "board/sim/worker.h"

#include "platform/platform.h"

namespace kdxsim {

bool run_token::current() const { return worker_.run_ == run_; }

void stream_worker::start(board_lock lock, step_fn step)
{
    stop(lock);
    uint64_t run = ++run_;
    thread_ = std::thread([this, lock, run, step = std::move(step)] {
        std::unique_lock<std::mutex> held(lock.mutex);
        run_token token(*this, run);
        uint64_t used = plat::thread_cpu_us();
        while (token.current()) {
            sim_clock::time_point next = step(held, token);
            // What the thread used since its last step: the wake too.
            const uint64_t now_used = plat::thread_cpu_us();
            ++lock.use.steps;
            lock.use.cpu_us += now_used - used;
            used = now_used;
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
