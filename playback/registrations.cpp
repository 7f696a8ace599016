#include "playback/registrations.h"

#include "board/kdx.h"
#include "playback/board_calls.h"
#include "playback/engine_state.h"

#include <algorithm>

namespace {

bool checked(uint32_t result, uint32_t loc)
{
    return loc == 0 || DriverCall(result, loc);
}

} // namespace

VideoBufferHeader WholeRegion(uint8_t* data, uint32_t size)
{
    VideoBufferHeader header{};
    header.pData = data;
    header.dwSize = size;
    header.dwLength = size;
    return header;
}

void UnregisterFrameSlots(uint16_t h, uint32_t count, uint32_t loc)
{
    for (uint32_t i = 0; i < std::min(count, frame_slot_count); ++i) {
        pFrameSlots[i].dwUser = slot_unregistered;
        checked(kdx_Decoder_UnprepareCache(h, &pFrameSlots[i]), loc);
    }
}

bool UnregisterCacheHeader(uint16_t h, uint32_t loc)
{
    CacheHeader.dwUser = 0;
    return checked(kdx_Decoder_UnprepareCache(h, &CacheHeader), loc);
}
