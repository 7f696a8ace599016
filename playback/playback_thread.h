// The playback thread and the video feed. The thread retires what the board
// has shown and played, moves the position, switches clips, watches that
// frames keep coming, gives the reader a step and queues audio and video.
// Before it exists the host's thread uses the same queue (the cue).
#pragma once

#include "media/play_list.h"
#include "playback/engine_state.h"

#include <atomic>
#include <cstdint>

// Its values (the video queue, the pace) are in engine_state.h.

// The play entry (dwPlayEntry).
PlayListEntry& PlayEntry();
// pb.run.bBusy, which the host reads without the gate.
uint32_t EntryBusy(const PlayListEntry& e);
void SetEntryBusy(PlayListEntry& e, uint32_t busy);

// The thread procedure. arg is non-null when the playback goes on after a
// positioning (event 8 instead of 1); Play decides that under the gate, so
// that a positioning right after it finds bRepositioning for its own stop.
uint32_t PlaybackThread(void* arg);
// The video feed starts at frame of entry.
void StartVideoFeed(uint32_t entry, uint32_t frame);
// 1 when a frame was queued.
uint32_t QueueVideo();
// 0, or the error code it reported.
uint32_t DecoderInit();

// Where the picture goes: the rectangle in field lines for a W x H picture
// on a Dw x Dh display; signed, a picture wider than the display lies left
// of 0.
struct PicturePlace {
    int32_t left, top, right, bottom;
};
PicturePlace CentrePicture(int32_t width, int32_t height, int32_t display_width, int32_t display_height);
