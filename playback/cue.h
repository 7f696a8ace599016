// The start-up display: the first frame as a still and the queues filled.
#pragma once

#include <cstdint>

// 0 when the still frame was shown and the queues hold data, else the error
// code it reported (the caller releases).
uint32_t CueFirstFrame();
