// The test seams that libvaDiruHooked adds to the library's exports: a host
// of the tests' own loads it by name, as hosts load the library, and still
// stalls reads and shortens bounds, which the library itself never exports.
#include "frame/timeouts.h"
#include "platform/hooks.h"
#include "playback/engine_state.h"
#include "vadiru.h"

extern "C" {

VADIRU_API void VADIRU_CALL vadiru_seam_stall_read(uint32_t nth)
{
    plat::hooks::stall_read(nth);
}

VADIRU_API void VADIRU_CALL vadiru_seam_release_reads()
{
    plat::hooks::release_reads();
}

VADIRU_API uint32_t VADIRU_CALL vadiru_seam_stalled_reads()
{
    return plat::hooks::stalled_reads();
}

VADIRU_API void VADIRU_CALL vadiru_seam_stop_bound(uint32_t ms)
{
    set_timeout(timeout::play_thread_end, ms);
}

// The capture's waits for a stream or frames that do not come, which a host
// that shut the driver down under its capture runs into on every call.
VADIRU_API void VADIRU_CALL vadiru_seam_capture_bounds(uint32_t ms)
{
    set_timeout(timeout::capture_frame_gap, ms);
    set_timeout(timeout::capture_stream_end, ms);
}

// 1 while a playback thread has not returned from its last use of the engine.
VADIRU_API uint32_t VADIRU_CALL vadiru_seam_playback_alive()
{
    return bThreadAlive.load();
}

} // extern "C"
