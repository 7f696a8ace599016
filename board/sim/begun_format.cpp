#include "board/sim/begun_format.h"

#include "board/sim/pcm.h"

namespace kdxsim {

outcome begun_format::begin(const wave_format* next, uint32_t reserved1, uint32_t reserved2, bool recording)
{
    if (begun)
        return refused("a format is already begun");
    if (reserved1 != 0 || reserved2 != 0)
        return refused("the last two arguments must be 0");
    if (std::string problem = format_problem(next, recording); !problem.empty())
        return refused(problem);
    format = *next;
    begun = true;
    return taken();
}

} // namespace kdxsim
