// How the parsers and the play list report a failure of the file layer: one
// report with the caller's location that carries the file's name (for
// szErrorFile) and the system's code and byte counts (for ErrorInfoEx). Each
// returns the error code it reported.
#pragma once

#include "media/media_file.h"

#include <cstdint>

uint32_t ReportOpenFailure(uint32_t loc, const MediaFile& file);  // Err 100
uint32_t ReportSeekFailure(uint32_t loc, const MediaFile& file);  // Err 101
uint32_t ReportReadFailure(uint32_t loc, const MediaFile& file, uint32_t requested, uint32_t obtained); // Err 102
uint32_t ReportCloseFailure(uint32_t loc);                        // Err 103
// A format refusal: no text.
uint32_t ReportRefusal(uint32_t loc, uint32_t err);

// Refuses a path the records cannot hold whole (Err 100, naming the limit);
// null is refused too. 0 when the path fits.
uint32_t CheckPathLength(uint32_t loc, const char* path, uint32_t max_chars);

// The steps of a parse: read exactly n bytes, seek, each reporting with loc.
// A position beyond what a seek from the start can reach (2 GiB) fails
// as a seek without asking the system.
uint32_t ReadExact(MediaFile& file, void* buffer, uint32_t n, uint32_t loc);
uint32_t SeekTo(MediaFile& file, uint64_t position, uint32_t loc);
uint32_t SeekBy(MediaFile& file, int32_t distance, uint32_t loc);
