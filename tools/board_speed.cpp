#include "tools/board_speed.h"

#include "kdxsim.h"

#include <charconv>
#include <cstdio>

namespace {

bool bounded_factor(const std::string& value)
{
    double factor = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), factor);
    return ec == std::errc() && end == value.data() + value.size() && factor >= board_speed_min &&
           factor <= board_speed_max;
}

} // namespace

bool set_board_speed(const char* command, const std::string& value)
{
    if (value != "realtime" && value != "max" && !bounded_factor(value)) {
        std::fprintf(stderr, "vadiru %s: --speed takes realtime, max or a factor from %g to %g, not '%s'\n", command,
                     board_speed_min, board_speed_max, value.c_str());
        return false;
    }
    if (kdxsim_set("KDXSIM_SPEED", value.c_str()) != 1) {
        std::fprintf(stderr, "vadiru %s: --speed: %s\n", command, kdxsim_last_problem());
        return false;
    }
    return true;
}
