// The capture the host programs start: PAL half size with 48 kHz sound, in
// files of 20 frames, with no end of its own. vadiru.h only.
#pragma once

#include "vadiru.h"

inline CapProperties host_capture_properties()
{
    CapProperties p{};
    p.cbSize = sizeof p;
    p.dwMaxBytesPerFile = 0x7F800000;
    p.dwMaxFramesPerFile = 20;
    p.qwMaxBytesTotal = ~uint64_t(0);
    p.dwMaxFramesTotal = 1000000;
    p.dwAudioMode = CAP_AUDIO_48000;
    p.wVideoStandard = CAP_STANDARD_PAL;
    p.dwFrameBytes = 20000;
    p.bHalfSize = 1;
    return p;
}
