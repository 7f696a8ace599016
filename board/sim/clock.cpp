#include "board/sim/clock.h"

#include "board/records.h"

namespace kdxsim {

sim_clock::duration board_time(uint64_t microseconds, const pace& speed)
{
    if (speed.max)
        return sim_clock::duration::zero();
    std::chrono::duration<double, std::micro> scaled(double(microseconds) / speed.factor);
    return std::chrono::duration_cast<sim_clock::duration>(scaled);
}

uint64_t board_microseconds(sim_clock::duration elapsed, const pace& speed)
{
    std::chrono::duration<double, std::micro> real = elapsed;
    return uint64_t(real.count() * speed.factor);
}

uint32_t frame_microseconds(uint16_t standard) { return standard == kdx_standard_ntsc ? 33367 : 40000; }

} // namespace kdxsim
