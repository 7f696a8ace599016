// The play position and status for the host. Safe without the gate: they
// only read what the playback thread publishes.
#pragma once

#include "vadiru.h"

#include <cstdint>

// The play position in unit (POS_UNIT_FRAMES or POS_UNIT_MSEC) into *value;
// false for another unit.
bool ListPositionIn(uint32_t unit, uint32_t* value);
// Frames at frame_time microseconds each, in whole milliseconds.
uint32_t FramesToMilliseconds(uint32_t frames, uint32_t frame_time);
// The status with the last error code in dwErrorCode.
PlayStatus StatusSnapshot(uint32_t last_error);
