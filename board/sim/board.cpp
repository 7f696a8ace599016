#include "board/sim/board.h"

#include "platform/platform.h"

#include <cstdio>

namespace kdxsim {

board& the_board()
{
    static board* const instance = new board;
    return *instance;
}

const std::string& board::settings_problem()
{
    if (!configured_) {
        configured_ = true;
        settings_problem_ = load_environment(config);
        for (const char* name : {"KDXSIM_TRACE_DIR", "KDXSIM_FAIL", "KDXSIM_STALL_AFTER"}) {
            std::string problem = take_setting(name);
            if (settings_problem_.empty())
                settings_problem_ = problem;
        }
        if (!settings_problem_.empty())
            std::fprintf(stderr, "kdxsim: %s; every board call fails\n", settings_problem_.c_str());
    }
    return settings_problem_;
}

// Settings that act on more than config.
std::string board::take_setting(const std::string& name)
{
    if (name == "KDXSIM_TRACE_DIR")
        return tracer.set_dir(config.trace_dir);
    if (name == "KDXSIM_FAIL")
        faults.set_rules(config.fail);
    else if (name == "KDXSIM_STALL_AFTER")
        stall_base_ = count.frames_shown;
    return {};
}

std::string board::set(const std::string& name, const char* value)
{
    settings_problem();
    std::string problem = apply_setting(config, name, value);
    return problem.empty() ? take_setting(name) : problem;
}

bool board::stalled() const { return config.stall_after && count.frames_shown - stall_base_ >= *config.stall_after; }

void board::shut_down()
{
    decoder_unit.shut_down();
    audio_output.shut_down();
    audio_input.shut_down();
    encoder_unit.shut_down();
    initialised = false;
    ++generation;
}

void board::reset()
{
    shut_down();
    count = {};
    thread_use = {};
    last_call.clear();
    config = settings{};
    tracer.set_dir({});
    faults.set_rules({});
    configured_ = false;
    settings_problem_.clear();
    stall_base_ = 0;
}

void board::wake_streams()
{
    decoder_unit.wake();
    audio_output.wake();
    encoder_unit.wake();
    audio_input.wake();
}

void board::catch_up_streams()
{
    // At full speed the streams move on inside the calls that feed them.
    if (config.speed.max)
        return;
    const sim_clock::time_point now = sim_clock::now();
    const bool video = decoder_unit.due(now);
    const bool audio = audio_output.due(now);
    if (!video && !audio)
        return;
    const uint64_t start = plat::thread_cpu_us();
    if (video)
        decoder_unit.catch_up(now);
    if (audio)
        audio_output.catch_up(now);
    thread_use.cpu_us += plat::thread_cpu_us() - start;
}

void join_retired(board& b)
{
    std::vector<std::thread> ending;
    {
        std::lock_guard<std::mutex> held(b.mutex);
        ending.swap(b.retired);
    }
    for (std::thread& thread : ending)
        thread.join();
}

namespace {

const char* const injected_failure = "injected failure";

outcome checked_call(board& b, const char* name, bool needs_driver, const std::function<outcome(board&)>& op)
{
    const std::string& problem = b.settings_problem();
    if (!problem.empty())
        return refused(problem);
    if (b.faults.should_fail(name))
        return refused(injected_failure);
    if (needs_driver && !b.initialised)
        return refused("the driver is not initialised");
    b.catch_up_streams();
    return op(b);
}

// The line "name arguments -> result (why)", built in the text of the line
// before, so that a call without a trace allocates nothing.
void log_call(board& b, const char* name, const std::string& arguments, const outcome& result)
{
    b.last_call.assign(name);
    if (!arguments.empty())
        b.last_call.append(" ").append(arguments);
    b.last_call.append(" -> ").append(std::to_string(result.value));
    if (!result.why.empty())
        b.last_call.append(" (").append(result.why).append(")");
    b.tracer.call(b.last_call);
}

} // namespace

uint32_t run_call(const char* name, const describer& arguments, bool needs_driver,
                  const std::function<outcome(board&)>& op)
{
    board& b = the_board();
    uint32_t value;
    {
        std::lock_guard<std::mutex> held(b.mutex);
        // Described before the call: the call may change the records shown.
        std::string described = arguments();
        outcome result = checked_call(b, name, needs_driver, op);
        ++b.count.calls;
        if (!result.why.empty())
            ++(result.why == injected_failure ? b.count.injected : b.count.refused);
        log_call(b, name, described, result);
        value = result.value;
    }
    join_retired(b);
    return value;
}

} // namespace kdxsim
