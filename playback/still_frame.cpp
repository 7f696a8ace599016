#include "playback/still_frame.h"

#include "board/kdx.h"
#include "frame/errors.h"
#include "frame/timeouts.h"
#include "platform/platform.h"
#include "playback/engine_state.h"

#include <algorithm>

namespace {

constexpr uint32_t board_poll_ms = 10;

uint32_t fail(uint32_t loc)
{
    return ReportError(loc, VADIRU_ERR_DRIVER, nullptr);
}

bool still_done(VideoBufferHeader& header)
{
    const uint32_t polls = std::max<uint32_t>(timeout_ms(timeout::still_show) / board_poll_ms, 1);
    for (uint32_t i = 0; i < polls; ++i) {
        plat::sleep_ms(board_poll_ms);
        kdx_UpdateBuffer(hDecoder, &header);
        if ((header.dwFlags & kdx_buffer_done) != 0)
            return true;
    }
    return false;
}

} // namespace

uint32_t ShowStillFrame(VideoBufferHeader& header, const StillLocations& loc)
{
    header.dwFlags &= ~kdx_buffer_done;
    if (kdx_Decoder_AddBuffer(hDecoder, &header) == 0)
        return fail(loc.add);
    if (kdx_Decoder_StreamStart(hDecoder) == 0)
        return fail(loc.start);
    ResourceSet(res_stream);
    if (!still_done(header))
        return fail(loc.late);
    plat::sleep_ms(timeout_ms(timeout::still_settle)); // the still stays on screen once shown
    if (kdx_Decoder_StreamStop(hDecoder) == 0)
        return fail(loc.stop);
    ResourceClear(res_stream);
    return 0;
}
