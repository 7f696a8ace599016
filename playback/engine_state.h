// The playback engine's process-wide state: one instance per process, zero
// at process attach, partly reset by every first Init.
#pragma once

#include "platform/platform.h"
#include "vadiru.h"

#include <cstdint>

// Status the host reads with zkAVIPlay_GetStatus. dwEntries follows the play
// list (every successful add); the playback thread writes the counters.
extern PlayStatus playStatus;
// Properties as the host last set them.
extern PlayProperties playProperties;

// What the engine holds (bits), with the counters that go with it.
extern uint32_t dwResourceState;
extern uint32_t dwAudioHdrsPrepared;
extern uint32_t dwSlotsPrepared;
extern uint32_t dwAudioIdxBufs;
extern uint32_t dwVideoIdxBufs;
// Bits of dwResourceState.
enum : uint32_t {
    res_video_index = 0x0100, // video index buffers allocated
    res_audio_index = 0x0200, // audio index buffers allocated
};
// One record per play-list entry, filled by PrepareEntry; null when none.
extern FileFrames* pFileFrames;

// The AVI cache ring (aligned to 4096), null when none.
extern uint8_t* pAviCache;
// The playback thread, null when none.
extern plat::thread* hPlayThread;
// Priorities of the host saved by Prepare, restored by Unprepare.
extern uint32_t dwHostPriorityClass;
extern uint32_t dwHostThreadPriority;

// Process attach: everything to zero.
void EngineAttachReset();
// A first Init, once the driver is up: the status counters, the window,
// the record of resources held.
void EngineInitReset();
