// The AVI reader: decides whether the board can play an AVI file and fills
// the entry's file description, its frame range and, without valid audio,
// its lengths. Only Motion-JPEG video in the "AVI1" form with an idx1 index,
// and 16-bit stereo PCM audio at 22050, 44100 or 48000 Hz, are accepted.
#pragma once

#include "media/media_file.h"
#include "media/play_list.h"
#include "vadiru.h"

#include <cstdint>

// Location codes: the steps report with codes 10 to 59, and two refusals
// have codes of their own:
//   56  an index entry whose chunk data ends beyond the end of the file (the
//       statistics step; the one code free among the reader's own);
//   85  a main header that gives 0 microseconds per frame (the main-header
//       step: no code near it is free, and nothing else uses 85).
constexpr uint32_t LOC_CHUNK_PAST_END = 56;
constexpr uint32_t LOC_NO_FRAME_DURATION = 85;

// The limits of the playback reader, applied unless ADDFILE_NO_LIMITS: how
// far one chunk may lie beyond the previous chunk of its stream (the span,
// up to the end of its data), and the largest audio chunk.
constexpr uint32_t MAX_CHUNK_SPAN = 4194304;
constexpr uint32_t MAX_AUDIO_CHUNK = 287264;

// file: opened buffered on the AVI file; entry: its file.szName, dwAddFlags
// and file.bWAVFile set by the caller; start, end: null or converted to frames
// in place. Returns 0, or the error code it reported. The file stays open at
// an undefined position.
uint32_t ParseAVIFile(MediaFile& file, PlayListEntry& entry, PlayPos* start, PlayPos* end);

// 1 for 16-bit stereo PCM at 22050, 44100 or 48000 Hz, else 0.
uint32_t IsPlayableAudioFormat(const AudioFormat& wfx);

// Milliseconds become a frame number in place (1); a frame number stays (1);
// null, an unknown unit or a frame duration of 0 give 0 and change nothing.
uint32_t ConvertPosition(PlayPos* pos, uint32_t microSecPerFrame);
