// What the decoder and the encoder share: their handle, kdx_*_Init, the
// video standard and the display it implies. Used with the board's lock held.
#pragma once

#include "board/records.h"
#include "board/sim/handles.h"
#include "board/sim/outcome.h"

#include <cstdint>
#include <string>

namespace kdxsim {

class board;

class video_unit {
public:
    // not_initialised: why a call that needs kdx_*_Init is refused before it.
    video_unit(board& owner, unit_id unit, const char* not_initialised)
        : board_(owner), handle_(unit), not_initialised_(not_initialised)
    {
    }
    virtual ~video_unit() = default;

    bool is_open() const { return handle_.is_open(); }
    virtual bool streaming() const = 0;

    outcome open(uint32_t reserved) { return handle_.open(reserved); }

    uint16_t standard() const { return standard_; }
    outcome set_standard(uint16_t standard);
    // The display of the standard: 720 x 576 (PAL) or 720 x 486 (NTSC), unless
    // KDXSIM_DISPLAY names another.
    video_dimension dimension() const;
    uint32_t microseconds_per_frame() const;

protected:
    // What is wrong with h for a call that needs the unit open, or empty ...
    std::string usable(uint16_t h) const { return handle_.usable(h); }
    // ... or open and initialised.
    std::string ready(uint16_t h) const { return unless_done(usable(h), initialised_, not_initialised_); }
    // What keeps kdx_*_Init from reading its parameters, or empty.
    std::string init_problem(uint16_t h, bool has_parameters) const;
    // Closed, not initialised, PAL: as the card starts.
    void reset_video();

    board& board_;
    unit_handle handle_;
    bool initialised_ = false;

private:
    const char* not_initialised_;
    uint16_t standard_ = kdx_standard_pal;
};

} // namespace kdxsim
