// What the decoder and the encoder share: the video standard and the display
// it implies. Used with the board's lock held.
#pragma once

#include "board/records.h"
#include "board/sim/outcome.h"

#include <cstdint>

namespace kdxsim {

class board;

class video_unit {
public:
    explicit video_unit(board& owner) : board_(owner) {}
    virtual ~video_unit() = default;

    virtual bool is_open() const = 0;
    virtual bool streaming() const = 0;

    uint16_t standard() const { return standard_; }
    outcome set_standard(uint16_t standard);
    // The display of the standard: 720 x 576 (PAL) or 720 x 486 (NTSC), unless
    // KDXSIM_DISPLAY names another.
    video_dimension dimension() const;
    uint32_t microseconds_per_frame() const;

protected:
    void reset_video();

    board& board_;

private:
    uint16_t standard_ = kdx_standard_pal;
};

} // namespace kdxsim
