// The kdxsim_ functions: control of the simulator for tests and tools.
#include "board/sim/board.h"

#include <cstring>

using kdxsim::board;
using kdxsim::the_board;

namespace {

std::string last_problem;  // guarded by the board's mutex

} // namespace

extern "C" {

uint32_t kdxsim_set(const char* name, const char* value)
{
    board& b = the_board();
    std::lock_guard<std::mutex> held(b.mutex);
    last_problem = name ? b.set(name, value) : "no setting named";
    b.wake_streams();
    return last_problem.empty() ? 1 : 0;
}

const char* kdxsim_last_problem()
{
    board& b = the_board();
    std::lock_guard<std::mutex> held(b.mutex);
    return last_problem.c_str();
}

void kdxsim_reset()
{
    board& b = the_board();
    {
        std::lock_guard<std::mutex> held(b.mutex);
        b.reset();
        last_problem.clear();
    }
    kdxsim::join_retired(b);
}

void kdxsim_get_counters(kdxsim_counters* out)
{
    board& b = the_board();
    std::lock_guard<std::mutex> held(b.mutex);
    b.catch_up_streams();
    if (out)
        *out = b.count;
}

void kdxsim_get_thread_use(kdxsim_thread_use* out)
{
    board& b = the_board();
    std::lock_guard<std::mutex> held(b.mutex);
    if (out)
        *out = b.thread_use;
}

void kdxsim_get_held(kdxsim_held* out)
{
    board& b = the_board();
    std::lock_guard<std::mutex> held(b.mutex);
    if (out)
        *out = {b.decoder_unit.is_open() ? 1u : 0u, b.decoder_unit.registrations(),
                b.audio_output.is_open() ? 1u : 0u, b.audio_output.prepared()};
}

uint32_t kdxsim_last_call(char* out, uint32_t size)
{
    board& b = the_board();
    std::lock_guard<std::mutex> held(b.mutex);
    if (out && size > 0) {
        size_t copied = std::min<size_t>(b.last_call.size(), size - 1);
        std::memcpy(out, b.last_call.data(), copied);
        out[copied] = '\0';
    }
    return uint32_t(b.last_call.size());
}

uint32_t kdxsim_run_call(const char* name, const char* arguments, kdxsim_op op, void* context)
{
    return kdxsim::run_call(name, [&] { return std::string(arguments ? arguments : ""); }, true, [&](board& b) {
        char why[256] = "";
        uint32_t value = op(context, b.generation, why, sizeof why);
        return why[0] ? kdxsim::refused(why) : kdxsim::taken(value);
    });
}

} // extern "C"
