// Audio/video length reconciliation at preparation: an entry's audio must
// end exactly where its frame range ends, or the next clip would start with
// the audio running early or late. Too much audio is cut to the video; too
// little cuts the video to the whole frames the audio covers and the audio to
// exactly those frames. Every step goes to the debug log.
#pragma once

#include <cstdint>

// Called for every entry after its read window is computed; bAudio: the list
// plays audio (its first entry has valid audio). Returns 0, or the error code
// it reported.
uint32_t PrepareEntryAudio(uint32_t index, uint32_t bAudio);
// Called by PrepareEntryAudio for PCM audio; always 0.
uint32_t ReconcileLengths(uint32_t index);
