#include "board/sim/video_unit.h"

#include "board/sim/board.h"
#include "board/sim/clock.h"

namespace kdxsim {

outcome video_unit::set_standard(uint16_t standard)
{
    if (standard != kdx_standard_ntsc && standard != kdx_standard_pal)
        return refused("standard " + std::to_string(standard) + " is neither 1 (NTSC) nor 2 (PAL)");
    if (streaming())
        return refused("the stream is running");
    standard_ = standard;
    return taken();
}

std::string video_unit::init_problem(uint16_t h, bool has_parameters) const
{
    if (std::string problem = usable(h); !problem.empty())
        return problem;
    if (!has_parameters)
        return "no parameters";
    if (streaming())
        return "the stream is running";
    return {};
}

video_dimension video_unit::dimension() const
{
    if (board_.config.display)
        return {0, 0, board_.config.display->width, board_.config.display->height};
    return {0, 0, 720, standard_ == kdx_standard_ntsc ? 486u : 576u};
}

uint32_t video_unit::microseconds_per_frame() const { return frame_microseconds(standard_); }

void video_unit::reset_video()
{
    handle_.close();
    initialised_ = false;
    standard_ = kdx_standard_pal;
}

} // namespace kdxsim
